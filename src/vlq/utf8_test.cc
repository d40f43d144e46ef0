/*
 * Pins down the UTF-8 functions at the borders between sequence lengths and on malformed bytes.
 * Two tables check single code points in each direction, and a last test walks one damaged string
 * with the functions that take an index.
 */
#include "vlq/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vlq::utf8 {
namespace {

TEST(Utf8Test, Decode) {
  struct Case {
    std::string bytes;
    uint32_t code_point;
    size_t advance;
  };
  // An empty input and a real NUL both decode to 0, so only the advance tells them apart. For C3
  // A9 the payload bits give 0x03 << 6 | 0x29 = 0xE9. F0 8F BF BF holds 0xFFFF, which fits in
  // three bytes and is therefore overlong.
  const Case cases[] = {
      {"", 0, 0},
      {std::string(1, '\0'), 0, 1},
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x90\x80\x80", 0x110000, 4},  // No upper bound check.
      {"\xC0\x80", kInvalid, 0},          // Overlong NUL.
      {"\xE0\x80\x80", kInvalid, 0},      // Overlong.
      {"\xF0\x8F\xBF\xBF", kInvalid, 0},  // Overlong.
      {"\x80", kInvalid, 0},              // Continuation as lead.
      {"\xC3", kInvalid, 0},              // Cut short.
      {"\xE0\xA0", kInvalid, 0},
      {"\xC3" "A", kInvalid, 0},          // Not a continuation.
  };
  for (const Case& c : cases) {
    const char* cursor = c.bytes.data();
    EXPECT_EQ(Decode(cursor, c.bytes.data() + c.bytes.size()), c.code_point) << testing::PrintToString(c.bytes);
    EXPECT_EQ(size_t(cursor - c.bytes.data()), c.advance) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8Test, Encode) {
  struct Case {
    uint32_t code_point;
    std::string bytes;
  };
  // The values sit on either side of each length change: 0x7FF is the last with two bytes, 0xFFFF
  // the last with three.
  const Case cases[] = {
      {0x41, "A"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBF"},
  };
  for (const Case& c : cases) {
    char out[4];
    int count = Encode(c.code_point, out);
    // Encode's count bounds the string, as out has no room for a NUL after four bytes.
    EXPECT_EQ(std::string(out, size_t(count)), c.bytes) << std::hex << c.code_point;
  }
}

TEST(Utf8Test, WalkingMalformedText) {
  const std::string text = "a\xC3\xA9\x80\xE2\x82";  // a, e-acute, stray byte, cut sequence.
  size_t index = 0;
  EXPECT_EQ(DecodeAt(text.data(), index, text.size()), 'a');
  EXPECT_EQ(DecodeAt(text.data(), index, text.size()), 0xE9u);
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(DecodeAt(text.data(), index, text.size()), kInvalid);
  EXPECT_EQ(index, 4u);
  // Five characters in six bytes: a, e-acute, then 80, E2 and 82 as one invalid character each.
  EXPECT_EQ(CountCharacters(text.data(), text.size()), 5u);
  EXPECT_EQ(CountCharacters(text.data(), 0), 0u);
  // Counting stops at the NUL, although the length covers five bytes.
  EXPECT_EQ(CountCharacters("ab\0cd", 5), 2u);

  index = 0;
  MoveToNextCharacter(text.data(), index, text.size());
  MoveToNextCharacter(text.data(), index, text.size());
  EXPECT_EQ(index, 4u);  // Stray continuation bytes are skipped with e-acute.
  index = 5;
  MoveToNextCharacter(text.data(), index, text.size());
  EXPECT_EQ(index, 6u);  // Never past the end.
  MoveToNextCharacter(text.data(), index, text.size());
  EXPECT_EQ(index, 6u);
}

}  // namespace
}  // namespace vlq::utf8
