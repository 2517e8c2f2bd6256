#include "platform/replacement_names.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>

#include "platform/path.hpp"
#include "platform/text_trim.hpp"

namespace platform {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// What follows the dash after the process number: "<n>", or "<start>-<n>".
struct NumbersAfterPid {
  std::uint64_t started = 0;
  bool valid = false;
};

NumbersAfterPid ReadNumbersAfterPid(std::string_view rest) {
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return {0, AllDigits(rest)};
  std::uint64_t started = 0;
  const std::string_view start = rest.substr(0, dash);
  if (!AllDigits(start) || !AllDigits(rest.substr(dash + 1))) return {};
  const auto [end, error] = std::from_chars(start.data(), start.data() + start.size(), started);
  if (error != std::errc() || started == 0) return {};
  return {started, true};
}

// A process's command name; empty when it cannot be read.
std::string CommandName(const std::string& pid) {
  std::ifstream file("/proc/" + pid + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty()) return folder;
  return !path.empty() && (path[0] == '/' || path[0] == '\\') ? "/" : ".";
}

std::uint64_t ProcessStarted(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(file, text);
  // The command name in parentheses may hold blanks and parentheses of its own; the start
  // time is the 20th field after it.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::string_view rest = std::string_view(text).substr(close + 1);
  constexpr int kStartFieldAfterName = 20;
  std::string_view field;
  for (int i = 0; i < kStartFieldAfterName; ++i) {
    rest = TrimLeft(rest, " ");
    const std::size_t blank = rest.find(' ');
    field = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank);
  }
  std::uint64_t started = 0;
  if (!AllDigits(field)) return 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), started);
  return error == std::errc() ? started : 0;
}

std::string ReplacementName(const std::string& path, std::string_view kind) {
  static std::atomic<unsigned> counter{0};
  // A forked copy of the program is a writer of its own, with its own start.
  static std::atomic<pid_t> startOf{0};
  static std::atomic<std::uint64_t> started{0};
  const pid_t self = getpid();
  if (startOf.load() != self) {
    started = ProcessStarted(self);
    startOf = self;
  }
  const std::string start = started != 0 ? std::to_string(started.load()) + "-" : "";
  const std::string name = "." + FileName(path) + "." + std::string(kind) + std::to_string(self) +
                           "-" + start + std::to_string(counter++);
  const std::string folder = ParentFolder(path);
  // A path with its only separator at the front keeps the file in the root folder.
  if (folder.empty() && !path.empty() && (path[0] == '/' || path[0] == '\\')) return "/" + name;
  return JoinPath(folder, name);
}

std::optional<ReplacementEntry> ParseReplacementName(std::string_view entry) {
  // The kind and numbers hold no dot, so the last dot starts them.
  const std::size_t dot = entry.rfind('.');
  if (entry.size() < 2 || entry[0] != '.' || dot == std::string_view::npos || dot < 2)
    return std::nullopt;
  std::string_view suffix = entry.substr(dot + 1);
  static constexpr std::array kKinds = {kNewFileKind, kOldFileKind, kGroupListKind};
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(),
                                 [&](std::string_view k) { return suffix.starts_with(k); });
  if (kind == kKinds.end()) return std::nullopt;
  suffix.remove_prefix(kind->size());
  const std::size_t dash = suffix.find('-');
  if (dash == std::string_view::npos || !AllDigits(suffix.substr(0, dash))) return std::nullopt;
  const NumbersAfterPid after = ReadNumbersAfterPid(suffix.substr(dash + 1));
  if (!after.valid) return std::nullopt;
  long long pid = 0;
  const auto [end, error] = std::from_chars(suffix.data(), suffix.data() + dash, pid);
  if (error != std::errc() || pid <= 0 || pid > INT_MAX) return std::nullopt;
  return ReplacementEntry{
      std::string(entry.substr(1, dot - 1)), *kind, {static_cast<pid_t>(pid), after.started}};
}

bool WriterGone(const ReplacementWriter& writer) {
  const pid_t pid = writer.pid;
  if (writer.started != 0) {
    // A process of that number started at another time is another process. One whose start
    // cannot be read has ended, unless it is still there to be signalled.
    const std::uint64_t now = ProcessStarted(pid);
    if (now != 0) return now != writer.started;
    return kill(pid, 0) != 0 && errno == ESRCH;
  }
  if (pid == getpid()) return false;
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  const std::string other = CommandName(std::to_string(pid));
  const std::string self = CommandName("self");
  return !other.empty() && !self.empty() && other != self;
}

}  // namespace platform
