#include "tools/synth/genome_enu_group.hpp"

#include <cmath>

namespace synth {

namespace {

constexpr float kSignalPerCopy = 500;

}  // namespace

SnpGroupTruth EnuSnpGroup(const EnuCross& cross) {
  SnpGroupTruth group;
  const auto n = static_cast<std::size_t>(cross.MarkerCount());
  for (std::size_t m = 0; m < n; ++m) {
    group.markerNames.push_back(m < cross.markerNames.size() ? cross.markerNames[m]
                                                             : "ENU_" + std::to_string(m));
    group.chro.push_back(cross.chromosome[m]);
    group.pos.push_back(static_cast<int>(std::lround(cross.position[m])));
    group.perCopy.push_back(kSignalPerCopy);
  }
  for (std::size_t s = 0; s < cross.names.size(); ++s) {
    SnpGroupArray array;
    array.name = cross.names[s];
    array.normal = true;
    array.copies.assign(n, 2);
    for (std::size_t m = 0; m < n; ++m) {
      const int genotype = cross.genotype[s][m];
      const int copiesA = genotype == 0 ? 2 : genotype == 2 ? 1 : 0;
      array.a.push_back(static_cast<float>(SnpGroupSignal(kSignalPerCopy, copiesA, 0)));
      array.b.push_back(static_cast<float>(SnpGroupSignal(kSignalPerCopy, 2 - copiesA, 0)));
      array.calls.push_back(static_cast<char>(cross.calls[s][m]));
    }
    group.arrays.push_back(std::move(array));
  }
  return group;
}

}  // namespace synth
