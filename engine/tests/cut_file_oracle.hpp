// Test support for the readers of files that declare their own count of sections, cells,
// units or records: a whole file of the reader's form cut at places between its items
// must be refused, in red, in the words every reader uses for a cut file, with nothing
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

// One cut: the bytes kept, and how many of the declared items they hold whole.
struct FileCut {
  std::size_t length = 0;
  std::uint64_t found = 0;
};

struct CutFileCase {
  std::string reader;  // for the trace
  std::string path;    // where the whole file lies; each cut replaces it
  std::string items;   // as the red line names them
  std::uint64_t declared = 0;
  std::vector<FileCut> cuts;
  std::function<bool(const std::string& path)> read;
};

// Cuts after `picks` of the items whose last bytes end at itemEnds (item k ends at
// itemEnds[k]), spread evenly from none whole (a cut at firstItem) to all but the last.
inline std::vector<FileCut> CutsBetweenItems(std::size_t firstItem,
                                             const std::vector<std::size_t>& itemEnds,
                                             int picks = 6) {
  std::vector<FileCut> cuts{{firstItem, 0}};
  if (itemEnds.size() < 2) return cuts;
  const std::size_t last = itemEnds.size() - 2;
  for (int p = 0; p < picks; ++p) {
    const std::size_t k = last * static_cast<std::size_t>(p) / static_cast<std::size_t>(picks - 1);
    if (cuts.back().found != k + 1) cuts.push_back({itemEnds[k], k + 1});
  }
  return cuts;
}

// The ends of the lines of text from offset `from` on that satisfy `counted`, up to the
// first line for which `ends` is true; each end is just after its line end.
inline std::vector<std::size_t> LineEnds(std::string_view text, std::size_t from,
                                         const std::function<bool(std::string_view)>& counted,
                                         const std::function<bool(std::string_view)>& ends) {
  std::vector<std::size_t> result;
  while (from < text.size()) {
    const std::size_t newline = text.find('\n', from);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view line = text.substr(from, end - from - (newline == end - 1 ? 1 : 0));
    if (ends(line)) break;
    if (counted(line)) result.push_back(end);
    from = end;
  }
  return result;
}

inline std::vector<std::uint8_t> FileBytesOf(const std::string& path) {
  const std::optional<platform::ByteBuffer> bytes = platform::ReadWholeFile(path);
  return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end())
               : std::vector<std::uint8_t>{};
}

// The offset just after the line that holds `start`, first found at or after `from`.
inline std::size_t AfterLine(std::string_view text, std::string_view start, std::size_t from = 0) {
  const std::size_t at = text.find(start, from);
  EXPECT_NE(at, std::string_view::npos) << start;
  return text.find('\n', at) + 1;
}

// The item ends of `count` records of `bytes` each from `first` on.
inline std::vector<std::size_t> RecordEnds(std::size_t first, std::size_t count,
                                           std::size_t bytes) {
  std::vector<std::size_t> ends;
  for (std::size_t k = 1; k <= count; ++k) ends.push_back(first + k * bytes);
  return ends;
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
inline void ExpectCutsRefused(const CutFileCase& c, const std::filesystem::path& folder) {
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
    EXPECT_TRUE(log.ContainsRed(platform::CutFileText(c.path, c.declared, c.items, cut.found)))
        << "expected: " << platform::CutFileText(c.path, c.declared, c.items, cut.found)
        << "\nfirst red line: " << [&log] {
             for (const CapturedLine& line : log.Lines())
               if (line.colour == kLogRed) return line.text;
             return std::string("none");
           }();
    EXPECT_EQ(FolderState(folder), before) << "a file was written, changed or removed";
    EXPECT_EQ(FileBytesOf(c.path), kept) << "the cut file was changed";
  }
  ASSERT_TRUE(platform::WriteWholeFile(c.path, whole));
}
