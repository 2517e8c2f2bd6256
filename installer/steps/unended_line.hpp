// The library files that tools write (GIN, SIF and MAC files, the assay protocols and the
// template) end every line with its line end: a last line without one was cut inside it,
// and its file is refused whole. The INI files are typed by hand and judged by their
// counts and keys instead (installer/framework/ini_readers.hpp).
#pragma once

#include <string>
#include <string_view>

#include "platform/cut_file.hpp"

namespace quellbrook {

// "<path> is cut short: it ends before its line end of its last line".
inline std::string UnendedLastLineText(std::string_view path) {
  return platform::EndsBeforeText(path, "line end of its last line");
}

}  // namespace quellbrook
