// The names of the files a replacement keeps beside its target while it works: the new
// file, the old one kept until a group of files is in place, and the group's list of what
// it changes. Each carries the writer's process number and the time that process started,
// so that what a killed writer left can be told from what a live one is working on, whatever
// program the writer is and whatever process has its number now; a group's list is judged
// by its writer's lock first (platform/group_list_lock.hpp).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kNewFileKind = "tmp";
inline constexpr std::string_view kOldFileKind = "old";
inline constexpr std::string_view kGroupListKind = "group";

// ".<name>.<kind><pid>-<start>-<n>" beside path, start being when this process started
// (".<name>.<kind><pid>-<n>" where that cannot be told, as writers before it named theirs): a
// name no other writer, in this process or another, picks.
std::string ReplacementName(const std::string& path, std::string_view kind);

// The process that made a file: its number and when it started, in the system's clock ticks
// since boot (0 where the name does not record it).
struct ReplacementWriter {
  pid_t pid = 0;
  std::uint64_t started = 0;

  bool operator==(const ReplacementWriter&) const = default;
};

struct ReplacementEntry {
  std::string target;  // the name of the file it belongs to
  std::string_view kind;
  ReplacementWriter owner;
};
// What a folder entry of that naming is; empty for any other name.
std::optional<ReplacementEntry> ParseReplacementName(std::string_view entry);

// Whether a file made by writer can no longer be in use. Where the name records when the
// writer started, the writer is gone when no process of its number started then, whatever
// program it runs. A name without it is judged as before: gone when that process has ended
// or its number now belongs to another program; the files of this process, and of any live
// process that runs our program or cannot be told, are kept.
bool WriterGone(const ReplacementWriter& writer);

// When process pid started, in clock ticks since boot; 0 when that cannot be told.
std::uint64_t ProcessStarted(pid_t pid);

// The folder that holds path, as a name opendir takes ("." or "/" where path has none).
std::string FolderOf(const std::string& path);

}  // namespace platform
