#include "engine/services/logged_open.hpp"

#include "engine/services/log_channel.hpp"
#include "platform/cut_file.hpp"
#include "platform/readable_file.hpp"

bool OpenLinesOrLog(platform::LineReader& reader, const std::string& path, std::size_t maxLength,
                    std::string_view failedMessage) {
  if (reader.Open(path, maxLength)) return true;
  LogMessage(platform::WithReadFailure(failedMessage, reader.OpenFailure()), 0, kLogRed);
  return false;
}

std::string CutLineText(const platform::LineReader& reader, platform::LineStatus status,
                        const std::string& path, platform::TextForm form) {
  if (status == platform::LineStatus::kEnd && reader.LineNumber() == 0 &&
      !platform::MayEndWithoutLineEnd(form))
    return platform::EndsBeforeText(path, "first line");
  if ((status == platform::LineStatus::kWhole || status == platform::LineStatus::kCut) &&
      reader.LastLineCut(form))
    return platform::LastLineCutText(path);
  return {};
}

bool CutLineOrLog(const platform::LineReader& reader, platform::LineStatus status,
                  const std::string& path, platform::TextForm form) {
  const std::string fault = CutLineText(reader, status, path, form);
  if (fault.empty()) return false;
  LogMessage("    " + fault, 0, kLogRed);
  return true;
}
