// The words every reader uses for a file that holds fewer sections, cells, units or
// records than it declares: what a copy onto a full disk or a writer killed midway
// leaves. Such a file is refused whole, never read as the part before the cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// "<path> is cut short: it declares <declared> <items> but holds <found>".
std::string CutFileText(std::string_view path, std::uint64_t declared, std::string_view items,
                        std::uint64_t found);

// "<path> is cut short in its header: it gives no <key>": the file ends before, or inside,
// a header line its reader cannot do without.
std::string HeaderLacksText(std::string_view path, std::string_view key);

// "<path> is cut short: it ends before its <part>": a file that ends before a section or
// line its reader needs, which every whole file of its form holds.
std::string EndsBeforeText(std::string_view path, std::string_view part);

// "<path> declares no <items>: its <key> is 0". Whole, such a file describes nothing;
// more often its header was cut inside the number.
std::string DeclaresNoneText(std::string_view path, std::string_view items, std::string_view key);

// "<path> is cut short: its last line has no line end": a file of a form whose every line
// ends (platform/line_end_rule.hpp) that stops inside its last line.
std::string LastLineCutText(std::string_view path);

}  // namespace platform
