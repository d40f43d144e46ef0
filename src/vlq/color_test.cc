/*
 * Runs ParseColor over a table of accepted and rejected texts and compares the result as a
 * 0xAARRGGBB word, then checks an explicit length.
 */
#include "vlq/color.h"

#include <gtest/gtest.h>

namespace vlq {
namespace {

TEST(ColorTest, ParseColor) {
  struct Case {
    const char* text;
    uint32_t word;
  };
  const Case cases[] = {
      {"#fefefe", 0xFFFEFEFE},
      {"#00000088", 0x88000000},
      {"#f0a", 0xFFFF00AA},
      {"#f0a8", 0x88FF00AA},
      {"#12345678", 0x78123456},
      {"#fffff", 0xFF000000},     // Five digits.
      {"#ggg", 0xFF000000},       // Not hexadecimal.
      {"#0x1234", 0xFF000000},    // No prefix or sign inside.
      {"#-1-1-1", 0xFF000000},
      {"fefefe0", 0xFF000000},    // No '#'.
      {"", 0xFF000000},
      {nullptr, 0xFF000000},
  };
  for (const Case& c : cases) {
    // Starts from an unrelated colour, so a rejected text passes only if the output was really
    // overwritten with opaque black.
    Color color(1, 2, 3, 4);
    ParseColor(color, c.text);
    EXPECT_EQ(color.ToWord(), c.word) << (c.text ? c.text : "(null)");
  }
  Color cut;
  ParseColor(cut, "#fefefe # comment", 7);
  EXPECT_EQ(cut, Color(0xFE, 0xFE, 0xFE));
}

}  // namespace
}  // namespace vlq
