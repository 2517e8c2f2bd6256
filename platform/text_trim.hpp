// Trimming blanks off the ends of a text, and the two character tests every reader
// shares: a decimal digit and white space. The tests are ASCII and the same under every
// locale, unlike <cctype>'s, which follow the locale and want an unsigned char.
//
// Each trim takes the set of characters it counts as blanks, so that a reader keeps the
// set its file format gives: the C locale's white space, spaces and tabs, or a set the
// reader names itself (with its reason beside it).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The C locale's white space: space, tab, line feed, carriage return, vertical tab and
// form feed.
inline constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";
// The blanks a person types between words and around tab-separated fields.
inline constexpr std::string_view kSpacesAndTabs = " \t";
// Spaces only: the padding of names and ids in files that count every other character,
// tabs and line ends too, as part of the field.
inline constexpr std::string_view kSpaces = " ";

inline constexpr bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

inline constexpr bool IsWhiteSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// The text without the characters of blanks at its front.
inline constexpr std::string_view TrimLeft(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

// The text without the characters of blanks at its back.
inline constexpr std::string_view TrimRight(std::string_view text, std::string_view blanks) {
  const std::size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

// The text without the characters of blanks at either end.
inline constexpr std::string_view Trim(std::string_view text, std::string_view blanks) {
  return TrimRight(TrimLeft(text, blanks), blanks);
}

// Cuts the characters of blanks off the back of text itself.
inline void TrimRightInPlace(std::string& text, std::string_view blanks) {
  text.resize(TrimRight(text, blanks).size());
}

// Cuts the characters of blanks off both ends of text itself, keeping its storage.
inline void TrimInPlace(std::string& text, std::string_view blanks) {
  TrimRightInPlace(text, blanks);
  text.erase(0, text.size() - TrimLeft(text, blanks).size());
}

}  // namespace platform
