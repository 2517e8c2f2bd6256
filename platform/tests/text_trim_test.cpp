// Tests of trimming under each set of blanks the readers use, and of the digit and white
// space tests against the C library's in the C locale.
#include "platform/text_trim.hpp"

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::string_view_literals;

// The sets the readers trim with: the three shared ones and those two readers name
// themselves (the INI reader's white space without the line feed, the result file's
// number fields).
constexpr std::string_view kProfileSet = " \t\v\f\r";
constexpr std::string_view kNumberFieldSet = " \r";

TEST(TextTrim, EachSetCutsItsOwnBlanksAtTheEndsAsked) {
  struct Case {
    std::string_view text;
    std::string_view blanks;
    std::string_view left, right, both;
  };
  const Case cases[] = {
      {"", kWhiteSpace, "", "", ""},
      {" \t\r\n\v\f", kWhiteSpace, "", "", ""},
      {" \t a b \r\n", kWhiteSpace, "a b \r\n", " \t a b", "a b"},
      {"\x01z\x01", kWhiteSpace, "\x01z\x01", "\x01z\x01", "\x01z\x01"},
      // A zero byte is no blank, and the views keep it.
      {" \0x\0 "sv, kWhiteSpace, "\0x\0 "sv, " \0x\0"sv, "\0x\0"sv},
      {"AB C9Z\t", kSpacesAndTabs, "AB C9Z\t", "AB C9Z", "AB C9Z"},
      {" \t \t", kSpacesAndTabs, "", "", ""},
      {"\t name \r\n", kSpacesAndTabs, "name \r\n", "\t name \r\n", "name \r\n"},
      {"  x  y  ", kSpaces, "x  y  ", "  x  y", "x  y"},
      {"\tx\t", kSpaces, "\tx\t", "\tx\t", "\tx\t"},
      {"\v key = value \r", kProfileSet, "key = value \r", "\v key = value", "key = value"},
      {"key\n", kProfileSet, "key\n", "key\n", "key\n"},
      {"\r 1.5 \r", kNumberFieldSet, "1.5 \r", "\r 1.5", "1.5"},
      {"\t1.5\t", kNumberFieldSet, "\t1.5\t", "\t1.5\t", "\t1.5\t"},
  };
  for (const Case& c : cases) {
    const std::string shown = '"' + std::string(c.text) + "\" in \"" + std::string(c.blanks) + '"';
    EXPECT_EQ(TrimLeft(c.text, c.blanks), c.left) << shown;
    EXPECT_EQ(TrimRight(c.text, c.blanks), c.right) << shown;
    std::string cut(c.text);
    TrimRightInPlace(cut, c.blanks);
    EXPECT_EQ(cut, c.right) << shown;
    std::string cutBoth(c.text);
    TrimInPlace(cutBoth, c.blanks);
    EXPECT_EQ(cutBoth, c.both) << shown;
    const std::string_view both = Trim(c.text, c.blanks);
    EXPECT_EQ(both, c.both) << shown;
    // A view into the text itself, not a copy.
    if (!both.empty()) {
      EXPECT_GE(both.data(), c.text.data()) << shown;
      EXPECT_LE(both.data() + both.size(), c.text.data() + c.text.size()) << shown;
    }
  }
}

// Every byte, alone on either side of a word: cut exactly when the set holds it, and the
// character tests agree with <cctype> in the C locale.
TEST(TextTrim, EveryByteIsCutExactlyWhenItsSetHoldsIt) {
  for (const std::string_view blanks : {kWhiteSpace, kSpacesAndTabs, kSpaces, kProfileSet}) {
    for (int byte = 0; byte < 256; ++byte) {
      const char ch = static_cast<char>(byte);
      const std::string text = std::string(1, ch) + "w" + std::string(2, ch);
      const bool blank = blanks.find(ch) != std::string_view::npos;
      EXPECT_EQ(Trim(text, blanks), blank ? "w" : std::string_view(text)) << byte;
      EXPECT_EQ(TrimLeft(text, blanks).size(), blank ? 3u : 4u) << byte;
      EXPECT_EQ(TrimRight(text, blanks).size(), blank ? 2u : 4u) << byte;
    }
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char ch = static_cast<char>(byte);
    const bool ascii = byte < 128;
    EXPECT_EQ(IsDigit(ch), ascii && std::isdigit(byte) != 0) << byte;
    EXPECT_EQ(IsWhiteSpace(ch), ascii && std::isspace(byte) != 0) << byte;
    EXPECT_EQ(IsWhiteSpace(ch), kWhiteSpace.find(ch) != std::string_view::npos) << byte;
  }
}

}  // namespace
}  // namespace platform
