// A cheap digest of a file's content: its size and up to kEndsDigestBytes from its start and
// as many from its end, FNV-1a. It tells a file replaced by another version that keeps the
// size and the time (a copy that keeps file times, an unpacked archive, a clock set back),
// which a stamp alone does not, for two short reads whatever the file's size; a change
// inside a large file that keeps its size and both ends escapes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

inline constexpr std::size_t kEndsDigestBytes = 64 * 1024;
inline constexpr std::uint32_t kEndsDigestStart = 2166136261u;

// The digest with one more byte folded in.
std::uint32_t AddDigestByte(std::uint32_t digest, std::uint8_t byte);

// Folds the regular file at path into digest; false, digest unchanged, when it cannot be
// read.
bool AddFileEndsDigest(const std::string& path, std::uint32_t& digest);

// The digest of the file at path alone; none when it cannot be read.
std::optional<std::uint32_t> FileEndsDigest(const std::string& path);

}  // namespace platform
