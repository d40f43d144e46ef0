/*
 * Checks measuring, gravity, repaint requests and coordinate conversion on small element trees.
 * Most tests run a table of cases and build fresh elements for each, so neither a cached size nor
 * a rect carries over from one case to the next. The fixture's world is built from the skin text
 * before each test body, and SetSkinBg picks an entry of it by name. A failed table check prints
 * the case index, the skin name or the gravity bits.
 */
#include <gtest/gtest.h>

#include "vlq/element.h"
#include "vlq/testing/test_elements.h"

namespace vlq {
namespace {

// The expected numbers below rest on these entries. "padding 4 6" means 4 at the top and bottom
// and 6 at the left and right, so Padded adds 12 to a width and 8 to a height.
constexpr const char* kSkin = R"(elements
	Padded
		padding 4 6
	Sized
		width 30
		height 12
		padding 1 2
		min-width 40
	Preferred
		pref-width 70
		max-height 25
)";

// Answers a fixed size with the given dependency bits and counts the calls.
class MeasuredElement : public testing::TestElement {
 public:
  // Replaces only the computing step, so the cache in GetPreferredSize stays in play and the
  // counter shows its misses.
  PreferredSize ComputePreferredSize(const SizeConstraints& constraints) override {
    ++computes;
    PreferredSize size;
    // The width follows the available height: 100 gives 10 and 150 gives 60.
    size.pref_w = 10 + constraints.available_h % 100;
    size.pref_h = 20;
    size.size_dependency = dependency;
    return size;
  }
  int computes = 0;
  uint32_t dependency = kSizeDependencyNone;
};

class ElementLayoutTest : public ::testing::Test {
 protected:
  testing::ElementTestWorld world{kSkin};
};

// The third request changes both constraints. A size with a dependency is then computed again,
// while one without is reused unless the element was marked dirty in between. The cache does not
// look at which axis the dependency names.
TEST_F(ElementLayoutTest, PreferredSizeCache) {
  struct Case {
    uint32_t dependency;
    bool mark_dirty;
    int expected_computes;
  } cases[] = {
      {kSizeDependencyNone, false, 1},  // no dependency: any constraints hit the cache
      {kSizeDependencyWidthOnHeight, false, 2},
      {kSizeDependencyHeightOnWidth, false, 2},
      {kSizeDependencyNone, true, 2},
  };
  for (const Case& c : cases) {
    MeasuredElement e;
    e.dependency = c.dependency;
    e.GetPreferredSize({100, 100});
    e.GetPreferredSize({100, 100});  // same constraints: always cached
    if (c.mark_dirty) e.MarkLayoutDirty(InvalidationMode::Target);
    e.GetPreferredSize({200, 150});
    EXPECT_EQ(e.computes, c.expected_computes) << int(&c - cases);
  }
}

// Each row is applied to both axes. An unbounded size takes the max of 80 and not the min of 5,
// and stays unbounded when no limit is set.
TEST_F(ElementLayoutTest, ConstrainSizeConstraints) {
  struct Case {
    int available, min, max, expected;
  } cases[] = {
      {kUnboundedSize, kLayoutUnset, kLayoutUnset, kUnboundedSize},
      {kUnboundedSize, 5, 80, 80},
      {10, 50, kLayoutUnset, 50},
      {30, 50, 20, 20},  // max wins over min
      {100, kLayoutUnset, 20, 20},
      {0, kLayoutUnset, kLayoutUnset, 0},
  };
  for (const Case& c : cases) {
    LayoutParams lp;
    lp.min_w = lp.min_h = c.min;
    lp.max_w = lp.max_h = c.max;
    SizeConstraints out = LayoutParams::ConstrainSizeConstraints({c.available, c.available}, lp);
    EXPECT_EQ(out.available_w, c.expected) << int(&c - cases);
    EXPECT_EQ(out.available_h, c.expected) << int(&c - cases);
  }
}

// The min of 50 is above the max of 20, so the reported max is raised to 50. The preferred height
// of 7 first replaces the measured 20 and is then raised to the min of 9.
TEST_F(ElementLayoutTest, LayoutParamsOverrideAndRaise) {
  MeasuredElement e;
  LayoutParams lp;
  lp.min_w = 50;
  lp.max_w = 20;
  lp.pref_h = 7;
  lp.min_h = 9;
  e.SetLayoutParams(lp);
  PreferredSize size = e.GetPreferredSize({30, kUnboundedSize});
  EXPECT_EQ(size.min_w, 50);
  EXPECT_EQ(size.max_w, 50);
  EXPECT_EQ(size.pref_w, 50);  // raised to min
  EXPECT_EQ(size.pref_h, 9);
  EXPECT_EQ(size.min_h, 9);
}

// The expected values run min, max, preferred, each as width and height, then the dependency bits.
// Sized without a child takes its intrinsic width of 30, raised to 40 by min-width; with a child
// it prefers 45 + 4 = 49 by 20 + 2 = 22. Its min height is 2 only with the child, because the
// intrinsic case adds no padding.
TEST_F(ElementLayoutTest, SkinSizes) {
  struct Case {
    const char* skin;
    int children;
    PreferredSize expected;
  } cases[] = {
      // Intrinsic size without content; min from the skin.
      {"Sized", 0, {40, 0, 10004, 10002, 40, 12, 0}},
      // Content grows by the padding.
      {"Sized", 1, {40, 2, 10004, 10002, 49, 22, 0}},
      {"Padded", 1, {12, 8, 10012, 10008, 57, 28, 0}},
      {"Preferred", 0, {0, 0, 10000, 25, 70, 0, 0}},
  };
  for (const Case& c : cases) {
    testing::TestElement parent;
    parent.SetSkinBg(NameId(c.skin));
    for (int i = 0; i < c.children; ++i) {
      auto* child = new testing::TestElement;
      LayoutParams lp;
      lp.pref_w = 45;
      lp.pref_h = 20;
      child->SetLayoutParams(lp);
      parent.AddChild(child);
    }
    EXPECT_EQ(parent.GetPreferredSize(), c.expected) << c.skin << " " << c.children;
  }
}

// The parent grows by 50 and 30. A child bound to the right moves from x 10 to 60, and one bound
// to both sides widens from 20 to 70.
TEST_F(ElementLayoutTest, GravityOnResize) {
  struct Case {
    Gravity gravity;
    Rect expected;
  } cases[] = {
      {Gravity::Left | Gravity::Top, {10, 10, 20, 20}},
      {Gravity::Right | Gravity::Top, {60, 10, 20, 20}},
      {Gravity::Left | Gravity::Right | Gravity::Top, {10, 10, 70, 20}},
      {Gravity::Left | Gravity::Bottom, {10, 40, 20, 20}},
      {Gravity::All, {10, 10, 70, 50}},
  };
  for (const Case& c : cases) {
    testing::TestElement parent;
    parent.SetRect({0, 0, 100, 100});
    auto* child = new testing::TestElement;
    parent.AddChild(child);
    child->SetGravity(c.gravity);
    // Set after the parent's first size, so only the second resize moves the child.
    child->SetRect({10, 10, 20, 20});
    parent.SetRect({0, 0, 150, 130});
    EXPECT_EQ(child->GetRect(), c.expected) << uint32_t(c.gravity);
  }
}

// Padding leaves an inner rect of 88 by 92 at (6, 4). Right and bottom gravity therefore give x =
// 6 + 88 - 45 = 49 and y = 4 + 92 - 20 = 76; a filled axis ignores the preferred size.
TEST_F(ElementLayoutTest, PlaceInflatedChildByGravityInsidePadding) {
  struct Case {
    Gravity gravity;
    Rect expected;
  } cases[] = {
      {Gravity::Left | Gravity::Top, {6, 4, 45, 20}},
      {Gravity::Right | Gravity::Bottom, {49, 76, 45, 20}},
      {Gravity::All, {6, 4, 88, 92}},
      {Gravity::Left | Gravity::Right | Gravity::Bottom, {6, 76, 88, 20}},
  };
  for (const Case& c : cases) {
    testing::TestElement parent;
    parent.SetSkinBg(NameId("Padded"));
    parent.SetRect({0, 0, 100, 100});
    auto* child = new testing::TestElement;
    LayoutParams lp;
    lp.pref_w = 45;
    lp.pref_h = 20;
    child->SetLayoutParams(lp);
    child->SetGravity(c.gravity);
    parent.AddChild(child);
    parent.PlaceInflatedChild(child);
    EXPECT_EQ(child->GetRect(), c.expected) << uint32_t(c.gravity);
  }
}

// Counts the repaint requests that reach it.
class InvalidationCounter : public testing::TestElement {
 public:
  void OnInvalidated() override { ++count; }
  int count = 0;
};

// Zero opacity hides an element just as Invisible does, yet a hidden element with an empty rect
// still reports to the root.
TEST_F(ElementLayoutTest, InvalidateSkipsHiddenElementsWithArea) {
  struct Case {
    Rect rect;
    Visibility visibility;
    float opacity;
    bool reaches_root;
  } cases[] = {
      {{0, 0, 10, 10}, Visibility::Visible, 1, true},
      {{0, 0, 10, 10}, Visibility::Invisible, 1, false},
      {{0, 0, 0, 0}, Visibility::Invisible, 1, true},
      {{0, 0, 10, 10}, Visibility::Visible, 0, false},
  };
  for (const Case& c : cases) {
    InvalidationCounter root;
    auto* child = new testing::TestElement;
    root.AddChild(child);
    child->SetRect(c.rect);
    child->SetVisibility(c.visibility);
    child->SetOpacity(c.opacity);
    // Drops what the setup calls above may have counted, so only the Invalidate below matters.
    root.count = 0;
    child->Invalidate();
    EXPECT_EQ(root.count > 0, c.reaches_root) << int(&c - cases);
  }
  InvalidationCounter e;
  e.SetRect({1, 2, 3, 4});
  e.count = 0;
  // SetRect returns early on an equal rect, before it would invalidate.
  e.SetRect({1, 2, 3, 4});
  EXPECT_EQ(e.count, 0);
}

// The leaf's y is 40 in the scrolled content, less the scroll of 30, plus the scrollable's 20,
// which makes 30; x is 5 + 10. The way back must end at the leaf's own origin.
TEST_F(ElementLayoutTest, RootAndLocalCoordinates) {
  testing::TestElement root;
  auto* scroll = new testing::TestScrollable;
  auto* leaf = new testing::TestElement;
  root.AddChild(scroll);
  scroll->AddChild(leaf);
  scroll->SetRect({10, 20, 100, 100});
  scroll->max_y = 50;
  scroll->ScrollTo(0, 30);
  leaf->SetRect({5, 40, 10, 10});
  int x = 0, y = 0;
  leaf->LocalToRoot(x, y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 30);
  leaf->RootToLocal(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
}  // namespace vlq
