#include "vlq/util/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace vlq::utf8 {
namespace {

TEST(Utf8Test, Decode) {
  struct Case {
    std::string bytes;
    uint32_t code_point;
    size_t advance;
  };
  const Case cases[] = {
      {"", 0, 0},
      {std::string(1, '\0'), 0, 1},
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},        // Written, not a failure.
      {"\xEF\xBF\xBD", 0xFFFD, 3},
      {"\xF4\x90\x80\x80", kInvalid, 0},  // Past U+10FFFF.
      {"\xF5\x80\x80\x80", kInvalid, 0},  // Lead bytes of no UTF-8.
      {"\xFC\x80\x80\x80", kInvalid, 0},
      {"\xFF", kInvalid, 0},
      {"\xED\xA0\x80", kInvalid, 0},      // Surrogates.
      {"\xED\xBF\xBF", kInvalid, 0},
      {"\xC1\xBF", kInvalid, 0},          // Overlong.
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

// Exactly the shortest forms of scalar values decode: every scalar value
// comes back from its encoding, and whatever decodes is the encoding of what
// it gave. Every two-byte sequence is tried, every three-byte one with a
// three-byte lead, and four-byte ones over every lead and second byte.
TEST(Utf8Test, OnlyShortestFormsOfScalarValuesDecode) {
  for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char bytes[4];
    int count = Encode(c, bytes);
    const char* cursor = bytes;
    ASSERT_EQ(Decode(cursor, bytes + count), c);
    ASSERT_EQ(cursor, bytes + count) << std::hex << c;
  }
  auto check = [](std::initializer_list<unsigned char> sequence) {
    char bytes[4];
    size_t size = 0;
    for (unsigned char byte : sequence) bytes[size++] = char(byte);
    const char* cursor = bytes;
    uint32_t c = Decode(cursor, bytes + size);
    size_t used = size_t(cursor - bytes);
    if (used == 0) return c == kInvalid;
    char canonical[4];
    bool scalar = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    return scalar && size_t(Encode(c, canonical)) == used && memcmp(canonical, bytes, used) == 0;
  };
  for (unsigned a = 0x80; a < 0x100; ++a) {
    for (unsigned b = 0; b < 0x100; ++b) {
      ASSERT_TRUE(check({uint8_t(a), uint8_t(b)})) << std::hex << a << " " << b;
      for (unsigned c = 0; c < 0x100 && a >= 0xE0 && a < 0xF0; ++c) {
        ASSERT_TRUE(check({uint8_t(a), uint8_t(b), uint8_t(c)})) << std::hex << a << " " << b << " " << c;
      }
      for (uint8_t tail : {0x80, 0xBF}) {
        ASSERT_TRUE(check({uint8_t(a), uint8_t(b), tail, tail})) << std::hex << a << " " << b << " " << tail;
      }
    }
  }
}

TEST(Utf8Test, Encode) {
  struct Case {
    uint32_t code_point;
    std::string bytes;
  };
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
  EXPECT_EQ(CountCharacters(text.data(), text.size()), 5u);
  EXPECT_EQ(CountCharacters(text.data(), 0), 0u);
  EXPECT_EQ(CountCharacters("ab\0cd", 5), 2u);
  // U+FFFF and U+FFFD are characters; a lead byte of no UTF-8 is one byte.
  EXPECT_EQ(CountCharacters("\xEF\xBF\xBF\xEF\xBF\xBD", 6), 2u);
  EXPECT_EQ(CountCharacters("\xFC\x80\x80\x80", 4), 4u);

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
