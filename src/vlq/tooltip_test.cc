#include "vlq/tooltip_manager.h"

#include <gtest/gtest.h>

#include "vlq/element_hooks.h"
#include "vlq/event.h"
#include "vlq/testing/widget_world.h"
#include "vlq/tooltip_form.h"

namespace vlq {
namespace {

// An element with a tooltip and a child without one whose origin lies more
// than the hide distance inside it.
class TooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tipped = new Element;
    tipped->SetRect(Rect(50, 50, 200, 100));
    tipped->SetTooltip("Hello");
    world.root.AddChild(tipped);
    inner = new Element;
    inner->SetRect(Rect(60, 10, 100, 50));
    tipped->AddChild(inner);
    away = new Element;
    away->SetRect(Rect(300, 200, 50, 50));
    world.root.AddChild(away);
  }
  void Move(int x, int y) { world.root.FeedPointerMove(x, y, 0); }
  // Rests the pointer on the inner child until the tooltip shows.
  TooltipForm* Show() {
    Move(130, 80);
    world.AdvanceMs(TooltipManager::kShowDelayMs);
    return manager.GetTooltip();
  }
  bool HidePending() { return manager.GetMessageById(NameId("TooltipManager.hide")) != nullptr; }

  // Forms install process-wide hooks; later tests may use stand-in forms.
  struct KeepFormHooks {
    FormHooks saved = GetFormHooks();
    ~KeepFormHooks() { GetFormHooks() = saved; }
  } keep_form_hooks;
  testing::WidgetWorld world;
  TooltipManager manager;
  Element* tipped = nullptr;
  Element* inner = nullptr;
  Element* away = nullptr;
};

TEST_F(TooltipTest, ShowsAfterTheDelayAndHidesAfterTheDuration) {
  Move(130, 80);
  world.AdvanceMs(TooltipManager::kShowDelayMs - 1);
  EXPECT_EQ(manager.GetTooltip(), nullptr);
  world.AdvanceMs(1);
  TooltipForm* form = manager.GetTooltip();
  ASSERT_NE(form, nullptr);
  // The hovered child has no tooltip of its own: its ancestor's is shown.
  EXPECT_EQ(form->GetTarget(), tipped);
  EXPECT_EQ(form->GetParent(), &world.root);
  EXPECT_EQ(form->content().GetText(), "Hello");
  EXPECT_EQ(form->show_x(), 130);
  EXPECT_EQ(form->show_y(), 80 + TooltipManager::kPointOffsetY);
  world.AdvanceMs(TooltipManager::kShowDurationMs - 1);
  EXPECT_EQ(manager.GetTooltip(), form);
  world.AdvanceMs(1);
  EXPECT_EQ(manager.GetTooltip(), nullptr);
  EXPECT_EQ(world.root.GetLastChild(), away);
}

TEST_F(TooltipTest, MovingFartherThanTheHideDistanceCloses) {
  struct Case {
    int dx, dy;
    bool stays;
  };
  // From (130, 80) over the inner child; (130, 121) is on the tipped element
  // itself, so the hovered element changes but not the tipped one.
  const Case cases[] = {{40, 0, true}, {41, 0, false}, {-40, 0, true}, {-41, 0, false}, {0, 40, true}, {0, 41, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
    TooltipForm* form = Show();
    ASSERT_NE(form, nullptr);
    Move(130 + c.dx, 80 + c.dy);
    EXPECT_EQ(manager.GetTooltip() != nullptr, c.stays);
    if (!c.stays) {
      EXPECT_FALSE(HidePending());
    }
    Move(320, 220);  // Off every tipped element: closed, ready for the next case.
    EXPECT_EQ(manager.GetTooltip(), nullptr);
  }
}

TEST_F(TooltipTest, APressCancelsAPendingTooltip) {
  Move(130, 80);
  world.AdvanceMs(300);
  world.Click(130, 80);
  world.AdvanceMs(TooltipManager::kShowDelayMs);
  EXPECT_EQ(manager.GetTooltip(), nullptr);
  EXPECT_EQ(manager.GetMessageById(NameId("TooltipManager.show")), nullptr);
}

TEST_F(TooltipTest, TheTargetDyingWhileShownLeavesNothingBehind) {
  ASSERT_NE(Show(), nullptr);
  delete tipped;
  // The form closed itself; the manager must not touch it again.
  EXPECT_EQ(manager.GetTooltip(), nullptr);
  EXPECT_FALSE(HidePending());
  EXPECT_EQ(world.root.GetFirstChild(), away);
  EXPECT_EQ(away->GetNextSibling(), nullptr);
  Move(320, 220);
  world.Click(320, 220);
  world.AdvanceMs(TooltipManager::kShowDurationMs);
  EXPECT_EQ(manager.GetTooltip(), nullptr);
}

TEST_F(TooltipTest, OpensLeftOfOrAboveThePointerNearTheEdges) {
  TooltipForm* form = Show();
  ASSERT_NE(form, nullptr);
  const Rect at = form->GetAlignedRect(0, 0);
  ASSERT_GT(at.w, 0);
  ASSERT_GT(at.h, 0);
  struct Case {
    int x, y, want_x, want_y;
  };
  const Case cases[] = {
      {10, 10, 10, 10},
      {400 - at.w, 300 - at.h, 400 - at.w, 300 - at.h},
      {401 - at.w, 10, 401 - 2 * at.w, 10},
      {10, 301 - at.h, 10, 301 - 2 * at.h - TooltipManager::kPointOffsetY},
  };
  for (const Case& c : cases) {
    Rect r = form->GetAlignedRect(c.x, c.y);
    EXPECT_EQ(r.x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(r.y, c.want_y) << c.x << "," << c.y;
    EXPECT_EQ(r.w, at.w);
  }
}

}  // namespace
}  // namespace vlq
