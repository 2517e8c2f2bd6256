// The layout cache: a binary file of the program's own beside the chip description (its
// path with ".bin" appended), so that every load after the first skips the slow parse.
//
// Little-endian, field by field:
//   0     975  cache path, NUL-terminated text
//   975    24  the mark "ZKCDFCHK", the size of the closing record (uint64) and 8 bytes
//              of 0; a cache written before the closing record holds something else
//              here, and is taken only where no chip description lies beside it
//   999     1  format, 3
//   1000   52  chip type, NUL-terminated text
//   1052    4  dimension, int32
//   1056    4  unit count, int32
//   1060       unit count x 56 bytes: name char[50], pair count int16, 4 bytes of 0
//   then       dimension^2 x 12 bytes, x-major: unit int16, pair int16, value int32,
//              kind byte, 3 bytes of 0
//   then       the closing record: what the layout was made from (layout_sources.hpp),
//              then two pairs of check sums (cache_check_sums.hpp), plain and weighted,
//              uint64 each: of every byte before them outside the cell table, and of the
//              cell table
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/chip/layout_sources.hpp"

inline constexpr std::size_t kCachePathSize = 999;  // the path and the record after it
inline constexpr std::size_t kCacheRecordSize = 24;
inline constexpr std::size_t kCacheRecordOffset = kCachePathSize - kCacheRecordSize;
inline constexpr std::size_t kChipTypeSize = 52;
inline constexpr std::size_t kCacheHeaderSize = 1060;
inline constexpr std::size_t kCacheUnitSize = 56;
inline constexpr std::size_t kCacheCellSize = 12;

// Reads the cache at path into the layout; the cell table only when probe-level data
// are needed. False, with the layout untouched, when nothing is at path (no message),
// when something other than a regular file is there or it cannot be opened (the reason
// in red), has another format, is shorter than its header says or holds impossible
// values or fails its check sums (a red line each; the cell table's sum is checked only
// where the table is read). With buildPositions the probe positions are built from the
// cells as they are read, giving what BuildProbePositions would give afterwards;
// otherwise the layout is left without positions. With a judge the cache must record the
// sources of now: one made from others, or written before the record, is passed over with
// a black line that says what differs; one standing alone that records another mask is
// refused in red, naming both (one written before the record is taken).
[[nodiscard]] bool ReadCdfCache(const std::string& path, bool probeDataNeeded,
                                bool buildPositions = false,
                                const std::optional<CacheJudge>& judge = {});

// How ReadCdfCache shares out the cell table: pieces of at least minPieceCells cells, up
// to four for each thread, so that a thread the system holds back delays the end less;
// read and checked on up to `threads` threads (0: platform::WorkerThreadCount()). The
// probe positions are then stored a region of regionPairs pairs (rounded up to a power
// of two) at a time. The outcome never depends on it; tests change it to cut a small
// table into many pieces and regions.
struct CacheReadSplit {
  int threads = 0;
  std::size_t minPieceCells = 1 << 16;
  std::size_t regionPairs = 1 << 15;
};
extern CacheReadSplit CacheCellSplit;

// Writes the layout to its cache path, with the sources it was made from (taken before
// they were read, so that a change while they were read shows); false, with a red line
// that names the cache and the system's reason, when that fails. Builds the probe
// positions from the cells meanwhile (BuildProbePositions), whether or not the file can
// be written, so that a converter's layout is complete either way: the cache is only
// there for speed, and a layout whose cache cannot be written is used all the same.
[[nodiscard]] bool SaveCdfCache(const LayoutSources& madeFrom = {});

// Runs ReadCdfCache on the bytes (through a scratch file).
bool FuzzReadCdfCache(const std::uint8_t* data, std::size_t size);
