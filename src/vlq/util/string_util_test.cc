/*
 * Pins the buffer growth of the formatter, the search results as exact positions in the text, and
 * the word break set over all 256 byte values.
 */
#include "vlq/util/string_util.h"

#include <gtest/gtest.h>

#include <string>

namespace vlq {
namespace {

TEST(StringUtilTest, FormatStringGrowsPastItsFirstBuffer) {
  const std::string long_text(200, 'x');
  EXPECT_EQ(util::FormatString("%s-%d-%s", long_text.c_str(), 42, "end"), long_text + "-42-end");
  // With a first buffer of 64 bytes, 63 characters and the NUL just fit; the next case, one
  // longer, forces the retry.
  EXPECT_EQ(util::FormatString("%s", std::string(63, 'y').c_str()), std::string(63, 'y'));
  EXPECT_EQ(util::FormatString("%s", std::string(64, 'y').c_str()), std::string(64, 'y'));
  EXPECT_EQ(util::FormatString(nullptr), "");
  // A wide character the C locale cannot write makes the formatter fail.
  EXPECT_EQ(util::FormatString("x%lsy", L"\u00e9"), "");
  EXPECT_EQ(IntToString(-17), "-17");
}

TEST(StringUtilTest, FindTextCaseInsensitive) {
  const char* text = "Hello World";
  EXPECT_EQ(FindTextCaseInsensitive(text, "WORLD"), text + 6);
  EXPECT_EQ(FindTextCaseInsensitive(text, "lo w"), text + 3);
  // This search matches up to the end of the text and must then stop.
  EXPECT_EQ(FindTextCaseInsensitive(text, "worlds"), nullptr);
  EXPECT_EQ(FindTextCaseInsensitive(text, ""), nullptr);
}

TEST(StringUtilTest, WordBreakCharacters) {
  // The NUL is added by count because a string built from a literal would end at it.
  const std::string breaks = std::string(1, '\0') + "\t\n\r !\"#&()*+,-./:;<=>[\\]^{}";
  for (int c = 0; c < 256; ++c) {
    bool expected = c < 0x80 && breaks.find(char(c)) != std::string::npos;
    EXPECT_EQ(IsWordBreakChar(char(c)), expected) << c;
  }
}

}  // namespace
}  // namespace vlq
