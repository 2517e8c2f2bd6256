// Test support: files of the replacements' naming left by a writer that has ended, as a
// killed writer leaves them.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/replacement_names.hpp"

namespace platform::testing {

// A process that has ended: its number is free until the system hands it out again.
inline pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// The name of a new file that writer left unfinished beside target (a file name).
inline std::string LeftNewFileName(const std::string& target, pid_t writer, int number = 0) {
  return "." + target + ".tmp" + std::to_string(writer) + "-" + std::to_string(number);
}

// Gives what writer left in folder the number now, as though it had run under a number that
// another process has now: the names, and the old files its group's lists name. A list is
// rewritten in place, so that a lock its writer holds on it stays.
inline void RenumberWriter(const std::filesystem::path& folder, pid_t writer, pid_t now) {
  const std::string was = std::to_string(writer) + "-";
  const std::string is = std::to_string(now) + "-";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  for (const std::string& name : names) {
    const auto ours = ParseReplacementName(name);
    if (!ours || ours->owner.pid != writer) continue;
    if (ours->kind == kGroupListKind) {
      std::stringstream text;
      text << std::ifstream(folder / name).rdbuf();
      std::string list = text.str();
      const std::string oldWas = "." + std::string(kOldFileKind) + was;
      const std::string oldIs = "." + std::string(kOldFileKind) + is;
      for (std::size_t at = list.find(oldWas); at != std::string::npos;
           at = list.find(oldWas, at + oldIs.size()))
        list.replace(at, oldWas.size(), oldIs);
      std::ofstream(folder / name, std::ios::trunc) << list;  // the same file, emptied
    }
    std::string renamed = name;
    renamed.replace(name.rfind('.') + 1 + ours->kind.size(), was.size(), is);
    std::filesystem::rename(folder / name, folder / renamed);
  }
}

}  // namespace platform::testing
