// The sources of a layout and their record in its cache: per file a presence byte, 3
// bytes of 0 and the stamp (size uint64, modification time int64) in the order chip
// description, mask, probe tab; then the mask name (length uint32, characters, 0 to 3
// bytes of 0 to a whole word).
//
// A stamp is a file's size and modification time to the nanosecond, not its inode or
// status change time: a library copied with its file times (to a shared folder the
// program cannot write) keeps caches that are still good, which it could not rebuild.
#include "engine/chip/layout_sources.hpp"

#include <string_view>

#include "engine/chip/probe_tab_reader.hpp"
#include "platform/byte_reader.hpp"
#include "platform/path.hpp"

namespace {

constexpr std::size_t kWord = 4;

// The probe tab file the text converter would read, as ReadProbeTabFile tries its names.
std::optional<platform::FileStamp> ProbeTabStamp(const std::string& descriptionPath) {
  if (auto stamp = platform::StampOfFile(ProbeTabPath(descriptionPath, false))) return stamp;
  if (platform::FileName(descriptionPath).find('_') == std::string::npos) return std::nullopt;
  return platform::StampOfFile(ProbeTabPath(descriptionPath, true));
}

void WriteStamp(platform::ByteWriter& writer, const std::optional<platform::FileStamp>& stamp) {
  writer.WriteUInt8(stamp ? 1 : 0);
  writer.WriteZeros(3);
  writer.WriteUInt64(stamp ? stamp->size : 0);
  writer.WriteUInt64(stamp ? static_cast<std::uint64_t>(stamp->modifiedNanoseconds) : 0);
}

bool ReadStamp(platform::ByteReader& reader, std::optional<platform::FileStamp>& stamp) {
  std::uint8_t present = 0;
  std::uint64_t size = 0;
  std::uint64_t modified = 0;
  if (!reader.ReadUInt8(present) || !reader.Skip(3) || !reader.ReadUInt64(size) ||
      !reader.ReadUInt64(modified) || present > 1)
    return false;
  stamp.reset();
  if (present != 0) stamp = platform::FileStamp{size, static_cast<std::int64_t>(modified)};
  return true;
}

}  // namespace

LayoutSources CurrentLayoutSources(const std::string& descriptionPath,
                                   const std::string& maskName) {
  LayoutSources sources;
  sources.description = platform::StampOfFile(descriptionPath);
  sources.maskName = maskName;
  if (!maskName.empty()) sources.mask = platform::StampOfFile(maskName);
  sources.probeTab = ProbeTabStamp(descriptionPath);
  return sources;
}

std::string LayoutSourceChange(const LayoutSources& recorded, const LayoutSources& now) {
  if (recorded.description != now.description) return "another version of its chip description";
  if (recorded.maskName != now.maskName) {
    if (now.maskName.empty()) return "a probe set mask, which is now switched off";
    if (recorded.maskName.empty()) return "no probe set mask, where one is now set";
    return "another probe set mask file";
  }
  if (recorded.mask != now.mask) return "another version of its probe set mask file";
  if (recorded.probeTab != now.probeTab) return "another version of its probe tab file";
  return {};
}

void WriteLayoutSources(platform::ByteWriter& writer, const LayoutSources& sources) {
  WriteStamp(writer, sources.description);
  WriteStamp(writer, sources.mask);
  WriteStamp(writer, sources.probeTab);
  const std::string_view name = std::string_view(sources.maskName).substr(0, kMaxRecordedMaskName);
  writer.WriteUInt32(static_cast<std::uint32_t>(name.size()));
  writer.WriteText(name);
  writer.WriteZeros((kWord - name.size() % kWord) % kWord);
}

std::optional<LayoutSources> ReadLayoutSources(std::span<const std::uint8_t> bytes) {
  platform::ByteReader reader(bytes);
  LayoutSources sources;
  std::uint32_t length = 0;
  if (!ReadStamp(reader, sources.description) || !ReadStamp(reader, sources.mask) ||
      !ReadStamp(reader, sources.probeTab) || !reader.ReadUInt32(length) ||
      length > kMaxRecordedMaskName || length > reader.Remaining())
    return std::nullopt;
  const std::span<const std::uint8_t> name = reader.Rest().first(length);
  sources.maskName.assign(name.begin(), name.end());
  const std::size_t padding = (kWord - length % kWord) % kWord;
  if (!reader.Skip(length + padding) || reader.Remaining() != 0) return std::nullopt;
  return sources;
}
