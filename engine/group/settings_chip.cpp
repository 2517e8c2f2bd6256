#include "engine/group/settings_chip.hpp"

#include "engine/chip/load_cdf.hpp"
#include "engine/group/group.hpp"

bool LoadSettingsChip(GroupSettings& settings, const ChipLoad& load) {
  // A chip description or mask typed relatively since the settings were read names a file
  // under the home, not under the folder that happens to be current.
  if (GroupStarted()) TheGroup().AnchorPaths(settings);
  CdfLoadSettings cdf;
  cdf.LOAD_PROBE_DATA = settings.LOAD_PROBE_DATA;
  cdf.probeLevelFlag = load.probeLevel;
  cdf.MODEL_METHOD = settings.MODEL_METHOD;
  const bool loaded = LoadCdf(settings.CDF_FILE, load.rebuild, settings.MASK_FILE, cdf);
  settings.MODEL_METHOD = cdf.MODEL_METHOD;
  return loaded;
}

bool LoadGroupChip(const ChipLoad& load) {
  return LoadSettingsChip(TheGroup().Settings(), load);
}
