/*
 * Checks the tab, split, toggle and group containers by inflating short layout texts, laying them
 * out and reading back values, rectangles and visibility. Frame runs the pending updates and
 * layout, so tests call it before they read changed geometry. Input comes either as pointer events
 * fed to the root, which must hit the element, or as events dispatched straight to it, which need
 * no position. Most split tests share their numbers: a container 300 long with a divider of 10
 * leaves 290 for the two panes.
 */
#include <gtest/gtest.h>

#include <climits>

#include "vlq/elements/button.h"
#include "vlq/elements/split_container.h"
#include "vlq/elements/tab_container.h"
#include "vlq/elements/toggle_container.h"
#include "vlq/event.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

// A split container's skin with 10 pixels of padding on every side.
constexpr const char* kPaddedSkin = "elements\n\tPadded\n\t\tpadding 10\n";

class ContainersTest : public ::testing::Test {
 protected:
  testing::WidgetWorld world{kPaddedSkin};
};

TEST_F(ContainersTest, TabsPairWithPagesThatExistInBoth) {
  // Three pages but only two tabs, so p2 has no partner.
  auto* tabs = util::SafeCast<TabContainer>(world.Inflate(
      "TabContainer\n"
      "\ttabs\n\t\tButton: text: A\n\t\tButton: text: B\n"
      "\tElement: id: p0\n\tElement: id: p1\n\tElement: id: p2\n"));
  ASSERT_NE(tabs, nullptr);
  tabs->SetRect(Rect(0, 0, 400, 300));
  Element* pages = tabs->GetContentContainer();
  Element* p2 = pages->GetLastChild();
  p2->SetVisibility(Visibility::Invisible);
  EXPECT_EQ(pages->GetFirstChild()->GetNextSibling()->GetVisibility(), Visibility::Visible)
      << "every page shows until the first update";
  world.Frame();
  Element* tab_a = tabs->tab_bar().GetFirstChild();
  Element* tab_b = tab_a->GetNextSibling();
  EXPECT_EQ(tab_a->GetId(), NameId("tab"));
  EXPECT_EQ(tab_a->GetSkinBg(), NameId("TabContainer.tab"));
  EXPECT_EQ(pages->GetFirstChild()->GetVisibility(), Visibility::Visible);
  EXPECT_EQ(pages->GetFirstChild()->GetNextSibling()->GetVisibility(), Visibility::Invisible);
  EXPECT_EQ(p2->GetVisibility(), Visibility::Invisible) << "a page without a tab is left alone";
  EXPECT_EQ(tab_a->GetValue(), 1);

  // Selected on the press already.
  int x = 1, y = 1;
  // Turns the point 1,1 inside tab B into root coordinates, which FeedPointerDown takes.
  tab_b->LocalToRoot(x, y);
  world.root.FeedPointerDown(x, y, 1, 0);
  EXPECT_EQ(tabs->GetValue(), 1);
  EXPECT_EQ(tab_b->GetValue(), 1);
  EXPECT_EQ(tab_a->GetValue(), 0);
  world.root.FeedPointerUp(x, y, 0);
  EXPECT_EQ(tabs->GetValue(), 1);
  EXPECT_EQ(pages->GetFirstChild()->GetVisibility(), Visibility::Invisible);
}

TEST_F(ContainersTest, TabAlignmentTurnsTheBar) {
  auto* tabs = util::SafeCast<TabContainer>(world.Inflate("TabContainer: align: left"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetAlignment(), Align::Left);
  // With tabs on the left the container runs along x, bar beside pages, while the tabs themselves
  // stack along y.
  EXPECT_EQ(tabs->GetAxis(), Axis::X);
  EXPECT_EQ(tabs->tab_bar().GetAxis(), Axis::Y);
  EXPECT_EQ(tabs->tab_bar().GetSkinBg(), NameId("TabContainer.tablayout_y"));
  EXPECT_TRUE(tabs->root_layout().GetLayoutOrderReverse());
  EXPECT_STREQ(GetFormHooks().tab_alignment_name(tabs), "left");
  tabs->SetAlignment(Align::Bottom);
  EXPECT_FALSE(tabs->root_layout().GetLayoutOrderReverse());
  EXPECT_EQ(tabs->tab_bar().GetLayoutPosition(), LayoutPosition::LeftTop);
}

class SplitTest : public ContainersTest {
 protected:
  // Side by side, 300 x 100, value 100.
  SplitContainer* Make(const char* fixed) {
    std::string text = std::string("SplitContainer: axis: y, fixed: ") + fixed + ", value: 100";
    auto* split = util::SafeCast<SplitContainer>(world.Inflate(text.c_str()));
    split->SetRect(Rect(0, 0, 300, 100));
    world.Frame();
    return split;
  }
  void Drag(SplitContainer* split, int dx) {
    const Rect d = split->divider().GetRect();
    // Presses 5 pixels into the 10 pixel divider, away from its edges. The divider's rectangle can
    // serve as root coordinates because the container sits at 0,0.
    world.root.FeedPointerDown(d.x + 5, 50, 1, 0);
    world.root.FeedPointerMove(d.x + 5 + dx, 50, 0);
    world.root.FeedPointerUp(d.x + 5 + dx, 50, 0);
    world.Frame();
  }
};

TEST_F(SplitTest, DragMovesTheDividerWithThePointerInBothModes) {
  struct Case {
    const char* fixed;
    int divider_before;
    int value_after;
  };
  // With first fixed the divider sits at the value, 100, and a 30 pixel drag makes it 130. With
  // second fixed it sits at 300 - 10 - 100 = 190; moving it to 220 leaves 300 - 10 - 220 = 70 for
  // the second pane.
  const Case cases[] = {{"first", 100, 130}, {"second", 190, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixed);
    SplitContainer* split = Make(c.fixed);
    EXPECT_EQ(split->divider().GetRect().x, c.divider_before);
    Drag(split, 30);
    EXPECT_EQ(split->divider().GetRect().x, c.divider_before + 30) << "no jump";
    EXPECT_EQ(split->GetValue(), c.value_after);
    EXPECT_EQ(split->first_pane().GetRect().w + 10 + split->second_pane().GetRect().w, 300);
  }
}

TEST_F(SplitTest, DoubleClickAndKeysAndLimits) {
  SplitContainer* split = Make("first");
  const Rect d = split->divider().GetRect();
  world.root.FeedPointerDown(d.x + 5, 50, 2, 0);
  world.root.FeedPointerUp(d.x + 5, 50, 0);
  EXPECT_EQ(split->GetValue(), 0) << "from elsewhere to the minimum";
  Event down(EventType::PointerDown);
  down.count = 2;
  // Sent straight to the divider, so no layout pass is needed to find where it has moved.
  Element::DispatchEvent(&split->divider(), down);
  EXPECT_EQ(split->GetValue(), 290) << "from the minimum to the largest value";
  Event key(EventType::KeyDown);
  key.special_key = SpecialKey::Left;
  // Shift makes the step 40, from 290 to 250; without it the step is 10, from 250 to 240.
  key.modifierkeys = kModifierShift;
  Element::DispatchEvent(&split->divider(), key);
  EXPECT_EQ(split->GetValue(), 250);
  key.modifierkeys = kModifierNone;
  Element::DispatchEvent(&split->divider(), key);
  EXPECT_EQ(split->GetValue(), 240);
  split->SetValue(1000);
  EXPECT_EQ(split->GetValue(), 290);
  split->SetLimits(50, kLayoutUnset);
  split->SetValue(20);
  EXPECT_EQ(split->GetValue(), 50);
  auto* swapped = util::SafeCast<SplitContainer>(world.Inflate("SplitContainer: min: 80, max: 60"));
  // With the limits given in reverse, 80 and 60, the smaller one is reported as the minimum.
  EXPECT_EQ(swapped->GetMin(), 60);
}

TEST_F(SplitTest, PaddingShrinksTheLengthTheValueIsClampedTo) {
  auto* split = util::SafeCast<SplitContainer>(world.Inflate("SplitContainer: axis: y, skin: Padded"));
  split->SetRect(Rect(0, 0, 300, 100));
  split->SetValue(1000);
  // 300 less 10 of padding on both sides and 10 for the divider leaves 270.
  EXPECT_EQ(split->GetValue(), 270);
  world.Frame();
  EXPECT_EQ(split->second_pane().GetRect().w, 0) << "never negative";
  // Across the split only the padding counts: 100 - 20 = 80.
  EXPECT_EQ(split->first_pane().GetRect().h, 80);
}

TEST_F(SplitTest, LimitsAtTheEndsOfTheIntRangeSaturate) {
  struct Case {
    const char* text;
    int value;
  };
  // The first two have a minimum far beyond the 290 that fit, and the minimum wins over the
  // length. The third has a wide range, so its 100 stands.
  const Case cases[] = {
      {"SplitContainer: axis: y, fixed: first, min: 2147483647, max: 2147483647, value: 100", INT_MAX},
      {"SplitContainer: axis: y, fixed: second, min: 2147483647, value: 100", INT_MAX},
      {"SplitContainer: axis: y, fixed: second, min: -2147483647, max: 2147483647, value: 100", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* split = util::SafeCast<SplitContainer>(world.Inflate(c.text));
    split->SetRect(Rect(0, 0, 300, 100));
    world.Frame();
    EXPECT_EQ(split->GetValue(), c.value);
    // Widths must stay at or above zero and the second pane must not start left of the divider,
    // even where plain sums would pass the int range.
    auto check_panes = [&] {
      const Rect first = split->first_pane().GetRect();
      const Rect second = split->second_pane().GetRect();
      EXPECT_GE(first.w, 0);
      EXPECT_GE(second.w, 0);
      EXPECT_GE(second.x, split->divider().GetRect().x);
    };
    check_panes();
    if (split->GetMin() > 0) {
      // Adding the divider to a minimum of INT_MAX would overflow, so the content size stops at
      // INT_MAX.
      EXPECT_EQ(split->ComputeContentSize(SizeConstraints{}).min_w, INT_MAX);
    }
    // A divider pushed out of the container by the minimum cannot be grabbed.
    const int divider_x = split->divider().GetRect().x;
    for (int dx : {-100000, 100000}) {
      if (divider_x < 0 || divider_x >= 300) break;
      Drag(split, dx);
      check_panes();
    }
    Event key(EventType::KeyDown);
    key.special_key = SpecialKey::Right;
    // Starts the key step from the highest value the container accepts, where one more step could
    // overflow.
    split->SetValue(INT_MAX);
    Element::DispatchEvent(&split->divider(), key);
    world.Frame();
    check_panes();
  }
}

TEST_F(SplitTest, FirstTwoInflatedChildrenFillThePanes) {
  auto* split = util::SafeCast<SplitContainer>(world.Inflate("SplitContainer\n\tButton\n\tLabel\n"));
  EXPECT_EQ(split->first_pane().GetFirstChild()->GetTypeName(), std::string("Button"));
  EXPECT_EQ(split->second_pane().GetFirstChild()->GetTypeName(), std::string("Label"));
}

TEST_F(ContainersTest, ToggleActionsFollowTheValue) {
  struct Case {
    const char* layout;
    int value;
    bool disabled;
    float opacity;
    Visibility visibility;
  };
  // Zero means off and a nonzero value on, as the 3 shows; invert swaps the two. Expanded both
  // hides and disables, opacity leaves the element enabled, and an unknown action changes nothing.
  const Case cases[] = {
      {"ToggleContainer: toggle: enabled", 0, true, 1, Visibility::Visible},
      {"ToggleContainer: toggle: enabled", 1, false, 1, Visibility::Visible},
      {"ToggleContainer: toggle: opacity", 0, false, 0, Visibility::Visible},
      {"ToggleContainer: toggle: expanded", 0, true, 1, Visibility::Gone},
      {"ToggleContainer: toggle: expanded, invert: 1", 0, false, 1, Visibility::Visible},
      {"ToggleContainer: toggle: expanded, invert: 1", 3, true, 1, Visibility::Gone},
      {"ToggleContainer: toggle: nothing", 0, false, 1, Visibility::Visible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.layout << " value " << c.value);
    Element* toggle = world.Inflate(c.layout);
    toggle->SetValue(c.value);
    EXPECT_EQ(toggle->GetState(ElementState::Disabled), c.disabled);
    EXPECT_EQ(toggle->GetOpacity(), c.opacity);
    EXPECT_EQ(toggle->GetVisibility(), c.visibility);
  }
}

TEST_F(ContainersTest, GroupBoxExpandsAndScrollsIntoView) {
  auto* scroller = new testing::TestScrollable;
  scroller->max_y = 1000;
  scroller->SetRect(Rect(0, 0, 400, 300));
  world.root.AddChild(scroller);
  LoadLayout(scroller, "GroupBox: text: More\n\tButton: text: inside\n");
  auto* box = util::SafeCast<GroupBox>(scroller->GetFirstChild());
  ASSERT_NE(box, nullptr);
  // At y 600 the box lies below the 300 pixels the scroller shows.
  box->SetRect(Rect(0, 600, 300, 100));
  EXPECT_EQ(box->GetText(), "More");
  EXPECT_EQ(box->content().GetFirstChild()->GetText(), "inside");
  EXPECT_EQ(box->content().GetVisibility(), Visibility::Gone);
  world.Frame();
  // Collapsed, the box asks for no scrolling even though it is out of view.
  EXPECT_EQ(scroller->scroll_y, 0);
  Event click(EventType::Click);
  Element::DispatchEvent(&box->header(), click);
  EXPECT_EQ(box->GetValue(), 1);
  EXPECT_EQ(box->content().GetVisibility(), Visibility::Visible);
  world.Frame();
  EXPECT_GT(scroller->scroll_y, 0);
  box->SetValue(0);
  // The value also drives the header, and collapsed content is disabled as well as hidden.
  EXPECT_EQ(box->header().GetValue(), 0);
  EXPECT_TRUE(box->content().GetState(ElementState::Disabled));
}

}  // namespace
}  // namespace vlq::elements
