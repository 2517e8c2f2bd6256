// Test support for the readers of files that declare their own count of sections, cells,
// units or records: a whole file of the reader's form cut at places between or inside its
// items must be refused, in red, in the words every reader uses for a cut file, with nothing
// written beside it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/testing/captured_log.hpp"
#include "platform/byte_reader.hpp"
#include "platform/byte_writer.hpp"
#include "platform/cut_file.hpp"
#include "platform/tests/cut_positions.hpp"

struct CutFileCase {
  std::string reader;  // for the trace
  std::string path;    // where the whole file lies; each cut replaces it
  std::string items;   // as the red line names them
  std::uint64_t declared = 0;
  std::vector<FileCut> cuts;
  std::function<bool(const std::string& path)> read;
};

// The red line of a cut: CutFileText's of the counts, or words of the case's own (the part
// of the file it ends before).
using CutWords = std::function<std::string(const FileCut& cut)>;

inline std::vector<std::uint8_t> FileBytesOf(const std::string& path) {
  const std::optional<platform::ByteBuffer> bytes = platform::ReadWholeFile(path);
  return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end())
               : std::vector<std::uint8_t>{};
}

inline std::string FileTextOf(const std::string& path) {
  const std::vector<std::uint8_t> bytes = FileBytesOf(path);
  return {bytes.begin(), bytes.end()};
}

// Every file in the folder with its size and time of last change.
inline std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>
FolderState(const std::filesystem::path& folder) {
  std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> state;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::error_code error;
    const std::uintmax_t size = entry.is_regular_file() ? entry.file_size(error) : 0;
    state[entry.path().string()] = {size, entry.last_write_time(error)};
  }
  return state;
}

// The whole file reads; each cut of it is refused with the red line naming the file, the
// count declared and the count found, and the folder around it is left as it was.
inline void ExpectCutsRefused(const CutFileCase& c, const std::filesystem::path& folder,
                              CutWords words = nullptr) {
  if (!words)
    words = [&c](const FileCut& cut) {
      return platform::CutFileText(c.path, c.declared, c.items, cut.found);
    };
  SCOPED_TRACE(c.reader);
  const std::vector<std::uint8_t> whole = FileBytesOf(c.path);
  ASSERT_FALSE(whole.empty());
  {
    CapturedLog log;
    ASSERT_TRUE(c.read(c.path)) << "the whole file is refused";
    EXPECT_EQ(log.CountInColour(kLogRed), 0);
  }
  ASSERT_GE(c.cuts.size(), 3u) << "too few cuts to test";
  for (const FileCut& cut : c.cuts) {
    SCOPED_TRACE("cut after " + std::to_string(cut.length) + " bytes");
    ASSERT_LT(cut.length, whole.size());
    const std::vector<std::uint8_t> kept(whole.begin(),
                                         whole.begin() + static_cast<std::ptrdiff_t>(cut.length));
    ASSERT_TRUE(platform::WriteWholeFile(c.path, kept));
    const auto before = FolderState(folder);
    CapturedLog log;
    EXPECT_FALSE(c.read(c.path));
    EXPECT_TRUE(log.ContainsRed(words(cut)))
        << "expected: " << words(cut) << "\nfirst red line: " << [&log] {
             for (const CapturedLine& line : log.Lines())
               if (line.colour == kLogRed) return line.text;
             return std::string("none");
           }();
    EXPECT_EQ(FolderState(folder), before) << "a file was written, changed or removed";
    EXPECT_EQ(FileBytesOf(c.path), kept) << "the cut file was changed";
  }
  ASSERT_TRUE(platform::WriteWholeFile(c.path, whole));
}
