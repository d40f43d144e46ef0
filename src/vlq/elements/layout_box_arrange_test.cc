/*
 * Checks ArrangeRow and MeasureRow, the arithmetic behind a row or column of children, on plain
 * structs without building elements. Expected rectangles are written once in row terms, and each
 * arranging case then runs on both axes, with ForAxis turning the input and the expectation for
 * the column. The first test covers sharing out the length, the second placement across the axis,
 * and the third the sizes a row or column reports.
 */
#include "vlq/elements/layout_box_arrange.h"

#include <gtest/gtest.h>

namespace vlq::elements {
namespace {

// A child preferring `length` along the axis and 20 across it.
RowChild Child(int32_t axis, int32_t length, int32_t min = 0, uint32_t gravity = 0) {
  // Fields not set here, such as the maxima, keep the defaults of RowChild, and the measuring test
  // relies on that.
  RowChild c;
  (axis == 0 ? c.pref_w : c.pref_h) = length;
  (axis == 0 ? c.pref_h : c.pref_w) = 20;
  (axis == 0 ? c.min_w : c.min_h) = min;
  c.gravity = gravity;
  return c;
}

// Swaps a rectangle written for a row into the column it becomes.
Rect ForAxis(int32_t axis, Rect r) { return axis == 0 ? r : Rect(r.y, r.x, r.h, r.w); }

TEST(LayoutBoxArrangeTest, RowsAndColumns) {
  struct Case {
    const char* name;
    LayoutDistribution distribution;
    LayoutDistributionPosition distribution_position;
    LayoutSize size;
    LayoutPosition position;
    int32_t spacing;
    int32_t inner_length;
    std::vector<std::pair<int32_t, int32_t>> children;  // Pref and min length.
    std::vector<Rect> expected;                         // For axis x, inner at (10, 5), 30 thick.
    int32_t overflow;
  };
  using D = LayoutDistribution;
  using DP = LayoutDistributionPosition;
  using S = LayoutSize;
  using P = LayoutPosition;
  // In a length of 200 the first case needs 30+40+50 plus two gaps of 5, which is 130. The spare
  // 70 move the start to 10+35=45, while Available hands them out as 24, 23 and 23, the odd pixel
  // going to the first child. In the shrinking case 20 pixels are missing and the children can
  // give up 40 and 20, so they lose 13 and 7.
  const Case cases[] = {
      {"preferred, centred", D::Preferred, DP::Center, S::Gravity, P::Center, 5, 200,
       {{30, 0}, {40, 0}, {50, 0}},
       {{45, 10, 30, 20}, {80, 10, 40, 20}, {125, 10, 50, 20}}, 0},
      {"available shares the extra", D::Available, DP::Center, S::Gravity, P::Center, 5, 200,
       {{30, 0}, {40, 0}, {50, 0}},
       {{10, 10, 54, 20}, {69, 10, 63, 20}, {137, 10, 73, 20}}, 0},
      {"right-bottom row, cross at the far side", D::Preferred, DP::RightBottom, S::Preferred,
       P::RightBottom, 0, 100, {{30, 0}}, {{80, 15, 30, 20}}, 0},
      {"available thickness fills across", D::Preferred, DP::LeftTop, S::Available, P::LeftTop, 0,
       100, {{30, 0}}, {{10, 5, 30, 30}}, 0},
      {"shrinks toward the minima", D::Preferred, DP::Center, S::Gravity, P::LeftTop, 0, 100,
       {{60, 20}, {60, 40}}, {{10, 5, 47, 20}, {57, 5, 53, 20}}, 0},
      {"minima overflow", D::Preferred, DP::Center, S::Gravity, P::LeftTop, 0, 80,
       {{60, 50}, {60, 50}}, {{10, 5, 50, 20}, {60, 5, 50, 20}}, 20},
      {"negative spacing overlaps", D::Preferred, DP::LeftTop, S::Gravity, P::LeftTop, -1, 100,
       {{30, 0}, {30, 0}}, {{10, 5, 30, 20}, {39, 5, 30, 20}}, 0},
  };
  for (int32_t axis : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", axis " << axis);
      RowSettings s;
      s.axis = axis;
      s.distribution = c.distribution;
      s.distribution_position = c.distribution_position;
      s.size = c.size;
      s.position = c.position;
      s.spacing = c.spacing;
      std::vector<RowChild> children;
      for (auto [pref, min] : c.children) children.push_back(Child(axis, pref, min));
      RowPlacement placed = ArrangeRow(s, ForAxis(axis, Rect(10, 5, c.inner_length, 30)), children);
      // Has to stop the test on a mismatch, because the loop below indexes both vectors by the
      // expected count.
      ASSERT_EQ(placed.rects.size(), c.expected.size());
      for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(placed.rects[i], ForAxis(axis, c.expected[i])) << "child " << i;
      }
      EXPECT_EQ(placed.overflow, c.overflow);
    }
  }
}

TEST(LayoutBoxArrangeTest, GravityPlacesAcrossTheAxis) {
  struct Case {
    uint32_t gravity;  // As for a row; a column turns it.
    LayoutSize size;
    int32_t cross, thickness;
  };
  // A child 20 thick in a row 30 thick sits at 0 without gravity and at 30-20=10 when held by the
  // bottom. Held by both edges it stretches to 30 under Gravity, but under Preferred it keeps its
  // 20 and is centred at 5.
  const Case cases[] = {
      {0, LayoutSize::Gravity, 0, 20},
      {kGravityBottom, LayoutSize::Gravity, 10, 20},
      {kGravityTop | kGravityBottom, LayoutSize::Gravity, 0, 30},
      {kGravityTop | kGravityBottom, LayoutSize::Preferred, 5, 20},
  };
  for (int32_t axis : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "gravity " << c.gravity << ", axis " << axis);
      RowSettings s;
      s.axis = axis;
      s.size = c.size;
      s.position = LayoutPosition::Gravity;
      uint32_t g = c.gravity;
      if (axis == 1) {
        g = ((g & kGravityTop) ? kGravityLeft : 0) | ((g & kGravityBottom) ? kGravityRight : 0);
      }
      RowPlacement placed = ArrangeRow(s, ForAxis(axis, Rect(0, 0, 100, 30)), {Child(axis, 30, 0, g)});
      // ForAxis is its own inverse, so the same call turns a column's result back into row terms.
      Rect r = ForAxis(axis, placed.rects[0]);
      EXPECT_EQ(r.y, c.cross);
      EXPECT_EQ(r.h, c.thickness);
    }
  }
}

TEST(LayoutBoxArrangeTest, MeasuresSumsAlongAndLargestAcross) {
  RowSettings s;
  s.spacing = 5;
  std::vector<RowChild> children = {Child(0, 30, 10), Child(0, 40, 10), Child(0, 50, 10)};
  children[1].pref_h = 35;
  children[1].max_h = 25;
  RowSize size = MeasureRow(s, children);
  EXPECT_EQ(size.min_w, 40);
  EXPECT_EQ(size.pref_w, 130);
  // A child with no maximum of its own counts as 10000, so three of them and two gaps of 5 make
  // 30010.
  EXPECT_EQ(size.max_w, 30010);
  EXPECT_EQ(size.pref_h, 35);
  EXPECT_EQ(size.max_h, 25) << "the thickness candidate is capped at the child's maximum";
  s.axis = 1;
  std::vector<RowChild> column = {Child(1, 30, 10), Child(1, 50, 10)};
  RowSize turned = MeasureRow(s, column);
  EXPECT_EQ(turned.pref_h, 85);
  EXPECT_EQ(turned.pref_w, 20);
  EXPECT_EQ(MeasureRow(s, {}).max_w, 0) << "no children: all zero";
}

}  // namespace
}  // namespace vlq::elements
