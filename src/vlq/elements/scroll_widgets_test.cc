/*
 * Checks the numbers behind scroll bars, scroll containers and sliders in a small widget world.
 * The bar tests share one set-up in which half a pixel stands for one unit, so expected positions
 * can be worked out by hand. The container tests cover the choice of bars as plain arithmetic,
 * then real layouts, including deep nesting.
 */
#include <gtest/gtest.h>

#include "vlq/elements/scroll_bar.h"
#include "vlq/elements/scroll_container.h"
#include "vlq/elements/slider.h"
#include "vlq/event.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

class ScrollWidgetsTest : public ::testing::Test {
 protected:
  // A horizontal bar 200 long over 0..300 with 100 in view.
  ScrollBar* MakeBar() {
    auto* bar = new ScrollBar;
    world.root.AddChild(bar);
    bar->SetRect(Rect(0, 0, 200, 10));
    bar->SetLimits(0, 300, 100);
    return bar;
  }

  testing::WidgetWorld world;
};

TEST_F(ScrollWidgetsTest, ThumbShowsTheVisiblePart) {
  ScrollBar* bar = MakeBar();
  // 100 visible of 400 in total is a quarter of the 200 pixels.
  EXPECT_EQ(bar->handle().GetRect(), Rect(0, 0, 50, 10));
  EXPECT_DOUBLE_EQ(bar->GetPixelsPerUnit(), 0.5);
  bar->SetValue(100);
  EXPECT_EQ(bar->handle().GetRect().x, 50);
  bar->SetValue(1000);
  EXPECT_EQ(bar->GetValue(), 300);
  bar->SetLimits(0, 10000, 1);
  // The proportional length, 1 / 10001 of 200, rounds down to 0, so the thickness of 10 takes
  // over.
  EXPECT_EQ(bar->handle().GetRect().w, 10) << "never thinner than the bar";
}

TEST_F(ScrollWidgetsTest, PressBesideTheHandlePagesTowardIt) {
  ScrollBar* bar = MakeBar();
  bar->SetValue(100);
  // The handle starts at 50 and the press lies to its right, so the value goes up by the visible
  // 100. The handle is then at 100, and the press at 5 brings the value back.
  world.Click(190, 5);
  EXPECT_EQ(bar->GetValue(), 200);
  world.Click(5, 5);
  EXPECT_EQ(bar->GetValue(), 100);
}

TEST_F(ScrollWidgetsTest, DragKeepsItsGripWhenTheLimitsChange) {
  ScrollBar* bar = MakeBar();
  bar->SetValue(100);
  // The handle spans 50 to 100, so the press grips it 10 pixels in. Moving 20 pixels at 0.5 pixels
  // per unit adds 40 to the value.
  world.root.FeedPointerDown(60, 5, 1, 0);
  ASSERT_EQ(Element::captured_element, &bar->handle());
  world.root.FeedPointerMove(80, 5, 0);
  EXPECT_EQ(bar->GetValue(), 140);
  // The thumb shrinks to 28 and the scale to 172 / 600, which puts value 140 at pixel 40 instead
  // of 70. The stored grip must change from 10 to 40 for the pointer at 80 to mean no movement.
  bar->SetLimits(0, 600, 100);
  ASSERT_NE(bar->handle().GetRect().x, 70) << "the handle moved under the pointer";
  world.root.FeedPointerMove(80, 5, 0);
  EXPECT_EQ(bar->GetValue(), 140) << "a pointer that did not move changes nothing";
  world.root.FeedPointerUp(80, 5, 0);
}

TEST_F(ScrollWidgetsTest, BarVisibilityByMode) {
  using M = ScrollMode;
  struct Case {
    M mode;
    int content_w, content_h;
    bool horizontal, vertical;
    int viewport_w, viewport_h;
  };
  // Own size 100 x 100, bars 10 thick.
  const Case cases[] = {
      {M::XY, 10, 10, true, true, 90, 90},
      {M::Y, 500, 10, false, true, 90, 100},
      {M::YAuto, 500, 150, false, true, 90, 100},
      {M::YAuto, 500, 100, false, false, 100, 100},
      {M::Auto, 105, 100, true, true, 90, 90},  // The horizontal bar makes room for the vertical one.
      {M::Auto, 100, 105, true, true, 90, 90},  // And the other way round.
      {M::Auto, 80, 105, false, true, 90, 100},
      {M::Auto, 50, 50, false, false, 100, 100},
      {M::Off, 500, 500, false, false, 100, 100},
  };
  for (const Case& c : cases) {
    // Names the failing row by mode number and content size.
    SCOPED_TRACE(::testing::Message() << int(c.mode) << ": " << c.content_w << " x " << c.content_h);
    auto v = ScrollContainer::ComputeBarVisibility(c.mode, c.content_w, c.content_h, 100, 100, 10, 10);
    EXPECT_EQ(v.horizontal, c.horizontal);
    EXPECT_EQ(v.vertical, c.vertical);
    EXPECT_EQ(v.viewport_w, c.viewport_w);
    EXPECT_EQ(v.viewport_h, c.viewport_h);
  }
}

TEST_F(ScrollWidgetsTest, ContainerScrollsItsContentAndAdaptsIt) {
  auto* container =
      util::SafeCast<ScrollContainer>(world.Inflate("ScrollContainer: scroll-mode: y-auto\n\tElement\n"));
  ASSERT_NE(container, nullptr);
  Element* content = container->root().GetFirstChild();
  ASSERT_NE(content, nullptr);
  LayoutParams params;
  params.pref_w = 50;
  params.pref_h = 500;
  content->SetLayoutParams(params);
  container->SetRect(Rect(0, 0, 200, 100));
  world.Frame();
  EXPECT_EQ(container->vertical_bar().GetOpacity(), 1.0f);
  // The y-auto mode looks at the height alone.
  EXPECT_EQ(container->horizontal_bar().GetOpacity(), 0.0f);
  // Content of 500 in a viewport of 100 leaves 400 to scroll.
  EXPECT_EQ(container->GetScrollState().max_y, 400);
  container->ScrollTo(0, 150);
  int x = 0, y = 0;
  container->root().GetChildOffset(x, y);
  EXPECT_EQ(y, -150);
  Event key(EventType::KeyDown);
  key.special_key = SpecialKey::Home;
  EXPECT_TRUE(container->OnEvent(key));

  params.pref_h = 20;
  content->SetLayoutParams(params);
  container->SetAdaptContentSize(true);
  world.Frame();
  // The preferred 50 x 20 grows both ways. Content of 20 needs no bar, so the viewport is the full
  // 200 x 100.
  EXPECT_EQ(content->GetRect(), Rect(0, 0, 200, 100)) << "stretched to the viewport";
  EXPECT_EQ(container->GetScrollState().max_y, 0);
}

// Containers nested in containers place each level once: the innermost
// content, kept at its preferred size, is resized once when first placed,
// not twice more for every level above it (time that doubled with depth).
TEST_F(ScrollWidgetsTest, NestedContainersResizeTheirContentOnce) {
  struct CountingElement : Element {
    void OnResized(int old_w, int old_h) override {
      ++resizes;
      Element::OnResized(old_w, old_h);
    }
    int resizes = 0;
  };
  constexpr int kLevels = 12;
  std::string layout;
  // One more tab per level makes each container the child of the one before.
  for (int level = 0; level < kLevels; ++level) layout += std::string(size_t(level), '\t') + "ScrollContainer\n";
  auto* outer = util::SafeCast<ScrollContainer>(world.Inflate(layout.c_str()));
  ASSERT_NE(outer, nullptr);
  ScrollContainer* inner = outer;
  for (int level = 1; level < kLevels; ++level) {
    inner = util::SafeCast<ScrollContainer>(inner->root().GetFirstChild());
    ASSERT_NE(inner, nullptr) << level;
  }
  auto* content = new CountingElement;
  // With this gravity the content would follow each resize of its viewport if the viewport applied
  // it, and the count would show that.
  content->SetGravity(Gravity::All);
  inner->root().AddChild(content);
  LayoutParams params;
  params.pref_w = params.pref_h = 300;
  content->SetLayoutParams(params);
  // The outer width goes 200, 210, 220. The default mode without content adapting keeps the
  // content at its preferred 300 x 300, so the later steps must not resize it.
  for (int step = 0; step < 3; ++step) {
    outer->SetRect(Rect(0, 0, 200 + 10 * step, 150));
    world.Frame();
  }
  EXPECT_EQ(content->GetRect(), Rect(0, 0, 300, 300));
  EXPECT_EQ(content->resizes, 1);
}

TEST_F(ScrollWidgetsTest, VerticalSliderGrowsUpward) {
  auto* slider = util::SafeCast<Slider>(world.Inflate("Slider: axis: y, min: 0, max: 100"));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetGravity(), Gravity::Top | Gravity::Bottom);
  slider->SetRect(Rect(0, 0, 20, 200));
  slider->SetValue(25);
  // A quarter of the way up a track of 200 leaves 150 above.
  EXPECT_EQ(slider->handle().GetRect().y, 150);
  Event key(EventType::KeyDown);
  key.special_key = SpecialKey::Up;
  EXPECT_TRUE(slider->OnEvent(key));
  // One key press adds a single unit.
  EXPECT_DOUBLE_EQ(slider->GetDoubleValue(), 26);
  auto* swapped = util::SafeCast<Slider>(world.Inflate("Slider: min: 5, max: 2"));
  // Limits given in the wrong order still yield the smaller number as the minimum.
  EXPECT_DOUBLE_EQ(swapped->GetMinValue(), 2);
}

}  // namespace
}  // namespace vlq::elements
