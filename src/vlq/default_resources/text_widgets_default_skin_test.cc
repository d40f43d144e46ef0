/*
 * Runs the spin box, tooltips and designer against the embedded default skin, with a fake clock
 * and a recording renderer in place of real time and a screen. Tests add elements to root, feed it
 * events and advance the clock by hand, then inspect the resulting elements and the painted
 * output. SetUp and TearDown start and stop the toolkit's global state around each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "vlq/animation.h"
#include "vlq/default_resources/default_resources_fixture.h"
#include "vlq/element_factory.h"
#include "vlq/element_hooks.h"
#include "vlq/elements/designer_form.h"
#include "vlq/elements/spin_box.h"
#include "vlq/message_handler.h"
#include "vlq/skin.h"
#include "vlq/testing/fake_clock.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/testing/test_elements.h"
#include "vlq/tooltip_form.h"
#include "vlq/tooltip_manager.h"

namespace vlq {
namespace {

// The spin box, tooltips and the designer started like the host starts the
// toolkit, over the embedded default resources.
class TextWidgetsDefaultSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::StartOverDefaultResources(&renderer));
    root.SetRect(Rect(0, 0, 1200, 800));
  }
  // Elements go first, while the resources they were started over still exist. The loop relies on
  // a deleted child leaving root, or it would meet the same pointer again.
  void TearDown() override {
    while (Element* child = root.GetFirstChild()) delete child;
    testing::StopOverDefaultResources();
    GetFormHooks() = saved_hooks;
  }
  ::testing::AssertionResult PaintsInsideItsClip() { return testing::PaintsInsideItsClip(root, renderer); }

  // Updates once at the current time and again 1000 ms later, so a fade that has just begun is
  // seen at its start and then past its end.
  void FinishAnimations() {
    Animation::UpdateAll();
    clock.Advance(1000);
    Animation::UpdateAll();
  }
  // Rests the pointer on an element in the lower-right corner until its
  // tooltip shows, faded in.
  TooltipForm* ShowTipInTheCorner() {
    // The target covers 1100..1200 by 700..800, and the pointer rests at (1190, 790), ten pixels
    // from both edges of root. The tip waits on a delayed message, so the clock has to reach the
    // delay before due messages are dispatched. Root owns the target; the result may be null and
    // callers check it.
    tipped = new Element;
    tipped->SetRect(Rect(1100, 700, 100, 100));
    tipped->SetTooltip("A tip near the corner");
    root.AddChild(tipped);
    root.FeedPointerMove(1190, 790, 0);
    clock.Advance(TooltipManager::kShowDelayMs);
    MessageHandler::DispatchDueMessages();
    FinishAnimations();
    return GetTooltipManager()->GetTooltip();
  }

  // Copied when the fixture is constructed, before SetUp can change the hooks; TearDown writes the
  // copy back.
  FormHooks saved_hooks = GetFormHooks();
  Element* tipped = nullptr;
  testing::FakeClock clock;
  testing::RecordingRenderer renderer;
  Element root;
};

TEST_F(TextWidgetsDefaultSkinTest, SpinBoxIsLimitedTo110PixelsWide) {
  LoadLayout(&root, "SpinBox: min: 3, max: 9\n");
  auto* spin = util::SafeCast<elements::SpinBox>(root.GetFirstChild());
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->GetValue(), 3);
  // The preferred width is checked first, then the box is painted at exactly that limit.
  EXPECT_LE(spin->GetPreferredSize().pref_w, 110);
  spin->SetRect(Rect(10, 10, 110, 30));
  EXPECT_TRUE(PaintsInsideItsClip());
}

TEST_F(TextWidgetsDefaultSkinTest, StartUpMakesTheTooltipManagerThatShowsASkinnedTip) {
  ASSERT_NE(GetTooltipManager(), nullptr);
  TooltipForm* form = ShowTipInTheCorner();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->content().GetSkinBg(), NameId("QZTooltip"));
  // Near the lower-right corner it opens to the left of and above the pointer.
  const Rect& r = form->GetRect();
  EXPECT_GT(r.w, 0);
  EXPECT_GT(r.h, 0);
  // Just ten pixels remain to the right of the pointer, so the tip's right edge ends at the
  // pointer's x instead.
  EXPECT_EQ(r.Right(), 1190);
  EXPECT_LE(r.Bottom(), 790);
  EXPECT_GT(form->GetOpacity(), 0.99f);
  EXPECT_TRUE(PaintsInsideItsClip());
}

TEST_F(TextWidgetsDefaultSkinTest, ATipWhoseTargetDiesFadesOutAndIsForgotten) {
  TooltipForm* form = ShowTipInTheCorner();
  ASSERT_NE(form, nullptr);
  // Also takes the target out of root, leaving the tip as its last child; the check for an empty
  // root below depends on that.
  delete tipped;
  // Fading out: still alive and dying; events meanwhile must not revive it.
  EXPECT_TRUE(form->IsDying());
  root.FeedPointerMove(20, 20, 0);
  FinishAnimations();
  EXPECT_EQ(GetTooltipManager()->GetTooltip(), nullptr);
  EXPECT_EQ(root.GetFirstChild(), nullptr);
  // The next events find nothing to close.
  root.FeedPointerMove(30, 30, 0);
  root.FeedPointerDown(30, 30, 1, 0);
  root.FeedPointerUp(30, 30, 0);
  // No hide message may stay queued once there is no tip left to hide.
  EXPECT_EQ(GetTooltipManager()->GetMessageById(NameId("TooltipManager.hide")), nullptr);
}

TEST_F(TextWidgetsDefaultSkinTest, TheDesignButtonOpensAPaintedDesigner) {
  auto* form = new elements::Form;
  form->SetRect(Rect(10, 10, 300, 200));
  root.AddChild(form);
  Element* button = form->GetElementById(NameId("Form.design"));
  ASSERT_NE(button, nullptr);
  Event click(EventType::Click);
  // Sends the click straight to the button, without pointer events or hit testing.
  Element::DispatchEvent(button, click);
  // The designer is looked up as the last child because it is added to root after the form.
  auto* designer = util::SafeCast<design::DesignerForm>(root.GetLastChild());
  ASSERT_NE(designer, nullptr);
  EXPECT_EQ(designer->GetText(), "Designer: Form");
  EXPECT_EQ(Element::focused_element, designer->source_text_box());
  EXPECT_TRUE(PaintsInsideItsClip());
  ASSERT_NE(designer->build_root()->GetFirstChild(), nullptr);
  EXPECT_GT(designer->build_root()->GetFirstChild()->GetRect().w, 0) << "the built label is laid out";
}

}  // namespace
}  // namespace vlq
