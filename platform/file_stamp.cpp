#include "platform/file_stamp.hpp"

#include <sys/stat.h>

namespace platform {

std::optional<FileStamp> StampOfFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
  return FileStamp{static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanosecondsPerSecond +
                       static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

bool SomethingAt(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace platform
