#include "platform/line_end_rule.hpp"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr std::array kHandTyped = {
    HandTypedForm{TextForm::kGeneList, "gene list",
                  "a list of probe sets or genes a person types or pastes into an editor"},
    HandTypedForm{TextForm::kArrayList, "array list",
                  "the arrays of an analysis and their classes, typed in an editor"},
    HandTypedForm{TextForm::kSampleInfo, "sample information",
                  "a table of the samples' properties kept and edited in a spreadsheet or an "
                  "editor"},
    HandTypedForm{TextForm::kSettings, "settings and other INI files",
                  "edited by hand as often as by the program; judged by their keys instead"},
    HandTypedForm{TextForm::kDataFileList, "data file list",
                  "the group's data files, one a line, typed or pasted by a person"},
    HandTypedForm{TextForm::kProbeSetMask, "probe set mask",
                  "the probe sets and probes to leave out, chosen and typed by a person"},
    HandTypedForm{TextForm::kPedigree, "pedigree file",
                  "families typed in from the clinic's records"},
};

}  // namespace

std::span<const HandTypedForm> HandTypedForms() {
  return kHandTyped;
}

bool MayEndWithoutLineEnd(TextForm form) {
  return std::ranges::any_of(kHandTyped,
                             [form](const HandTypedForm& typed) { return typed.form == form; });
}

}  // namespace platform
