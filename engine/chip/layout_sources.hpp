// What a converted layout is made from: the chip description, the probe-set mask (its
// name as the settings give it, and its file) and the probe tab file beside the chip
// description. The layout cache records them and is taken only while every one is as it
// was.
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

struct LayoutSources {
  std::optional<platform::FileStamp> description;
  std::string maskName;  // empty: no mask
  std::optional<platform::FileStamp> mask;
  std::optional<platform::FileStamp> probeTab;

  bool operator==(const LayoutSources&) const = default;
};

// The sources of a layout converted now from descriptionPath under maskName (empty for
// none), each file's stamp taken as it is (none for a file that is not there).
LayoutSources CurrentLayoutSources(const std::string& descriptionPath, const std::string& maskName);

// What differs between the sources a cache records and those of now, as the end of "was
// made from ..." ("another version of its chip description"); empty when nothing does.
std::string LayoutSourceChange(const LayoutSources& recorded, const LayoutSources& now);

// The record of the sources in the cache, a whole number of 4-byte words long.
void WriteLayoutSources(platform::ByteWriter& writer, const LayoutSources& sources);
// The sources from such a record; none when the bytes are not one.
std::optional<LayoutSources> ReadLayoutSources(std::span<const std::uint8_t> bytes);
