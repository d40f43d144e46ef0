#include "calvora/cpu/frontend/testing/test_bench.h"

#include <gtest/gtest.h>

namespace cvr::cpu::test {
namespace {

TEST(ParseMemoryTextTest, Table) {
  const struct {
    const char* text;
    bool ok;
    uint32_t address;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"10001000 01 02 FF", true, 0x10001000, {0x01, 0x02, 0xFF}},
      // Blanks between pairs are optional, and may be more than one.
      {"10001000 0102  aB", true, 0x10001000, {0x01, 0x02, 0xAB}},
      {"1000100F 7f", true, 0x1000100F, {0x7F}},
      {"10001000", true, 0x10001000, {}},
      {"FFFFFFFF 00", true, 0xFFFFFFFF, {0x00}},
      // A lone digit, a digit that is not hexadecimal, no address, an
      // address past 32 bits.
      {"10001000 1", false, 0, {}},
      {"10001000 01 2", false, 0, {}},
      {"10001000 0G", false, 0, {}},
      {"10001000 01\t02", false, 0, {}},
      {" 01 02", false, 0, {}},
      {"", false, 0, {}},
      {"-1 00", false, 0, {}},
      {"100000000 00", false, 0, {}},
      {"1000x000 00", false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ParseMemoryText(c.text, &address, &bytes), c.ok);
    if (c.ok) {
      EXPECT_EQ(address, c.address);
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

}  // namespace
}  // namespace cvr::cpu::test
