// Test support for the tables of dialog choices (dialog_choices.hpp): what a run left,
// written as text a row can check, and checks beyond the text's words.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "shell/services/output_files.hpp"
#include "shell/tests/dialog_choices.hpp"

// How much of a result a failed check shows.
inline constexpr std::size_t kShownResult = 400;

// Numbers as text, so that tables and curves compare as results.
template <typename Values>
std::string NumbersText(const Values& values) {
  std::ostringstream text;
  text.precision(9);
  for (const auto& value : values) text << value << ' ';
  return text.str();
}

// The registered output files that stand on disk, each named and followed by its text, then
// removed, so that the next run shows only what it wrote; "no file" when none stands.
inline std::string TakeRegisteredFiles() {
  std::string text;
  for (const std::string& path : OutputFiles().paths) {
    if (!std::filesystem::exists(path)) continue;
    text += path + "\n" + dialog_choices::FileText(path);
    std::filesystem::remove(path);
  }
  return text.empty() ? std::string("no file") : text;
}

// A check that the condition holds, named by what it asks.
inline dialog_choices::Check Satisfies(std::string what,
                                       std::function<bool(const std::string&)> condition) {
  return [what = std::move(what), condition = std::move(condition)](const std::string& result) {
    if (condition(result)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ", not so in:\n"
                                         << result.substr(0, kShownResult);
  };
}

// A check that the result starts with the text.
inline dialog_choices::Check StartsWith(std::string start) {
  return Satisfies("starts with \"" + start + "\"",
                   [start](const std::string& result) { return result.rfind(start, 0) == 0; });
}
