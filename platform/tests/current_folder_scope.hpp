// Test support: a folder made the current one while alive, so that relative paths name
// its files; the previous current folder comes back at the end.
#pragma once

#include <filesystem>
#include <system_error>

class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(const std::filesystem::path& folder) {
    // An earlier test may have left the process in a folder it has removed since.
    std::error_code gone;
    mPrevious = std::filesystem::current_path(gone);
    std::filesystem::current_path(folder);
  }
  ~CurrentFolderScope() {
    std::error_code ignored;
    if (!mPrevious.empty()) std::filesystem::current_path(mPrevious, ignored);
  }
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

 private:
  std::filesystem::path mPrevious;
};
