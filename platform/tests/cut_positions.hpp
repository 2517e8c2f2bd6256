// Test support for cutting a file between the items it declares: where each cut lies
// and how many items the part before it holds whole, for text and for records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// One cut: the bytes kept, and how many of the declared items they hold whole.
struct FileCut {
  std::size_t length = 0;
  std::uint64_t found = 0;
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

// Cuts that take only the line end of `picks` of the line items ending at itemEnds, spread
// evenly from the first to the last: each leaves the item it cuts not whole.
inline std::vector<FileCut> CutsInsideItems(const std::vector<std::size_t>& itemEnds,
                                            int picks = 3) {
  std::vector<FileCut> cuts;
  if (itemEnds.empty()) return cuts;
  const std::size_t last = itemEnds.size() - 1;
  for (int p = 0; p < picks; ++p) {
    const std::size_t k = last * static_cast<std::size_t>(p) / static_cast<std::size_t>(picks - 1);
    if (cuts.empty() || cuts.back().found != k) cuts.push_back({itemEnds[k] - 1, k});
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
