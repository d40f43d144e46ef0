/*
 * Tests LayoutBox inside a live widget tree: which children take room, how its node keys are read,
 * how overflow scrolls, and when children are painted. Most tests hang a box under the world's
 * root, give it a rectangle and compare positions worked out by hand from the children's fixed
 * sizes. Where a change only takes effect in a later layout pass, the test runs a frame before
 * looking.
 */
#include "vlq/elements/layout_box.h"

#include <gtest/gtest.h>

#include "vlq/event.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

using testing::TestElement;

// A child answering a fixed preferred size.
class Sized : public Element {
 public:
  Sized(int w, int h) : w_(w), h_(h) {}
  // The minimum equals the preferred size, so the box cannot squeeze the child and missing room
  // has to show up as overflow.
  PreferredSize ComputePreferredSize(const SizeConstraints&) override {
    PreferredSize size;
    size.pref_w = size.min_w = w_;
    size.pref_h = size.min_h = h_;
    return size;
  }

 private:
  int w_, h_;
};

class LayoutBoxTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // Outlives the tree that writes to it.
  testing::WidgetWorld world;
};

TEST_F(LayoutBoxTest, GoneChildTakesNoRoomInvisibleOneDoes) {
  auto* box = new LayoutBox;
  world.root.AddChild(box);
  box->SetSpacing(5);
  box->SetLayoutDistributionPosition(LayoutDistributionPosition::LeftTop);
  Element* children[3];
  for (Element*& child : children) box->AddChild(child = new Sized(30, 10));
  box->SetRect(Rect(0, 0, 200, 20));
  // An invisible child still counts, so the third starts at 30+5+30+5=70. Once it is gone, its
  // width and one gap drop out: the third starts at 30+5=35 and the box prefers 30+5+30=65.
  children[1]->SetVisibility(Visibility::Invisible);
  world.Frame();
  EXPECT_EQ(children[2]->GetRect().x, 70);
  children[1]->SetVisibility(Visibility::Gone);
  world.Frame();
  EXPECT_EQ(children[2]->GetRect().x, 35);
  PreferredSize size = box->GetPreferredSize();
  EXPECT_EQ(size.pref_w, 65);
}

TEST_F(LayoutBoxTest, ReadsNodeKeys) {
  struct Case {
    const char* layout;
    LayoutSize size;
    LayoutPosition position;
    LayoutDistribution distribution;
    LayoutDistributionPosition distribution_position;
    int spacing;
  };
  using S = LayoutSize;
  using P = LayoutPosition;
  using D = LayoutDistribution;
  using DP = LayoutDistributionPosition;
  // A value that cannot be matched need not give the same result as a missing key. The size
  // "bogus" yields Preferred although the default is Gravity, and the position "bottom-top" yields
  // LeftTop although the default is Center. For the two distribution keys the fallback and the
  // default coincide.
  const Case cases[] = {
      {"LayoutBox", S::Gravity, P::Center, D::Preferred, DP::Center, kLayoutUnset},
      {"LayoutBox: size: available, spacing: 7px", S::Available, P::Center, D::Preferred, DP::Center, 7},
      {"LayoutBox: size: bogus, position: bottom-top", S::Preferred, P::LeftTop, D::Preferred, DP::Center,
       kLayoutUnset},
      {"LayoutBox: position: right gravity", S::Gravity, P::RightBottom, D::Preferred, DP::Center, kLayoutUnset},
      {"LayoutBox: position: gravity", S::Gravity, P::Gravity, D::Preferred, DP::Center, kLayoutUnset},
      {"LayoutBox: distribution: gravity, distribution-position: bottom", S::Gravity, P::Center, D::Gravity,
       DP::RightBottom, kLayoutUnset},
      {"LayoutBox: distribution: nope, distribution-position: gravity", S::Gravity, P::Center, D::Preferred,
       DP::Center, kLayoutUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    auto* box = util::SafeCast<LayoutBox>(world.Inflate(c.layout));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLayoutSize(), c.size);
    EXPECT_EQ(box->GetLayoutPosition(), c.position);
    EXPECT_EQ(box->GetLayoutDistribution(), c.distribution);
    EXPECT_EQ(box->GetLayoutDistributionPosition(), c.distribution_position);
    EXPECT_EQ(box->GetSpacing(), c.spacing);
    EXPECT_EQ(box->GetGravity(), Gravity::All);
  }
}

TEST_F(LayoutBoxTest, OverflowScrollsByWheelAndClampsOnRelayout) {
  auto* box = new LayoutBox;
  world.root.AddChild(box);
  box->SetSpacing(0);
  for (int i = 0; i < 4; ++i) box->AddChild(new Sized(50, 10));
  box->SetRect(Rect(0, 0, 120, 20));
  world.Frame();
  // Four children of 50 need 200 in a width of 120, which leaves 80 to scroll; one wheel step
  // covers 40 of that.
  EXPECT_EQ(box->GetOverflow(), 80);
  Event wheel(EventType::Wheel);
  wheel.delta_y = 1;
  EXPECT_TRUE(box->OnEvent(wheel));
  EXPECT_EQ(box->GetOverflowScroll(), 40);
  box->SetOverflowScroll(500);
  EXPECT_EQ(box->GetOverflowScroll(), 80);
  EXPECT_FALSE(box->OnEvent(wheel)) << "no movement: not handled";
  int x = 0, y = 0;
  box->GetChildOffset(x, y);
  EXPECT_EQ(x, -80);
  // No frame runs before the check, so the clamp has to hold as soon as the rectangle is set. The
  // overflow is now 200-190=10, and the old scroll of 80 comes down to it.
  box->SetRect(Rect(0, 0, 190, 20));
  EXPECT_EQ(box->GetOverflowScroll(), 10);
}

TEST_F(LayoutBoxTest, EmptyBoxPaintsNoChildren) {
  auto* box = new LayoutBox;
  world.root.AddChild(box);
  auto* child = new TestElement(&log, "child");
  LayoutParams ten;
  ten.min_w = ten.pref_w = ten.min_h = ten.pref_h = 10;
  child->SetLayoutParams(ten);
  box->AddChild(child);
  // The child keeps its minimum even in a box of no width.
  for (Rect rect : {Rect(0, 0, 0, 20), Rect(0, 0, 50, 20)}) {
    box->SetRect(rect);
    ASSERT_FALSE(child->GetRect().IsEmpty());
    // Drops anything logged while the rectangle was set, so that only the paint call below is
    // judged.
    log.clear();
    box->OnPaintChildren(PaintParams{});
    EXPECT_EQ(log.empty(), rect.w == 0) << rect.w;
  }
}

}  // namespace
}  // namespace vlq::elements
