/*
 * Runs pairs of rectangles through Intersects, Union and Clip, including empty ones, shared edges
 * and coordinates at the int limits.
 */
#include "vlq/rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace vlq {

// Lets failures print coordinates. It stays outside the unnamed namespace because gtest finds it
// by argument-dependent lookup in Rect's namespace.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

namespace {

TEST(RectTest, IntersectUnionClip) {
  struct Case {
    Rect a, b;
    bool intersects;
    Rect unite, clip;
  };
  const Rect big(INT_MAX - 10, 0, 20, 5);  // Its right edge lies past INT_MAX.
  // The row pairing big with INT_MIN spans more than INT_MAX, so the expected union width is
  // capped there. In the last row the first right edge is -1, leaving an overlap from -2 of width
  // 1.
  const Case cases[] = {
      {Rect(), Rect(1, 2, 3, 4), false, Rect(1, 2, 3, 4), Rect()},
      {Rect(1, 2, 3, 4), Rect(0, 0, 0, 9), false, Rect(1, 2, 3, 4), Rect()},
      {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), false, Rect(0, 0, 15, 10), Rect()},  // Shared edge.
      {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(0, 0, 15, 15), Rect(5, 5, 5, 5)},
      {big, Rect(INT_MAX - 1, 1, 1, 1), true, big, Rect(INT_MAX - 1, 1, 1, 1)},
      {big, Rect(INT_MIN, 0, 10, 5), false, Rect(INT_MIN, 0, INT_MAX, 5), Rect()},
      {Rect(INT_MIN, 0, INT_MAX, 1), Rect(-2, 0, 5, 1), true, Rect(INT_MIN, 0, INT_MAX, 1),
       Rect(-2, 0, 1, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects) << testing::PrintToString(c.a) << testing::PrintToString(c.b);
    // Intersection must not depend on the order of the operands.
    EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
    EXPECT_EQ(c.a.Union(c.b), c.unite) << testing::PrintToString(c.a) << testing::PrintToString(c.b);
    EXPECT_EQ(c.a.Clip(c.b), c.clip) << testing::PrintToString(c.a) << testing::PrintToString(c.b);
  }
}

}  // namespace
}  // namespace vlq
