// Every reader of the program's files in one list, which the tests loop over: how to run
// it on a file (its fuzz entry, or its read of a path) for the test that puts a pipe or a
// folder in its file's place, and, for the test that cuts files, a whole file written by
// the program's own writers or the generator with a digest of the values the reader takes
// from it. A reader added here joins both loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_state.hpp"
#include "platform/line_end_rule.hpp"

// What a reader says when it refuses its file.
enum class Says {
  kReason,  // a red line naming the file and the fault
  kNothing  // false alone: a cache or a probe whose caller decides what to tell
};

// What a file of the form tells of its own length.
enum class Length {
  // Counts, a closing section or the whole set of the items it describes: a file cut
  // anywhere can be told from a whole one.
  kDeclared,
  // Nothing tells its length at every line end (a record a line, or a last item of
  // several lines without a count of its own): cut just after a line end, it may be a
  // shorter whole file that nothing tells apart; cut inside a line, it is cut.
  kLines,
};

using FuzzEntry = bool (*)(const std::uint8_t*, std::size_t);

// The values a reader took from the file at path, as text; nothing when it refused it.
using DigestRead = std::function<std::optional<std::string>(const std::string& path)>;

struct CatalogueReader {
  std::string name = {};
  FuzzLayout layout = FuzzLayout::kEmpty;
  Says says = Says::kReason;
  // The reader run on bytes (its fuzz entry), or, for the readers without one, on a path.
  FuzzEntry entry = nullptr;
  std::function<bool(const std::string& path)> readPath = nullptr;

  // The cut-file loop. The form names the reader's allowance for a last line without its
  // line end (binary forms are kWritten: they hold no lines).
  platform::TextForm form = platform::TextForm::kWritten;
  Length length = Length::kDeclared;
  bool binary = false;        // a form of records, not lines
  bool slowRead = false;      // each read walks a large grid or image: fewer cuts
  std::string fileName = {};  // the name the reader finds its file under
  // A whole file of the form, made in the reader's fuzz state; empty when the loop cannot
  // make one (noCutLoop says why).
  std::function<std::string()> seed = nullptr;
  DigestRead digest = nullptr;
  const char* noCutLoop = nullptr;
};

const std::vector<CatalogueReader>& ReaderCatalogue();

// The whole file of the catalogue's reader of that name, made in its fuzz state; empty
// when there is no such reader or it has no seed.
std::string CatalogueSeed(std::string_view name);
