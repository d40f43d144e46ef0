/*
 * Checks PopupAlignment::Place with plain numbers, so no elements are needed. A table covers each
 * side, the switch to the opposite side when room runs out and fixed positions; a second test
 * covers a popup larger than its root.
 */
#include "vlq/popup_alignment.h"

#include <gtest/gtest.h>

namespace vlq {
namespace {

TEST(PopupAlignmentTest, PlacesBesideTargetInsideRoot) {
  // With kUnset in the position, Place works from the target rectangle; the rows with a real
  // position ignore the target and use offsets of 0.
  constexpr int32_t U = PopupAlignment::kUnset;
  struct Case {
    const char* name;
    Align align;
    int32_t pos_x, pos_y;
    Rect target;
    Rect expected;
  };
  // Root 400 x 300, popup preferring 120 x 60.
  const Case cases[] = {
      {"bottom", Align::Bottom, U, U, {100, 50, 80, 20}, {100, 70, 120, 60}},
      {"bottom near lower edge opens above", Align::Bottom, U, U, {100, 260, 80, 20}, {100, 200, 120, 60}},
      {"bottom near right edge keeps x inside", Align::Bottom, U, U, {350, 50, 40, 20}, {280, 70, 120, 60}},
      {"bottom near left edge keeps x", Align::Bottom, U, U, {0, 50, 40, 20}, {0, 70, 120, 60}},
      {"top", Align::Top, U, U, {100, 200, 80, 20}, {100, 140, 120, 60}},
      {"top near upper edge opens below", Align::Top, U, U, {100, 10, 80, 20}, {100, 30, 120, 60}},
      {"top wide target expands", Align::Top, U, U, {10, 200, 200, 20}, {10, 140, 200, 60}},
      {"right", Align::Right, U, U, {100, 50, 80, 20}, {180, 50, 120, 60}},
      {"right near right edge opens left", Align::Right, U, U, {300, 50, 80, 20}, {180, 50, 120, 60}},
      {"right near lower edge moves up", Align::Right, U, U, {100, 280, 80, 20}, {180, 240, 120, 60}},
      {"left", Align::Left, U, U, {200, 50, 80, 20}, {80, 50, 120, 60}},
      {"left near left edge opens right", Align::Left, U, U, {50, 50, 80, 20}, {130, 50, 120, 60}},
      {"tall target gets no negative height", Align::Bottom, U, U, {0, 0, 120, 200}, {0, 200, 120, 0}},
      {"position, bottom, held inside", Align::Bottom, 390, 100, {0, 0, 10, 10}, {280, 100, 120, 60}},
      {"position, right near corner", Align::Right, 350, 280, {0, 0, 10, 10}, {230, 240, 120, 60}},
      {"position, top above", Align::Top, 30, 100, {0, 0, 10, 10}, {30, 40, 120, 60}},
  };
  // Two rows traced: near the lower edge 260 + 20 + 60 = 340 exceeds 300, so the popup opens above
  // at 260 - 60 = 200. For the tall target 300 / 2 - 200 is negative, so the height becomes 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupAlignment alignment(c.align);
    alignment.pos_x = c.pos_x;
    alignment.pos_y = c.pos_y;
    // The wide target row depends on this: its width grows from 120 to 200.
    alignment.expand_to_target_width = true;
    Rect r = alignment.Place(400, 300, 120, 60, c.target);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
  }
}

TEST(PopupAlignmentTest, PopupLargerThanRootIsCut) {
  PopupAlignment alignment(Align::Right);
  Rect r = alignment.Place(400, 300, 900, 700, Rect(10, 10, 20, 20));
  EXPECT_EQ(r.w, 400);
  EXPECT_EQ(r.h, 300);
  // The height is cut to 300 first, so y becomes min(10, 300 - 300) = 0.
  EXPECT_EQ(r.y, 0);
}

}  // namespace
}  // namespace vlq
