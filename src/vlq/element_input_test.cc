/*
 * Feeds made-up pointer, wheel and key input to a small element tree, then checks the logged
 * events and the static hovered, captured and focused pointers. Elements made with Add write to
 * one shared log as their callbacks run, so comparing logs also checks the order of those
 * callbacks. The later tests use small subclasses and listeners that delete elements from inside
 * callbacks, to check that dispatch and capture stop or go on as they should.
 */
#include <gtest/gtest.h>

#include "vlq/element.h"
#include "vlq/element_listener.h"
#include "vlq/elements/scroller.h"
#include "vlq/event.h"
#include "vlq/testing/test_elements.h"

namespace vlq {
namespace {

using testing::TestElement;
using Log = std::vector<std::string>;

// One step of input fed to the root.
struct Input {
  enum Kind { Down, Up, Move, Wheel, KeyDown, KeyUp } kind;
  int x = 0, y = 0;  // position, or the special key for key steps
};

// root 200 x 200: "a" focusable and clicked by key, "b" beside it, and a
// disabled "d" lying over a's corner.
class ElementInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.SetRect({0, 0, 200, 200});
    a = Add(&root, "a", {10, 10, 50, 50});
    a->SetFocusable(true);
    a->SetClickByKey(true);
    b = Add(&root, "b", {100, 10, 50, 50});
    // Added last, d would win the hit test at 15,15 if it were not disabled; the press there must
    // reach a instead.
    d = Add(&root, "d", {10, 10, 20, 20});
    d->SetState(ElementState::Disabled, true);
  }

  TestElement* Add(Element* parent, const char* name, Rect rect) {
    auto* e = new TestElement(&log, name);
    parent->AddChild(e);
    e->SetRect(rect);
    return e;
  }

  // Positions are in root coordinates. Key steps pass the special key from x and a plain key of 0,
  // and y is not used.
  void Feed(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
      switch (in.kind) {
        case Input::Down: root.FeedPointerDown(in.x, in.y, 1, kModifierNone); break;
        case Input::Up: root.FeedPointerUp(in.x, in.y, kModifierNone); break;
        case Input::Move: root.FeedPointerMove(in.x, in.y, kModifierNone); break;
        case Input::Wheel: root.FeedWheel(in.x, in.y, 0, 1, kModifierNone); break;
        case Input::KeyDown: root.FeedKey(0, SpecialKey(in.x), kModifierNone, true); break;
        case Input::KeyUp: root.FeedKey(0, SpecialKey(in.x), kModifierNone, false); break;
      }
    }
  }

  // Scrolling content below a and b, with one item at its top.
  testing::TestScrollable* AddScrollable() {
    auto* scroll = new testing::TestScrollable(&log, "scroll");
    root.AddChild(scroll);
    // The item thus covers y from 100 to 149 in root coordinates, and max_y leaves plenty of room
    // to scroll.
    scroll->SetRect({0, 100, 200, 100});
    scroll->max_y = 500;
    Add(scroll, "item", {0, 0, 200, 50});
    return scroll;
  }

  static std::string Name(Element* e) { return e ? TestElement::Name(e) : "-"; }

  testing::ElementTestWorld world;
  // Declared before root and so destroyed after it: the elements below root hold a pointer to this
  // log.
  Log log;
  TestElement root;  // bubbling reaches it, unlogged
  TestElement *a, *b, *d;
};

TEST_F(ElementInputTest, Sequences) {
  const int enter = int(SpecialKey::Enter);
  // Pointer events are logged in local coordinates: a lies at 10,10, so a click at 40,40 reads
  // 30,30. A key click carries the centre of the 200 x 200 root, 100,100, without conversion. Its
  // two downs and one up give one click.
  struct Case {
    const char* what;
    bool focus_a_first;
    std::vector<Input> inputs;
    Log events;
    const char *hovered, *captured, *focused;
  } cases[] = {
      {"click", false, {{Input::Down, 40, 40}, {Input::Up, 40, 40}},
       {"a:capture", "a:focus", "a:PointerDown", "a:PointerUp", "a:Click@30,30", "a:release"}, "a", "-", "a"},
      {"release outside", false, {{Input::Down, 40, 40}, {Input::Move, 120, 20}, {Input::Up, 120, 20}},
       {"a:capture", "a:focus", "a:PointerDown", "a:PointerMove", "a:PointerUp", "a:release"}, "b", "-", "a"},
      {"disabled is never hit", false, {{Input::Down, 15, 15}}, {"a:capture", "a:focus", "a:PointerDown"}, "a",
       "a", "a"},
      {"press on nothing", false, {{Input::Down, 190, 190}}, {}, "-", "-", "-"},
      {"wheel", false, {{Input::Wheel, 120, 20}}, {"b:Wheel"}, "b", "-", "-"},
      {"key click at the root's centre", true, {{Input::KeyDown, enter}, {Input::KeyDown, enter}, {Input::KeyUp, enter}},
       {"a:Click@100,100"}, "-", "-", "a"},
      {"other keys go to the focus", true, {{Input::KeyDown, int(SpecialKey::Left)}}, {"a:KeyDown"},
       "-", "-", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hover, capture and focus are static and would leak from one case into the next.
    testing::ResetElementStatics();
    if (c.focus_a_first) {
      ASSERT_TRUE(a->SetFocus(FocusReason::Programmatic));
    }
    // Drops the a:focus entry that the preparation may have written.
    log.clear();
    Feed(c.inputs);
    EXPECT_EQ(log, c.events);
    EXPECT_EQ(Name(Element::hovered_element), c.hovered);
    EXPECT_EQ(Name(Element::captured_element), c.captured);
    EXPECT_EQ(Name(Element::focused_element), c.focused);
    // Some cases end with the pointer still down, so the capture is let go here.
    Element::SetCapturedElement(nullptr);
  }
}

TEST_F(ElementInputTest, KeyPressSetsPressedOnce) {
  a->SetFocus(FocusReason::Programmatic);
  root.FeedKey(0, SpecialKey::Enter, kModifierNone, true);
  EXPECT_TRUE(a->GetState(ElementState::Pressed));
  root.FeedKey(0, SpecialKey::Enter, kModifierNone, true);  // auto-repeat
  EXPECT_TRUE(a->GetState(ElementState::Pressed));
  // Had the repeated down sampled the state again, it would have found the element pressed
  // already, and this up would leave Pressed set.
  root.FeedKey(0, SpecialKey::Enter, kModifierNone, false);
  EXPECT_FALSE(a->GetState(ElementState::Pressed));
}

TEST_F(ElementInputTest, WheelHoverHasNoStateUntilAMove) {
  Feed({{Input::Wheel, 120, 20}});
  EXPECT_EQ(Element::hovered_element, b);
  EXPECT_FALSE(Any(b->GetAutoState() & ElementState::Hovered));
  // b is hovered already, so this move goes through the branch of SetHoveredElement that only
  // changes the flag.
  Feed({{Input::Move, 121, 20}});
  EXPECT_TRUE(Any(b->GetAutoState() & ElementState::Hovered));
}

// Is hit as a whole: its children are never searched.
class Opaque : public TestElement {
 public:
  using TestElement::TestElement;
  // Turns a plain hit into HitNoChildren and leaves a miss as it is.
  HitStatus HitTest(int x, int y) override {
    return TestElement::HitTest(x, y) == HitStatus::Hit ? HitStatus::HitNoChildren : HitStatus::NoHit;
  }
};

TEST_F(ElementInputTest, HitTestingPicksTheTopmostAndStopsAtWholeHits) {
  auto* opaque = new Opaque(&log, "opaque");
  root.AddChild(opaque);
  opaque->SetRect({0, 100, 100, 100});
  TestElement* inside = Add(opaque, "inside", {0, 0, 100, 100});
  TestElement* over = Add(&root, "over", {50, 150, 50, 50});
  // At 60,160 both opaque and over are hit, and over wins as the later child. The case asked of
  // opaque finds inside, because GetElementAt does not call HitTest on the element it starts from.
  struct Case {
    Element* at;
    int x, y;
    bool deep;
    Element* expected;
  } cases[] = {
      {&root, 10, 110, true, opaque},   // not inside it
      {&root, 60, 160, true, over},     // the last child is on top
      {&root, 20, 20, false, a},
      {opaque, 10, 10, true, inside},   // asked directly, it searches its children
      {&root, 300, 300, true, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.at->GetElementAt(c.x, c.y, c.deep), c.expected) << c.x << "," << c.y;
}

TEST_F(ElementInputTest, PressElsewhereHidesTheFocusRing) {
  a->SetFocus(FocusReason::Programmatic);
  Element::focus_visible = true;
  // Neither b nor root is focusable, so the walk up from b finds no taker and a keeps the focus;
  // only the ring goes.
  Feed({{Input::Down, 120, 20}, {Input::Up, 120, 20}});
  EXPECT_EQ(Element::focused_element, a);  // b does not take focus
  EXPECT_FALSE(Element::focus_visible);
}

TEST_F(ElementInputTest, NullHoverAndCaptureClear) {
  Feed({{Input::Down, 120, 20}});
  ASSERT_EQ(Element::captured_element, b);
  // Disabling the current holder must not block the release: the setters test the new element, and
  // that is null here.
  b->SetState(ElementState::Disabled, true);
  Element::SetHoveredElement(nullptr, false);
  Element::SetCapturedElement(nullptr);
  EXPECT_EQ(Element::hovered_element, nullptr);
  EXPECT_EQ(Element::captured_element, nullptr);
}

TEST_F(ElementInputTest, PressThatStopsAFlickGivesNoClick) {
  testing::TestScrollable* scroll = AddScrollable();
  // Starts the scroller so that the press finds it running on the way up from item.
  scroll->GetScroller()->OnScrollBy(0, 100, false);
  ASSERT_TRUE(scroll->GetScroller()->IsStarted());
  log.clear();
  // The press stops the scroller and sets cancel_click, which is why the expected log has an up
  // but no Click.
  Feed({{Input::Down, 10, 110}, {Input::Up, 10, 110}});
  EXPECT_EQ(log, (Log{"item:capture", "item:PointerDown", "scroll:PointerDown", "item:PointerUp", "scroll:PointerUp",
                      "item:release"}));
  EXPECT_FALSE(scroll->GetScroller()->IsStarted());
}

TEST_F(ElementInputTest, DragPansAndCancelsTheClick) {
  testing::TestScrollable* scroll = AddScrollable();
  TestElement* item = static_cast<TestElement*>(scroll->GetFirstChild());
  item->consume_events = true;
  Feed({{Input::Down, 10, 140}, {Input::Move, 10, 138}});
  EXPECT_EQ(scroll->scroll_y, 0);  // inside the dead zone
  item->consume_events = false;
  Feed({{Input::Move, 10, 120}});
  // The press was at y = 140 and the pointer is at 120. With a threshold of 5, the start is -4 and
  // the scroller is given 20 - 4 = 16.
  EXPECT_EQ(scroll->scroll_y, 16);  // 20 moved, less the 4 px given up
  log.clear();
  // The pan set cancel_click, so the release over the item sends no Click.
  Feed({{Input::Up, 10, 120}});
  for (const std::string& entry : log) EXPECT_EQ(entry.find("Click"), std::string::npos) << entry;
}

TEST_F(ElementInputTest, TabWrapsInsideAForm) {
  auto* form = new testing::TestForm(&log, "form");
  root.AddChild(form);
  form->SetRect({0, 100, 200, 100});
  TestElement* f1 = Add(form, "f1", {0, 0, 10, 10});
  TestElement* f2 = Add(form, "f2", {20, 0, 10, 10});
  f1->SetFocusable(true);
  f2->SetFocusable(true);
  struct Case {
    TestElement* start;
    uint32_t modifiers;
    TestElement* expected;
  } cases[] = {{f2, kModifierNone, f1}, {f1, kModifierNone, f2}, {f1, kModifierShift, f2}, {f2, kModifierShift, f1}};
  // Forward from f2 the walk leaves the form and wraps to its first child, f1. Backward from f1 it
  // leaves at the front and wraps to the last leaf, f2. Neither reaches a, which is focusable but
  // outside the form.
  for (const Case& c : cases) {
    ASSERT_TRUE(c.start->SetFocus(FocusReason::Programmatic));
    EXPECT_TRUE(root.FeedKey(0, SpecialKey::Tab, c.modifiers, true));
    EXPECT_EQ(Element::focused_element, c.expected) << c.start->name << c.modifiers;
    EXPECT_TRUE(Element::focus_visible);
  }
}

// Guards against an endless search: a scope with no taker has to end after one round in either
// direction.
TEST_F(ElementInputTest, TabWithNothingFocusableAnswersFalse) {
  a->SetFocusable(false);
  // Nothing focused: the scope is the root itself.
  EXPECT_FALSE(root.FeedKey(0, SpecialKey::Tab, kModifierNone, true));
  EXPECT_FALSE(root.FeedKey(0, SpecialKey::Tab, kModifierShift, true));
  // A form with nothing focusable in it.
  auto* form = new testing::TestForm;
  root.AddChild(form);
  Add(form, "inner", {0, 0, 5, 5});
  // Set directly, past the checks in SetFocus, to make the form both the start of the search and
  // its place in the tree.
  Element::focused_element = form;
  EXPECT_FALSE(root.MoveFocus(true));
  EXPECT_FALSE(root.MoveFocus(false));
  Element::focused_element = nullptr;
  // Nothing focused and one focusable element: Tab finds it.
  a->SetFocusable(true);
  EXPECT_TRUE(root.FeedKey(0, SpecialKey::Tab, kModifierNone, true));
  EXPECT_EQ(Element::focused_element, a);
}

// Vetoes every event, or deletes the element it hears about.
class EventWatcher : public ElementListener {
 public:
  explicit EventWatcher(bool delete_element) : delete_element(delete_element) {}
  // After deleting the element the answer is false, so DispatchEvent cannot learn of the deletion
  // from it and has to ask its guard.
  bool OnElementEvent(Element* element, const Event&) override {
    if (!delete_element) return true;
    delete element;
    return false;
  }
  bool delete_element;
};

TEST_F(ElementInputTest, ListenersVetoOrDeleteDuringDispatch) {
  for (bool delete_element : {false, true}) {
    TestElement* target = Add(&root, "target", {0, 0, 5, 5});
    EventWatcher watcher(delete_element);
    target->AddListener(&watcher);
    WeakElementPointer weak(target);
    log.clear();
    Event click(EventType::Click);
    // Both rounds answer true and log nothing: a veto and a deletion each end the dispatch before
    // OnEvent.
    EXPECT_TRUE(Element::DispatchEvent(target, click));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(weak.Get() == nullptr, delete_element);
    // The vetoed target is deleted while the watcher it was given still exists; the watcher goes
    // at the end of the round.
    if (weak.Get()) delete target;
  }
}

// Deletes itself when it handles a click; the parent must not be asked then.
class SelfDeleting : public TestElement {
 public:
  using TestElement::TestElement;
  // Logs through the base class first, while the object still exists. It deletes itself on
  // whatever event arrives, and the false would normally send the event on to the parent.
  bool OnEvent(const Event& event) override {
    TestElement::OnEvent(event);
    delete this;
    return false;
  }
};

TEST_F(ElementInputTest, DeletionWhileBubbling) {
  auto* e = new SelfDeleting(&log, "self");
  root.AddChild(e);
  e->SetRect({0, 150, 10, 10});
  log.clear();
  Feed({{Input::Down, 5, 155}});
  // No self:release entry is expected: deletion clears the capture without reporting it to the
  // element.
  EXPECT_EQ(log, (Log{"self:capture", "self:PointerDown"}));
  EXPECT_EQ(Element::captured_element, nullptr);
}

TEST_F(ElementInputTest, HandlerGroupsFilterByTarget) {
  EventHandlerGroup group(&root);
  int changes = 0;
  // The group sits on root and hears what bubbles up. The count is above 0 after the increment, so
  // the handler answers true and the dispatch counts as handled; an event from b does not match
  // and comes back false.
  group.ListenChanged(a, [&](const Event&) { return ++changes > 0; });
  Event changed(EventType::Changed);
  EXPECT_TRUE(Element::DispatchEvent(a, changed));
  Event other(EventType::Changed);
  EXPECT_FALSE(Element::DispatchEvent(b, other));
  EXPECT_EQ(changes, 1);
}

// A widget whose handler group is a member: a handler that deletes the widget
// takes the group and its remaining entries with it.
class OwnsHandlers : public TestElement {
 public:
  using TestElement::TestElement;
  EventHandlerGroup handlers{this};
};

TEST_F(ElementInputTest, HandlersDeletingOwnerOrTargetEndSafely) {
  // The member group dies together with its owner, the loose one outlives it, and in the last case
  // only the target goes.
  enum Deleted { kOwnerWithMemberGroup, kOwnerWithLooseGroup, kTarget };
  for (Deleted deleted : {kOwnerWithMemberGroup, kOwnerWithLooseGroup, kTarget}) {
    auto* owner = new OwnsHandlers(&log, "owner");
    root.AddChild(owner);
    TestElement* target = Add(owner, "target", {0, 0, 5, 5});
    auto* loose = deleted == kOwnerWithLooseGroup ? new EventHandlerGroup(owner) : nullptr;
    EventHandlerGroup& group = loose ? *loose : owner->handlers;
    int later_calls = 0;
    NameId id("x");
    target->SetId(id);
    // Answers false, so the group would go on to its next entry if it did not notice the deletion.
    group.Listen(EventType::Click, EventHandlerGroup::Filter::Any, nullptr, NameId(), [&](const Event&) {
      if (deleted == kTarget)
        delete target;
      else
        delete owner;
      return false;
    });
    // Would match the target by id and count a call, were it still reached after the first
    // handler.
    group.Listen(EventType::Click, EventHandlerGroup::Filter::TargetId, nullptr, id, [&](const Event&) {
      ++later_calls;
      return true;
    });
    Event click(EventType::Click);
    Element::DispatchEvent(target, click);
    EXPECT_EQ(later_calls, 0) << deleted;
    // Deleting null does nothing, so this covers the rounds without a loose group. The owner is
    // left over only when the target alone was deleted.
    delete loose;
    if (deleted == kTarget) delete owner;
  }
}

// Deletes the target of the clicks that bubble up to it, then declines them.
class DeletesTarget : public TestElement {
 public:
  using TestElement::TestElement;
  bool OnEvent(const Event& event) override {
    // The check keeps an event aimed at this element itself from deleting it.
    if (event.target != this) delete event.target;
    return false;
  }
};

// Remembers the target it was shown.
class SeesTarget : public TestElement {
 public:
  using TestElement::TestElement;
  bool OnEvent(const Event& event) override {
    seen = event.target;
    return true;
  }
  // Starts as a non-null pointer, so that null afterwards can only have come from an event.
  Element* seen = this;
};

TEST_F(ElementInputTest, TargetDeletedWhileBubblingIsShownAsNone) {
  auto* outer = new SeesTarget(&log, "outer");
  root.AddChild(outer);
  auto* middle = new DeletesTarget(&log, "middle");
  outer->AddChild(middle);
  TestElement* target = Add(middle, "target", {0, 0, 5, 5});
  Event click(EventType::Click);
  // middle deletes the target but lives on, so bubbling continues to outer, which takes the event
  // and makes the answer true.
  EXPECT_TRUE(Element::DispatchEvent(target, click));
  EXPECT_EQ(outer->seen, nullptr);
}

// Deletes itself when it gains the capture.
class GoesOnCapture : public TestElement {
 public:
  using TestElement::TestElement;
  void OnCaptureChanged(bool captured) override {
    if (captured) delete this;
  }
};

TEST_F(ElementInputTest, ElementDeletedByItsCaptureIsNotHovered) {
  auto* e = new GoesOnCapture(&log, "goes");
  root.AddChild(e);
  e->SetRect({0, 150, 10, 10});
  // The capture callback runs inside SetCapturedElement, before the hover is set. FeedPointerDown
  // then finds captured_element null, clears the hover with it and answers false.
  EXPECT_FALSE(root.FeedPointerDown(5, 155, 1, kModifierNone));
  EXPECT_EQ(Element::hovered_element, nullptr);
  EXPECT_EQ(Element::captured_element, nullptr);
}

// Deletes another element when it loses the capture.
class DeletesOnRelease : public TestElement {
 public:
  using TestElement::TestElement;
  void OnCaptureChanged(bool captured) override {
    if (!captured && victim) delete victim;
  }
  Element* victim = nullptr;
};

TEST_F(ElementInputTest, CaptureTakenByAnElementTheOldOneDeletes) {
  auto* old = new DeletesOnRelease(&log, "old");
  root.AddChild(old);
  old->victim = Add(&root, "victim", {0, 150, 10, 10});
  Element::SetCapturedElement(old);
  // captured_element already names the victim when old's callback deletes it. The deletion clears
  // the pointer, and the weak pointer keeps SetCapturedElement from calling the dead element.
  Element::SetCapturedElement(old->victim);
  EXPECT_EQ(Element::captured_element, nullptr);
}

}  // namespace
}  // namespace vlq
