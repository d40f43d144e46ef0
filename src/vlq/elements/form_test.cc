/*
 * Exercises forms, the dimmer and popups in a small simulated world, mostly with real pointer
 * input so that hit testing and capture take part. FormTest loads a skin with fixed title and grip
 * sizes, which the expected rectangles rely on. PopupTest opens popups on a target button and
 * tries the ways they close, including a popup opened from within another. Tests that change
 * process-wide state, such as the designer hook or the global listeners, undo it before they end.
 */
#include "vlq/elements/form.h"

#include <gtest/gtest.h>

#include "vlq/animation.h"
#include "vlq/element_animation_manager.h"
#include "vlq/elements/menu_form.h"
#include "vlq/elements/popup_form.h"
#include "vlq/event.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

// A title bar 20 high and a 10 x 10 grip.
constexpr const char* kFormSkin =
    "elements\n"
    "\tForm.mover\n\t\theight 20\n"
    "\tResizer\n\t\twidth 10\n\t\theight 10\n";

class FormTest : public ::testing::Test {
 protected:
  // A form at the rectangle, with one focusable button inside.
  Form* AddForm(Rect rect) {
    auto* form = new Form;
    form->SetRect(rect);
    auto* button = new Button;
    form->AddChild(button);
    button->SetRect(Rect(10, 40, 50, 20));
    world.root.AddChild(form);
    return form;
  }
  // The form keeps its resizer as the last child, so the button added by AddForm is the one just
  // before it.
  Element* ButtonOf(Form* form) { return form->GetLastChild()->GetPrevSibling(); }
  // One whole animation: started at the first update, ended at the next.
  void RunAnimations() {
    Animation::UpdateAll();
    world.AdvanceMs(Animation::kDurationMs);
    Animation::UpdateAll();
  }

  testing::WidgetWorld world{kFormSkin};
};

TEST_F(FormTest, ActivatesWhenAddedPressedAndWhenTheActiveOneGoes) {
  Form* a = AddForm(Rect(0, 0, 150, 150));
  EXPECT_TRUE(a->IsActive());
  EXPECT_TRUE(a->mover().GetState(ElementState::Selected));
  Form* b = AddForm(Rect(200, 0, 150, 150));
  EXPECT_TRUE(b->IsActive());
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(Element::focused_element, ButtonOf(b)) << "the active form takes the focus inside it";
  // This point lies inside the first form but off its button, which covers 10 to 60 across and 40
  // to 60 down, so a press on the bare form is enough to activate it.
  world.Click(100, 100);
  EXPECT_TRUE(a->IsActive());
  EXPECT_FALSE(b->IsActive());
  EXPECT_EQ(world.root.GetLastChild(), a) << "brought to the front";
  Form* c = AddForm(Rect(0, 200, 50, 50));
  // The third form became active when it was added, so its removal has to pass the state on. The
  // first form gets it because the click above had brought it to the front.
  world.root.RemoveChild(c);
  delete c;
  EXPECT_TRUE(a->IsActive()) << "back to the form below the removed one";
  world.root.RemoveChild(a);
  delete a;
  EXPECT_TRUE(b->IsActive()) << "the next top-most form takes over";
}

TEST_F(FormTest, FocusGoingIntoAnInactiveFormWaitsForItsActivation) {
  Form* a = AddForm(Rect(0, 0, 150, 150));
  Form* b = AddForm(Rect(200, 0, 150, 150));
  Element* a_button = ButtonOf(a);
  // SetFocus reports success although the focus does not move: the element is only remembered by
  // its inactive form until Activate calls for it.
  EXPECT_TRUE(a_button->SetFocus(FocusReason::Programmatic));
  EXPECT_EQ(Element::focused_element, ButtonOf(b)) << "focus stays in the active form";
  a->Activate();
  EXPECT_EQ(Element::focused_element, a_button) << "the remembered element gets it";
}

TEST_F(FormTest, MoverKeepsGrabbedPointInsideAndResizerKeeps50) {
  ASSERT_TRUE(world.skin_loaded);
  Form* form = AddForm(Rect(100, 100, 150, 120));
  world.Frame();
  // The title bar starts at the form's origin.
  world.root.FeedPointerDown(110, 102, 1, 0);
  ASSERT_EQ(Element::captured_element, &form->mover());
  // The press at (110, 102) grabbed the form at (10, 2). The root is 400 x 300, so the far move
  // stops at 400 - 10 = 390 and 300 - 2 = 298.
  world.root.FeedPointerMove(1000, 2000, 0);
  EXPECT_EQ(form->GetRect(), Rect(390, 298, 150, 120)) << "grabbed point held at the root's lower-right";
  // In the other direction the grabbed point stops at the root's origin, which puts the form at
  // minus the grab offset.
  world.root.FeedPointerMove(-500, -500, 0);
  EXPECT_EQ(form->GetRect(), Rect(-10, -2, 150, 120));
  world.root.FeedPointerUp(0, 0, 0);
  form->SetRect(Rect(0, 0, 150, 120));
  Element* resizer = form->GetLastChild();
  ASSERT_EQ(resizer->GetTypeName(), std::string("Resizer"));
  const Rect grip = resizer->GetRect();
  EXPECT_EQ(resizer->HitTest(0, 0), HitStatus::NoHit) << "only the lower-right triangle is live";
  // Pressed one pixel inside the lower-right corner, which belongs to the live triangle. Moving by
  // -500 both ways would make the size negative, so the lower limit decides.
  world.root.FeedPointerDown(grip.x + grip.w - 1, grip.y + grip.h - 1, 1, 0);
  ASSERT_EQ(Element::captured_element, resizer);
  world.root.FeedPointerMove(grip.x + grip.w - 1 - 500, grip.y + grip.h - 1 - 500, 0);
  EXPECT_EQ(form->GetRect().w, 50);
  EXPECT_EQ(form->GetRect().h, 50);
  world.root.FeedPointerUp(0, 0, 0);
}

TEST_F(FormTest, CloseButtonEndsTheFormThroughAFade) {
  // The listener must be registered before the form is added, or there would be no fade-in to see.
  // It is removed at the end because it is global and would animate forms in later tests.
  ElementListenerGlobalLink::AddGlobalListener(&ElementAnimationManager::Get());
  Form* form = AddForm(Rect(0, 0, 150, 150));
  WeakElementPointer weak(form);
  EXPECT_LT(form->GetOpacity(), 0.01f) << "faded in when added";
  RunAnimations();
  EXPECT_EQ(form->GetOpacity(), 1.0f);
  Event click(EventType::Click);
  Element* close = form->mover().GetLastChild();
  ASSERT_EQ(close->GetId(), NameId("Form.close"));
  Element::DispatchEvent(close, click);
  // Die only starts the fade-out here; the weak pointer turns null after RunAnimations has taken
  // it to its end.
  ASSERT_TRUE(weak.Get()) << "kept while fading out";
  EXPECT_TRUE(form->IsDying());
  RunAnimations();
  EXPECT_EQ(weak.Get(), nullptr);
  ElementListenerGlobalLink::RemoveGlobalListener(&ElementAnimationManager::Get());
}

TEST_F(FormTest, DesignButtonReachesTheDesignerThroughItsHook) {
  // Static because the hook is a plain function pointer, and a lambda converts to one only if it
  // captures nothing.
  static Form* opened = nullptr;
  Form::SetOpenDesignerHook([](Form* form) { opened = form; });
  Form* form = AddForm(Rect(0, 0, 150, 150));
  Element* design = form->mover().GetLastChild()->GetPrevSibling();
  ASSERT_EQ(design->GetId(), NameId("Form.design"));
  Event click(EventType::Click);
  EXPECT_TRUE(Element::DispatchEvent(design, click));
  EXPECT_EQ(opened, form);
  Form::SetOpenDesignerHook(nullptr);
  // The click still counts as handled, since the form returns true whether or not a hook is set.
  EXPECT_TRUE(Element::DispatchEvent(design, click)) << "without a designer the button does nothing";
}

TEST_F(FormTest, DimmerCoversItsParent) {
  auto* dimmer = new Dimmer;
  world.root.AddChild(dimmer);
  EXPECT_EQ(dimmer->GetRect(), Rect(0, 0, 400, 300));
  EXPECT_TRUE(dimmer->IsInstanceOf(DimmerTypeId()));
}

// The members are public because the case functions reach them through a PopupTest reference,
// which protected access would not allow from a derived test class.
class PopupTest : public ::testing::Test {
 public:
  void SetUp() override {
    target = new Button;
    world.root.AddChild(target);
    target->SetRect(Rect(10, 10, 50, 20));
    outside = new Button;
    world.root.AddChild(outside);
    outside->SetRect(Rect(300, 200, 50, 20));
  }
  PopupForm* Open(Element* on) {
    auto* popup = new PopupForm(on);
    popup->SetRect(Rect(100, 50, 100, 100));
    world.root.AddChild(popup);
    return popup;
  }

  testing::WidgetWorld world;
  Element* target = nullptr;
  Element* outside = nullptr;
};

TEST_F(PopupTest, ClosesOnEachWayOut) {
  struct Case {
    const char* name;
    void (*act)(PopupTest& t, PopupForm* popup);
  };
  const Case cases[] = {
      {"escape",
       [](PopupTest&, PopupForm* popup) {
         Event key(EventType::KeyDown);
         key.special_key = SpecialKey::Escape;
         Element::DispatchEvent(popup, key);
       }},
      {"outside press", [](PopupTest& t, PopupForm*) { t.world.Click(310, 205); }},
      {"focus outside", [](PopupTest& t, PopupForm*) { t.outside->SetFocus(FocusReason::Programmatic); }},
      {"target dying", [](PopupTest& t, PopupForm*) { t.target->Die(); }},
      {"target deleted",
       [](PopupTest& t, PopupForm*) {
         t.world.root.RemoveChild(t.target);
         delete t.target;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs again for each case, since an earlier one may have deleted its target. The new buttons
    // are added last and so lie above those left over from earlier cases.
    SetUp();
    // Weak because some cases delete the target themselves; the delete at the end of the loop then
    // gets null and does nothing.
    WeakElementPointer alive_target(target);
    WeakElementPointer popup(Open(target));
    // The popup covers 100 to 200 across and 50 to 150 down, so this press falls inside it.
    world.Click(150, 100);
    ASSERT_TRUE(popup.Get()) << "a press inside keeps it";
    c.act(*this, static_cast<PopupForm*>(popup.Get()));
    if (popup.Get()) {
      // A deleted target is noticed at the next deletion anywhere.
      delete new Element;
    }
    EXPECT_EQ(popup.Get(), nullptr);
    delete alive_target.Get();
  }
}

TEST_F(PopupTest, PressInSubPopupKeepsBothOpen) {
  WeakElementPointer first(Open(target));
  auto* inner = new Button;
  first->AddChild(inner);
  inner->SetRect(Rect(0, 0, 40, 20));
  auto* sub = new PopupForm(inner);
  sub->SetRect(Rect(250, 50, 50, 50));
  world.root.AddChild(sub);
  WeakElementPointer second(sub);
  // The second popup lies wholly outside the first one's rectangle. The press still counts as
  // inside for both, because the second popup's target is a child of the first.
  world.Click(260, 60);
  EXPECT_TRUE(first.Get());
  EXPECT_TRUE(second.Get());
  world.Click(310, 205);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(second.Get(), nullptr);
}

TEST_F(PopupTest, AlignsBesideTargetInRootCoordinates) {
  auto* popup = new PopupForm(target);
  auto* content = new Element;
  LayoutParams params;
  params.pref_w = params.min_w = params.max_w = 80;
  params.pref_h = params.min_h = params.max_h = 40;
  content->SetLayoutParams(params);
  popup->AddChild(content);
  PopupAlignment below(Align::Bottom);
  // The target starts at (10, 10) and is 20 high, so the popup belongs at y = 30. Its width of 80
  // comes from the content, not from the target's 50.
  Rect r = below.GetAlignedRect(popup, target);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 30);
  EXPECT_EQ(r.w, 80);
  // It was never added to a parent, so the test has to delete it.
  delete popup;
}

}  // namespace
}  // namespace vlq::elements
