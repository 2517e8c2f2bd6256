#include "genome/files/curve_file.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/fuzz_support.hpp"
#include "engine/base/missing_value.hpp"
#include "engine/base/text_helpers.hpp"
#include "engine/chip/cdf_layout.hpp"
#include "engine/chip/unit_name_index.hpp"
#include "engine/group/group.hpp"
#include "engine/jobs/decimal_text.hpp"
#include "engine/services/job_progress.hpp"
#include "engine/services/log_channel.hpp"
#include "engine/services/logged_open.hpp"
#include "engine/services/logged_replacement.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/files/chromosome_files.hpp"
#include "genome/info/genome_info.hpp"
#include "genome/info/genome_text.hpp"
#include "platform/cut_file.hpp"
#include "platform/file_replacement.hpp"
#include "platform/line_reader.hpp"
#include "platform/text_trim.hpp"

using genome_text::NextField;

bool ReadCurveFile(CHROMOSOME& chro, const std::string& path) {
  platform::LineReader reader;
  if (!OpenLinesOrLog(reader, path, kCurveLineLength,
                      "  No existing curve file '" + path + "' found; or is it open in Excel?"))
    return false;
  LogMessage("  Reading curve file '" + path + "'...");
  UnitNameIndex names(Layout);
  JobProgress& progress = Progress();
  std::string_view line;
  platform::LineStatus status = reader.Next(line);  // the header
  int lines = 0;
  // The writer gives a line to every marker the chromosome holds, each with its line end:
  // a line without one was cut (its score may read short), and a marker without its line
  // means the file ends early.
  std::vector<char> scored(static_cast<std::size_t>(std::max(Layout.unitCount, 0)), 0);
  int found = 0;
  const auto cut = [&path](std::string_view why) {
    LogMessage("  " + std::string(why), 0, kLogRed);
    return false;
  };
  if (IsTextLine(status) && reader.LastLineCut(platform::TextForm::kWritten))
    return cut(platform::LastLineCutText(path));
  while (IsTextLine(status = reader.Next(line))) {
    if (reader.LastLineCut(platform::TextForm::kWritten))
      return cut(platform::LastLineCutText(path));
    std::string_view rest = line;
    const int unit = names.Find(platform::TrimRight(NextField(rest), platform::kWhiteSpace));
    if (unit >= 0 && unit < Layout.unitCount && chro.HoldsUnit(unit) &&
        scored[static_cast<std::size_t>(unit)] == 0) {
      scored[static_cast<std::size_t>(unit)] = 1;
      ++found;
    }
    for (int skipped = 0; skipped < 3; ++skipped) NextField(rest);
    const std::string_view field = platform::TrimRight(NextField(rest), platform::kWhiteSpace);
    float value = kMissingValueFloat;
    if (field.empty() || !ParseFloatField(field, value)) value = kMissingValueFloat;
    if (chro.HoldsUnit(unit))
      chro.markerStats[static_cast<std::size_t>(unit)].summary[kDataCall] = value;
    if (++lines % kCurvePumpStep == 0) progress.Pump();
  }
  int held = 0;
  for (const int unit : genome_info.genomeOrder) held += chro.HoldsUnit(unit) ? 1 : 0;
  if (found < held)
    return cut(platform::CutFileText(path, static_cast<std::uint64_t>(held), "markers",
                                     static_cast<std::uint64_t>(found)));
  return true;
}

bool WriteCurveFile(const CHROMOSOME& chro, const std::string& path) {
  const std::string failed = "  Writing curve file '" + path + "' failed; is it open in Excel?";
  return ReplaceFileOrLog(path, failed, [&chro, &path](platform::FileReplacement& file) {
    LogMessage("  Writing curve file '" + path + "'...\n");
    const int type = chro.dataType;
    GatheredText out(file);
    std::string& text = out.Text();
    text = kCurveFileHeader;
    JobProgress& progress = Progress();
    int lines = 0;
    for (const int unit : genome_info.genomeOrder) {
      if (!chro.HoldsUnit(unit)) continue;
      const UNIT_POS& place = genome_info.Unit[static_cast<std::size_t>(unit)];
      text.append(Layout.units[static_cast<std::size_t>(unit)].Name()).append("\t");
      AppendMarkerPlace(text, place);
      const float value = chro.Summary(unit, type);
      if (value != kMissingValueFloat) AppendExactFloat(text, value);
      text += '\n';
      if (!out.WriteFull()) return false;
      if (++lines % kCurvePumpStep == 0) progress.Pump();
    }
    return out.WriteAll();
  });
}
bool CurveFile(CHROMOSOME& chro, bool read) {
  const std::string path = TheGroup().Settings().CURVE_FILE;
  if (IsNone(path)) return true;
  if (!read) return WriteCurveFile(chro, path);
  if (!ReadCurveFile(chro, path)) return false;
  chro.dataType = kDataCall;
  chro.PrepareDataType();
  return true;
}

bool FuzzReadCurveFile(const std::uint8_t* data, std::size_t size) {
  return WithScratchFile(data, size, "curve.xls", [](const std::string& path) {
    CHROMOSOME chro;
    return chro.Allocate(0, Layout.unitCount, ChroTables{}) && ReadCurveFile(chro, path);
  });
}
