// The sources of a layout and their record in its cache: per file a presence byte (0 none,
// 1 the stamp alone, as caches before the digest have it, 2 the stamp and the digest), 3
// bytes of 0, the stamp (size uint64, modification time int64) and with presence 2 the
// digest (uint32) and 4 bytes of 0, in the order chip description, mask, probe tab; then the
// mask name (length uint32, characters, 0 to 3 bytes of 0 to a whole word).
//
// A stamp is a file's size and modification time to the nanosecond, not its inode or
// status change time: a library copied with its file times (to a shared folder the
// program cannot write) keeps caches that are still good, which it could not rebuild. The
// digest of the file's ends catches a new version that keeps size and time.
#include "engine/chip/layout_sources.hpp"

#include <string_view>

#include "engine/chip/probe_tab_reader.hpp"
#include "platform/byte_reader.hpp"
#include "platform/file_ends_digest.hpp"
#include "platform/path.hpp"

namespace {

constexpr std::size_t kWord = 4;

constexpr std::uint8_t kStampOnly = 1;
constexpr std::uint8_t kStampAndDigest = 2;

std::optional<SourceFile> SourceOf(const std::string& path) {
  const std::optional<platform::FileStamp> stamp = platform::StampOfFile(path);
  if (!stamp) return std::nullopt;
  return SourceFile{*stamp, platform::FileEndsDigest(path)};
}

// The probe tab file the text converter would read, as ReadProbeTabFile tries its names.
std::optional<SourceFile> ProbeTabSource(const std::string& descriptionPath) {
  if (auto source = SourceOf(ProbeTabPath(descriptionPath, false))) return source;
  if (platform::FileName(descriptionPath).find('_') == std::string::npos) return std::nullopt;
  return SourceOf(ProbeTabPath(descriptionPath, true));
}

bool SameSource(const std::optional<SourceFile>& recorded, const std::optional<SourceFile>& now) {
  if (!recorded || !now) return !recorded && !now;
  return recorded->SameAs(*now);
}

void WriteSource(platform::ByteWriter& writer, const std::optional<SourceFile>& source) {
  const bool digest = source && source->digest;
  writer.WriteUInt8(!source ? 0 : digest ? kStampAndDigest : kStampOnly);
  writer.WriteZeros(3);
  writer.WriteUInt64(source ? source->stamp.size : 0);
  writer.WriteUInt64(source ? static_cast<std::uint64_t>(source->stamp.modifiedNanoseconds) : 0);
  if (!digest) return;
  writer.WriteUInt32(*source->digest);
  writer.WriteZeros(4);
}

bool ReadSource(platform::ByteReader& reader, std::optional<SourceFile>& source) {
  std::uint8_t present = 0;
  std::uint64_t size = 0;
  std::uint64_t modified = 0;
  if (!reader.ReadUInt8(present) || !reader.Skip(3) || !reader.ReadUInt64(size) ||
      !reader.ReadUInt64(modified) || present > kStampAndDigest)
    return false;
  source.reset();
  if (present == 0) return true;
  source = SourceFile{{size, static_cast<std::int64_t>(modified)}, std::nullopt};
  if (present == kStampOnly) return true;
  std::uint32_t digest = 0;
  if (!reader.ReadUInt32(digest) || !reader.Skip(4)) return false;
  source->digest = digest;
  return true;
}

}  // namespace

LayoutSources CurrentLayoutSources(const std::string& descriptionPath, const std::string& maskName,
                                   bool readsProbeTab) {
  LayoutSources sources;
  sources.description = SourceOf(descriptionPath);
  sources.maskName = maskName;
  if (!maskName.empty()) sources.mask = SourceOf(maskName);
  if (readsProbeTab) sources.probeTab = ProbeTabSource(descriptionPath);
  return sources;
}

std::string LayoutSourceChange(const LayoutSources& recorded, const LayoutSources& now) {
  if (!SameSource(recorded.description, now.description))
    return "another version of its chip description";
  if (recorded.maskName != now.maskName) {
    if (now.maskName.empty()) return "a probe set mask, which is now switched off";
    if (recorded.maskName.empty()) return "no probe set mask, where one is now set";
    return "another probe set mask file";
  }
  if (!SameSource(recorded.mask, now.mask)) return "another version of its probe set mask file";
  if (!SameSource(recorded.probeTab, now.probeTab)) return "another version of its probe tab file";
  return {};
}

void WriteLayoutSources(platform::ByteWriter& writer, const LayoutSources& sources) {
  WriteSource(writer, sources.description);
  WriteSource(writer, sources.mask);
  WriteSource(writer, sources.probeTab);
  const std::string_view name = std::string_view(sources.maskName).substr(0, kMaxRecordedMaskName);
  writer.WriteUInt32(static_cast<std::uint32_t>(name.size()));
  writer.WriteText(name);
  writer.WriteZeros((kWord - name.size() % kWord) % kWord);
}

std::optional<LayoutSources> ReadLayoutSources(std::span<const std::uint8_t> bytes) {
  platform::ByteReader reader(bytes);
  LayoutSources sources;
  std::uint32_t length = 0;
  if (!ReadSource(reader, sources.description) || !ReadSource(reader, sources.mask) ||
      !ReadSource(reader, sources.probeTab) || !reader.ReadUInt32(length) ||
      length > kMaxRecordedMaskName || length > reader.Remaining())
    return std::nullopt;
  const std::span<const std::uint8_t> name = reader.Rest().first(length);
  sources.maskName.assign(name.begin(), name.end());
  const std::size_t padding = (kWord - length % kWord) % kWord;
  if (!reader.Skip(length + padding) || reader.Remaining() != 0) return std::nullopt;
  return sources;
}
