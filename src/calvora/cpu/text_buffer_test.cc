/*
 * Checks how the buffer's capacity grows and that its text stays terminated through appends, cuts
 * and resets.
 */
#include "calvora/cpu/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace cvr {
namespace {

// Both append paths must reach the same capacity, since each asks for the length plus one. For
// 0x10000 + 0x10000 the need of 0x20001 rounds to 0x24000, and doubling gives 0x20000.
TEST(TextBuffer, GrowthRoundsToSixteenKiBAndAtLeastDoubles) {
  struct {
    size_t initial;
    size_t append;
    size_t capacity;
  } cases[] = {
      {0x4000, 20000, 0x8000},
      {0x4000, 0x3FFF, 0x4000},   // fits with its NUL
      {0x4000, 0x4000, 0x8000},   // the NUL needs one more byte
      {0x4000, 70000, 0x14000},   // rounded up beyond double
      {0x10000, 0x10000, 0x20000},  // doubling wins over rounding
      {0, 5, 0x4000},
  };
  // A new pair of buffers per case keeps earlier growth out of the expected capacity.
  for (const auto& c : cases) {
    TextBuffer raw(c.initial);
    std::string bytes(c.append, 'r');
    raw.AppendRaw(bytes.data(), bytes.size());
    EXPECT_EQ(raw.capacity(), c.capacity) << "raw " << c.initial << " + " << c.append;
    EXPECT_EQ(raw.length(), c.append);
    EXPECT_EQ(raw.text()[c.append], '\0');

    TextBuffer printf(c.initial);
    printf.AppendPrintf("%s", bytes.c_str());
    EXPECT_EQ(printf.capacity(), c.capacity) << "printf " << c.initial << " + " << c.append;
    EXPECT_EQ(std::string(printf.text()), bytes);
  }
}

TEST(TextBuffer, AppendsKeepTheTextTerminated) {
  TextBuffer text;
  text.AppendPrintf("%.8X ", 0x82000000u);
  text.AppendRaw("addx", 4);
  EXPECT_STREQ(text.AppendPrintf(" r%d", 3), "82000000 addx r3");
  // 9 + 4 + 3 characters.
  EXPECT_EQ(text.length(), 16u);
  // Drops the space after the address too.
  text.set_length(8);
  EXPECT_STREQ(text.text(), "82000000");
  text.Reset();
  EXPECT_STREQ(text.text(), "");
  EXPECT_EQ(text.length(), 0u);
}

}  // namespace
}  // namespace cvr
