/*
 * Pins down how DimensionConverter turns dp, px and mm text, Values and file names into results
 * for given DPI pairs. Each test sets a converter up, feeds it literal input and compares exact
 * numbers, with -99 or -1 as the default that shows nothing could be read. Millimetres depend on
 * the screen DPI and not on the converter's pair, so tests that use them hold a ScopedScreenDpi.
 */
#include "vlq/dimension_converter.h"

#include <gtest/gtest.h>

#include <climits>

#include "vlq/testing/scoped_screen_dpi.h"
#include "vlq/value.h"

namespace vlq {
namespace {

TEST(DimensionConverterTest, GetPxFromString) {
  struct Case {
    int base, chosen;
    const char* text;
    int px;
  };
  // At 96/192 a dp value doubles, so "5" gives 10, while px and unknown suffixes keep the number.
  // Halving 1 or -1 at 192/96 must not collapse to 0.
  const Case cases[] = {
      {96, 192, "5", 10},
      {96, 192, "5dp", 10},
      {96, 192, "5px", 5},
      {96, 192, "-1px", -1},
      {96, 192, "5x", 5},
      {96, 192, "abc", -99},
      {96, 192, nullptr, -99},
      {96, 192, ".5", 0},
      {96, 192, "-5555", -5555},
      {96, 192, "10mm", 38},
      {192, 96, "1", 1},
      {192, 96, "-1", -1},
      {96, 96, "7", 7},
      {96, 192, "99999999999", INT_MAX},  // Saturated, not wrapped.
      {96, 192, "2000000000", INT_MAX},
      {96, 192, "-2000000000", -2000000000},  // Below -5555: unset.
      {0, 192, "5", 5},                   // No DPI, no conversion.
      {96, 0, "5", 5},
      {-96, 192, "5dp", 5},
  };
  // The "10mm" row needs this: 10 * 96 / 25.4 is 37.8, rounded to 38, whatever the chosen DPI.
  testing::ScopedScreenDpi dpi(96);
  for (const Case& c : cases) {
    DimensionConverter converter;
    converter.SetDPI(c.base, c.chosen);
    EXPECT_EQ(converter.GetPxFromString(c.text, -99), c.px)
        << (c.text ? c.text : "(null)") << " at " << c.base << "/" << c.chosen;
  }
}

TEST(DimensionConverterTest, MillimetresFollowTheScreen) {
  DimensionConverter converter;
  struct Case {
    int screen_dpi, mm, px;
  };
  for (Case c : {Case{96, 10, 38}, Case{192, 10, 76}, Case{96, -5555, -5555}, Case{96, 0, 0},
                 Case{10000, INT_MAX, INT_MAX}}) {
    testing::ScopedScreenDpi dpi(c.screen_dpi);
    EXPECT_EQ(converter.MmToPx(c.mm), c.px) << c.mm << "mm at " << c.screen_dpi;
  }
}

TEST(DimensionConverterTest, GetPxFromValue) {
  DimensionConverter converter;
  converter.SetDPI(96, 192);
  Value int_value(4), float_value(2.7f), text("3px", SetPolicy::Reference), null_value, nan_value(__builtin_nanf(""));
  EXPECT_EQ(converter.GetPxFromValue(&int_value, -1), 8);
  // The float is cut to 2 before it is doubled, hence 4 and not 5.
  EXPECT_EQ(converter.GetPxFromValue(&float_value, -1), 4);
  EXPECT_EQ(converter.GetPxFromValue(&text, -1), 3);
  EXPECT_EQ(converter.GetPxFromValue(&null_value, -1), -1);
  EXPECT_EQ(converter.GetPxFromValue(nullptr, -1), -1);
  EXPECT_EQ(converter.GetPxFromValue(&nan_value, -1), 0);
}

TEST(DimensionConverterTest, DpiFileNames) {
  DimensionConverter converter;
  converter.SetDPI(96, 288);
  EXPECT_EQ(converter.GetDPIFileName("arrow_left.png"), "arrow_left@288.png");
  // Only the last dot counts, so the suffix lands after "a.b".
  EXPECT_EQ(converter.GetDPIFileName("skin/a.b.png"), "skin/a.b@288.png");
  EXPECT_EQ(converter.GetDPIFileName("noext"), "noext@288");
  converter.SetDPI(96, 96);
  EXPECT_EQ(converter.GetDPIFileName("arrow_left.png"), "arrow_left.png");
}

}  // namespace
}  // namespace vlq
