#include "engine/array/qvf_source.hpp"

#include "engine/array/chip_data.hpp"
#include "engine/services/log_channel.hpp"
#include "platform/file_ends_digest.hpp"
#include "platform/path.hpp"

std::optional<std::uint32_t> DataFileDigest(const std::string& path) {
  std::uint32_t digest = platform::kEndsDigestStart;
  if (!platform::AddFileEndsDigest(path, digest)) return std::nullopt;
  // The calls come from the file beside, where there is one: its coming, going or change
  // is a change of what the QVF file holds.
  const std::string calls = CallFilePath(path);
  const bool withCalls = !calls.empty() && platform::AddFileEndsDigest(calls, digest);
  return platform::AddDigestByte(digest, withCalls ? 1 : 0);
}

void RecordQvfSource(QvfHeader& header, const std::optional<std::uint32_t>& digest) {
  header.sourceRecorded = digest ? 1 : 0;
  header.sourceDigest = digest.value_or(0);
}

std::string QvfSourceChange(const QvfHeader& header, const std::string& qvfPath,
                            const std::string& dataPath) {
  if (header.sourceRecorded == 0 || platform::EqualsNoCase(platform::Extension(dataPath), ".qvf"))
    return {};
  const std::optional<std::uint32_t> now = DataFileDigest(dataPath);
  if (!now) return {};
  if (header.sourceRecorded != 0 && header.sourceDigest != *now)
    return MessageBuffer(
        "    '%s' was not made from '%s' and its call file as they are now "
        "(another scan), and is passed over",
        qvfPath.c_str(), dataPath.c_str());
  return {};
}
