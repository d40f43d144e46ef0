/*
 * Checks the scrolling motion on a 100 by 100 view whose content may scroll to 10000 on both axes.
 * The tests run on a test clock: each one moves it by hand, lets due messages fire, and then
 * compares the scroll position, the started flag or the power. Some call the scroller directly,
 * others go through the content's own smooth scrolling methods.
 */
#include "vlq/elements/scroller.h"

#include <gtest/gtest.h>

#include "vlq/message_handler.h"
#include "vlq/testing/test_elements.h"

namespace vlq {
namespace {

using elements::parts::Scroller;

class ScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.SetRect({0, 0, 100, 100});
    content = new testing::TestScrollable;
    root.AddChild(content);
    content->SetRect({0, 0, 100, 100});
    content->max_x = content->max_y = 10000;
  }
  // Runs before the fixture's members are destroyed, so the scroller is stopped while the world
  // and its clock still exist.
  void TearDown() override { content->GetScroller()->Stop(); }

  // Advances the clock by one 16 ms frame and delivers what is due.
  void Step() {
    world.clock.Advance(16);
    MessageHandler::DispatchDueMessages();
  }
  bool Pending() { return MessageHandler::GetNextMessageFireTime() != kNoMessageFireTime; }

  // Declared before root, so it is built first and destroyed last.
  testing::ElementTestWorld world;
  testing::TestElement root;
  testing::TestScrollable* content;
};

// The last two cases align the bottom edge: 140 + 20 - 100 = 60 and 20 + 300 - 100 = 220. ScrollTo
// sets the start anew for each case because ScrollIntoView moves the content.
TEST_F(ScrollerTest, ScrollIntoView) {
  struct Case {
    int scroll_y;
    Rect rect;
    int expected_y;
  } cases[] = {
      {50, {0, 60, 10, 20}, 50},    // already visible
      {50, {0, 50, 10, 20}, 50},    // starts exactly at the visible top
      {50, {0, 40, 10, 20}, 40},    // above: its top becomes the top
      {50, {0, 140, 10, 20}, 60},   // below: its bottom becomes the bottom
      {0, {0, 20, 10, 300}, 220},   // taller than the view: bottom aligned
  };
  for (const Case& c : cases) {
    content->ScrollTo(0, c.scroll_y);
    content->ScrollIntoView(c.rect);
    EXPECT_EQ(content->scroll_y, c.expected_y) << c.rect.y;
  }
}

// Motion ends at a speed of 0.01, so slower input has no duration, and a speed of 1 lasts 200 *
// ln(1 / 0.01) = 921.03 ms. SpeedFromDistance adds that end speed back: 200 / 200 + 0.01 = 1.01,
// which covers 200 * (1.01 - 0.01) = 200.
TEST_F(ScrollerTest, MotionFormulas) {
  EXPECT_EQ(Scroller::DurationFromSpeed(0.01f), 0);
  EXPECT_EQ(Scroller::DurationFromSpeed(-0.005f), 0);
  EXPECT_NEAR(Scroller::DurationFromSpeed(1), 921.03f, 0.01f);
  EXPECT_EQ(Scroller::DistanceAtTime(-1, 16), -15);
  EXPECT_EQ(Scroller::TotalDistance(1), 198);
  EXPECT_FLOAT_EQ(Scroller::SpeedFromDistance(200), 1.01f);
  EXPECT_FLOAT_EQ(Scroller::SpeedFromDistance(0), 0);
}

TEST_F(ScrollerTest, FlickFollowsTheDecayCurve) {
  Scroller* scroller = content->GetScroller();
  scroller->Start();
  scroller->Scroll(0, 1.0f);
  // Positions on the curve, rounded to the nearest unit. After two frames it is 200 * (1 - exp(-32
  // / 200)) = 29.57, hence 30.
  const int expected[] = {15, 30, 43, 55, 66};
  for (int position : expected) {
    Step();
    EXPECT_EQ(content->scroll_y, position);
  }
  // A hundred frames are 1600 ms, well past the 921 ms of this flick; the bound only keeps a
  // motion that fails to end from hanging the test.
  for (int i = 0; i < 100 && Pending(); ++i) Step();
  EXPECT_FALSE(Pending());
  EXPECT_FALSE(scroller->IsStarted());
  EXPECT_EQ(content->scroll_y, 198);
}

TEST_F(ScrollerTest, FlickAtTheLimitStops) {
  // The free curve would stand at 30 after two frames, so a limit of 20 is met early and the
  // remaining frames give the scroller time to stop.
  content->max_y = 20;
  content->max_x = 20;
  Scroller* scroller = content->GetScroller();
  scroller->Start();
  scroller->Scroll(1.0f, 1.0f);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(content->scroll_y, 20);
  EXPECT_FALSE(scroller->IsStarted());
}

TEST_F(ScrollerTest, QuickRepeatsRaiseThePower) {
  Scroller* scroller = content->GetScroller();
  const struct {
    int wait_ms;
    // Each quick repeat multiplies the power by 1.3, so the third is 1.3 * 1.3 = 1.69; a pause of
    // 700 ms brings it back to 1.
    float power;
  } flicks[] = {{0, 1}, {100, 1.3f}, {100, 1.69f}, {700, 1}};
  for (const auto& flick : flicks) {
    world.clock.Advance(flick.wait_ms);
    scroller->Stop();
    scroller->OnScrollBy(0, 50, false);
    EXPECT_FLOAT_EQ(scroller->power_y(), flick.power) << flick.wait_ms;
  }
}

TEST_F(ScrollerTest, ReversedPanResetsThePower) {
  Scroller* scroller = content->GetScroller();
  scroller->OnScrollBy(0, 50, false);
  scroller->Stop();
  // The pan follows the earlier scroll by 10 ms in the same direction, which counts as a quick
  // repeat and gives the 1.3 that the reversal below must clear.
  world.clock.Advance(10);
  scroller->OnPan(0, 10);
  ASSERT_FLOAT_EQ(scroller->power_y(), 1.3f);
  world.clock.Advance(10);
  scroller->OnPan(0, 12);
  EXPECT_FLOAT_EQ(scroller->power_y(), 1.3f);  // same direction
  world.clock.Advance(10);
  scroller->OnPan(0, -40);
  EXPECT_FLOAT_EQ(scroller->power_y(), 1);
}

TEST_F(ScrollerTest, ReleaseCoastsOnlyAfterARecentPan) {
  // Three pans of 10 units, 10 ms apart, average 1 unit per ms. Released 10 ms later the content
  // coasts on from 30; held for 50 ms it must stay there.
  for (int held_ms : {10, 50}) {
    content->ScrollTo(0, 0);
    Scroller* scroller = content->GetScroller();
    scroller->Stop();
    for (int i = 0; i < 3; ++i) {
      world.clock.Advance(10);
      scroller->OnPan(0, 10);
    }
    ASSERT_EQ(content->scroll_y, 30);
    world.clock.Advance(held_ms);
    scroller->OnPanReleased();
    for (int i = 0; i < 100 && Pending(); ++i) Step();
    if (held_ms < 50)
      EXPECT_GT(content->scroll_y, 100) << held_ms;
    else
      EXPECT_EQ(content->scroll_y, 30) << held_ms;
    EXPECT_FALSE(scroller->IsStarted());
  }
}

TEST_F(ScrollerTest, ContentMovedElsewhereStopsTheFlick) {
  Scroller* scroller = content->GetScroller();
  scroller->Start();
  scroller->Scroll(0, 1.0f);
  Step();
  ASSERT_EQ(content->scroll_y, 15);
  // The next step finds 500 where the last one left 15, and must end the flick rather than write
  // its own position over it.
  content->ScrollTo(0, 500);  // a scroll bar drag
  Step();
  EXPECT_EQ(content->scroll_y, 500);
  EXPECT_FALSE(scroller->IsStarted());
  EXPECT_FALSE(Pending());
}

TEST_F(ScrollerTest, SmoothScrollsAccumulate) {
  content->ScrollBySmooth(0, 100);
  // Called before a single step has run, so the whole first distance is still to go and must be
  // added to the second: 200 in all. The tolerance of 2 absorbs rounding.
  content->ScrollBySmooth(0, 100);
  for (int i = 0; i < 200 && Pending(); ++i) Step();
  EXPECT_NEAR(content->scroll_y, 200, 2);
  content->ScrollToSmooth(0, 50);
  for (int i = 0; i < 200 && Pending(); ++i) Step();
  EXPECT_NEAR(content->scroll_y, 50, 2);
}

}  // namespace
}  // namespace vlq
