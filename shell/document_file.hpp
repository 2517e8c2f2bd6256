// The document file named on the command line, read whole for the log pane. Only text of
// a size the pane lays out in a moment is taken: a larger file, or one holding a NUL byte
// (no text, whatever its name), is refused with the reason, as a file that cannot be
// opened is, before the window would spend minutes on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The largest document file the log pane opens.
inline constexpr std::uint64_t kMaxDocumentFileBytes = std::uint64_t{4} << 20;

struct DocumentFileReading {
  std::optional<std::string> text;  // empty when refused
  std::string problem;              // why, naming the file: "Cannot open the file ..."
};

DocumentFileReading ReadDocumentFile(const std::string& path);
