// Whether a text file's last line may lack its line end. Every form this system or
// another program writes ends each line with its line end, so a last line without one
// is what a copy cut short leaves, and its last value may be a shorter number. Only the
// forms a person types or edits by hand may end without one; they are listed here, each
// with why, and every text reader takes its allowance from this one table.
#pragma once

#include <span>
#include <string_view>

namespace platform {

enum class TextForm {
  kWritten,   // written by this system or another program: every line ends
  kGeneList,  // the hand-typed forms below
  kArrayList,
  kSampleInfo,
  kSettings,
  kDataFileList,
  kProbeSetMask,
  kPedigree,
};

struct HandTypedForm {
  TextForm form;
  std::string_view name;
  std::string_view why;
};

// The forms that may end without a line end, with why.
std::span<const HandTypedForm> HandTypedForms();

bool MayEndWithoutLineEnd(TextForm form);

// Whether a line a reader was handed is the remnant of a cut: it lacks its line end
// (LineReader::LineEnded, TextLines::LineEnded) and its form does not allow that.
inline bool LastLineCut(bool lineEnded, TextForm form) {
  return !lineEnded && !MayEndWithoutLineEnd(form);
}

}  // namespace platform
