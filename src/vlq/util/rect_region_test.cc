/*
 * Checks the region by exact rectangle lists and by two properties that hold however an area is
 * split: the total area is right and no two rectangles overlap. Together these catch both a lost
 * pixel and one covered twice.
 */
#include "vlq/util/rect_region.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlq::util {
namespace {

int64_t Area(const std::vector<Rect>& rects) {
  int64_t area = 0;
  // Widening before the multiplication keeps the product from overflowing 32 bits.
  for (const Rect& r : rects) area += int64_t(r.w) * r.h;
  return area;
}

bool AnyOverlap(const std::vector<Rect>& rects) {
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) {
      if (rects[i].Intersects(rects[j])) return true;
    }
  }
  return false;
}

// In the partial overlap case the second square loses its 5 by 5 corner, so the area is 100 + 25 +
// 50 = 175.
TEST(RectRegionTest, IncludeMergesNeighboursAndCoversEachPixelOnce) {
  struct Case {
    std::vector<Rect> included;
    std::vector<Rect> result;
    int64_t area;
  };
  const Case cases[] = {
      // Side by side on one row, then rows of the same span.
      {{{0, 0, 10, 5}, {10, 0, 4, 5}}, {{0, 0, 14, 5}}, 70},
      {{{0, 0, 10, 5}, {0, 5, 10, 5}, {0, 10, 10, 5}}, {{0, 0, 10, 15}}, 150},
      // Different widths stay apart.
      {{{0, 0, 10, 5}, {0, 5, 6, 5}}, {{0, 0, 10, 5}, {0, 5, 6, 5}}, 80},
      // A rectangle inside another adds nothing.
      {{{0, 0, 10, 10}, {2, 2, 3, 3}}, {{0, 0, 10, 10}}, 100},
      // Overlapping: only the uncovered parts are added.
      {{{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 10, 10}, {10, 5, 5, 5}, {5, 10, 10, 5}}, 175},
      {{{5, 5, 10, 10}, {0, 0, 20, 20}}, {}, 400},
  };
  for (const Case& c : cases) {
    RectRegion region;
    for (const Rect& r : c.included) ASSERT_TRUE(region.IncludeRect(r));
    // An empty list leaves the exact split open: the last case requires just an area of 400
    // without overlap.
    if (!c.result.empty()) {
      EXPECT_EQ(region.rects(), c.result);
    }
    EXPECT_EQ(Area(region.rects()), c.area);
    EXPECT_FALSE(AnyOverlap(region.rects()));
  }
}

TEST(RectRegionTest, ExcludingGivesTheFourSides) {
  RectRegion region;
  ASSERT_TRUE(region.AddExcludingRects(Rect(0, 0, 10, 10), Rect(3, 4, 2, 2)));
  // The order is top, left, right, bottom. The areas 40 + 6 + 10 + 40 make 96, the full 100 less
  // the 2 by 2 hole.
  const std::vector<Rect> parts = {{0, 0, 10, 4}, {0, 4, 3, 2}, {5, 4, 5, 2}, {0, 6, 10, 4}};
  EXPECT_EQ(region.rects(), parts);
}

}  // namespace
}  // namespace vlq::util
