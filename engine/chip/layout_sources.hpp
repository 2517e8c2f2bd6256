// What a converted layout is made from: the chip description, the probe-set mask (its
// name as the settings give it, and its file) and, for the converter of text chip
// descriptions, the probe tab file beside the description (the other converters never read
// one). The layout cache records them and is taken only while every one is as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/byte_writer.hpp"
#include "platform/file_stamp.hpp"

// A mask name longer than any path; one beyond it is recorded cut, and so never matches.
inline constexpr std::size_t kMaxRecordedMaskName = 4096;

// One source file as it was: its stamp, and the digest of its size and ends
// (platform/file_ends_digest.hpp), which tells a new version that keeps size and time.
struct SourceFile {
  platform::FileStamp stamp;
  std::optional<std::uint32_t> digest;  // none in a record written before digests were kept

  // The same file as far as both tell: the stamps equal, and the digests where both have one.
  bool SameAs(const SourceFile& other) const {
    return stamp == other.stamp && (!digest || !other.digest || *digest == *other.digest);
  }
};

struct LayoutSources {
  std::optional<SourceFile> description;
  std::string maskName;  // empty: no mask
  std::optional<SourceFile> mask;
  std::optional<SourceFile> probeTab;
};

// The sources of a layout converted now from descriptionPath under maskName (empty for
// none), each file's stamp taken as it is (none for a file that is not there); the probe tab
// file only when readsProbeTab, as the text converter alone reads it.
LayoutSources CurrentLayoutSources(const std::string& descriptionPath, const std::string& maskName,
                                   bool readsProbeTab);

// What a cache must record to be taken: the sources of now. A cache standing alone (no chip
// description beside it, so nothing to convert again) is judged only by the mask it was made
// under, and one made under another mask is refused in red, naming both.
struct CacheJudge {
  LayoutSources now;
  bool alone = false;
};

// What differs between the sources a cache records and those of now, as the end of "was
// made from ..." ("another version of its chip description"); empty when nothing does.
std::string LayoutSourceChange(const LayoutSources& recorded, const LayoutSources& now);

// The record of the sources in the cache, a whole number of 4-byte words long.
void WriteLayoutSources(platform::ByteWriter& writer, const LayoutSources& sources);
// The sources from such a record; none when the bytes are not one.
std::optional<LayoutSources> ReadLayoutSources(std::span<const std::uint8_t> bytes);
