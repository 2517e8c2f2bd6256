// What tells a later look whether a file has changed since: its size and the time of its
// last change. A file kept beside another and made from it (a cache) records the other's
// stamp, and is taken only while the stamp is still the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;  // since 1970

  bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at path (links followed); none when nothing is there or
// what is there is no regular file.
std::optional<FileStamp> StampOfFile(const std::string& path);

// Whether path names anything at all (links followed): a file, a folder, a pipe.
bool SomethingAt(const std::string& path);

}  // namespace platform
