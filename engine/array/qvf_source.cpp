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
  header.sourceRecorded = digest ? kQvfSourceOwn : 0;
  header.sourceDigest = digest.value_or(0);
}

namespace {

// The data file's digest with the baseline's folded in; none when either cannot be read.
std::optional<std::uint32_t> WithBaselineDigest(const std::string& dataPath,
                                                const std::string& baselinePath) {
  const std::optional<std::uint32_t> own = DataFileDigest(dataPath);
  const std::optional<std::uint32_t> baseline = DataFileDigest(baselinePath);
  if (!own || !baseline) return std::nullopt;
  std::uint32_t digest = *own;
  for (int shift = 0; shift < 32; shift += 8)
    digest = platform::AddDigestByte(digest, static_cast<std::uint8_t>(*baseline >> shift));
  return digest;
}

}  // namespace

void RecordNormalisedQvfSource(QvfHeader& header, const std::string& baselinePath) {
  // A baseline named by its QVF file would change with every write of that file.
  const bool baselineIsScan = !platform::EqualsNoCase(platform::Extension(baselinePath), ".qvf");
  const std::optional<std::uint32_t> digest =
      baselineIsScan ? WithBaselineDigest(header.dataPath, baselinePath) : std::nullopt;
  if (digest) {
    header.sourceRecorded = kQvfSourceWithBaseline;
    header.sourceDigest = *digest;
  } else if (header.sourceRecorded == kQvfSourceWithBaseline) {
    // Mapped onto another baseline now: what was recorded of the earlier one no longer holds.
    RecordQvfSource(header, DataFileDigest(header.dataPath));
  }
}

std::string QvfSourceChange(const QvfHeader& header, const std::string& qvfPath,
                            const std::string& dataPath) {
  if (header.sourceRecorded == 0 || platform::EqualsNoCase(platform::Extension(dataPath), ".qvf"))
    return {};
  const bool withBaseline = header.sourceRecorded == kQvfSourceWithBaseline;
  const std::optional<std::uint32_t> now =
      withBaseline ? WithBaselineDigest(dataPath, header.baselinePath) : DataFileDigest(dataPath);
  if (!now || header.sourceDigest == *now) return {};
  if (withBaseline)
    return MessageBuffer(
        "    '%s' was not made from '%s' and its call file, normalised against '%s', as they "
        "are now (another scan), and is passed over",
        qvfPath.c_str(), dataPath.c_str(), header.baselinePath.c_str());
  return MessageBuffer(
      "    '%s' was not made from '%s' and its call file as they are now "
      "(another scan), and is passed over",
      qvfPath.c_str(), dataPath.c_str());
}
