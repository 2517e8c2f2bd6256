// Opening a file to read it by lines, with a failure said in the log: the reader's own
// reason added to the caller's message, in red.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/line_reader.hpp"

// Opens path in reader for lines of at most maxLength bytes; when it cannot be opened,
// logs failedMessage in red with the reason at its end and returns false.
[[nodiscard]] bool OpenLinesOrLog(platform::LineReader& reader, const std::string& path,
                                  std::size_t maxLength, std::string_view failedMessage);

// What the line the reader handed out last, with its status, tells of a cut: a file of a
// written form that is empty, or a line without its line end (a hand-typed form takes its
// allowance from platform/line_end_rule.hpp). The red line's words naming the file; empty
// when the line shows no cut.
std::string CutLineText(const platform::LineReader& reader, platform::LineStatus status,
                        const std::string& path,
                        platform::TextForm form = platform::TextForm::kWritten);
// CutLineText said in red; whether there was a cut.
[[nodiscard]] bool CutLineOrLog(const platform::LineReader& reader, platform::LineStatus status,
                                const std::string& path,
                                platform::TextForm form = platform::TextForm::kWritten);
