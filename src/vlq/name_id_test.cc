#include "vlq/name_id.h"

#include <gtest/gtest.h>

namespace vlq {
namespace {

TEST(NameIdTest, HashesWithSignExtendedBytes) {
  struct Case {
    const char* text;
    uint32_t id;
  };
  const Case cases[] = {
      {nullptr, 0},
      {"", 0},
      // Standard FNV-1 would give 0x050C5DF6: the byte is XORed as 0xFFFFFFE9.
      {"\xE9", 0xFAF3A2F6},
      {"background", 0xD999A081},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameId(c.text).id(), c.id) << (c.text ? c.text : "(null)");
  }
  static_assert(NameId("background").id() == 0xD999A081);
}

TEST(NameIdTest, PlainIntegersStayAsTheyAre) {
  EXPECT_EQ(NameId(1).id(), 1u);
  EXPECT_EQ(NameId(0).id(), 0u);
}

}  // namespace
}  // namespace vlq
