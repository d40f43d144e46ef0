/*
 * Checks the life of an element tree: adding, removing, dying and deleting, and what these do to
 * focus, fonts, state and lookups. A parent owns its children, so a root on the stack frees them,
 * while a removed child belongs to the test, which must delete it or add it again. Focus, hover
 * and capture are static pointers shared by all elements. Where the order of callbacks matters,
 * TestElement writes them to a log that is compared as a whole.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "vlq/core_lists.h"
#include "vlq/element.h"
#include "vlq/element_animation_manager.h"
#include "vlq/element_listener.h"
#include "vlq/testing/test_elements.h"
#include "vlq/text/font.h"
#include "vlq/value_group.h"

namespace vlq {
namespace {

using testing::TestElement;
using Log = std::vector<std::string>;

// Keeps every dying element alive, as a fade-out does.
class KeepAlive : public ElementListener {
 public:
  // True tells Die not to delete the element, which then stays in its parent, marked as dying.
  bool OnElementDying(Element*) override { return true; }
};

class ElementTreeTest : public ::testing::Test {
 protected:
  testing::ElementTestWorld world;
  Log log;
};

TEST_F(ElementTreeTest, AddAndRemoveCallbacksInOrder) {
  TestElement root(&log, "root");
  auto* a = new TestElement(&log, "a");
  auto* b = new TestElement(&log, "b");
  root.AddChild(a);
  // Before without a reference child puts b in front of all the others.
  root.AddChild(b, ChildPosition::Before);
  EXPECT_EQ(root.GetFirstChild(), b);
  EXPECT_EQ(a->GetParent(), &root);
  root.RemoveChild(a);
  EXPECT_EQ(a->GetParent(), nullptr);
  // The parent is told before the child, both on adding and on removing.
  EXPECT_EQ(log, (Log{"root:child-added a", "a:added", "root:child-added b", "b:added", "root:child-removing a",
                      "a:removing"}));
  log.clear();
  // With the last argument true no callbacks are made. BringToFront makes none either, although it
  // changes the order.
  root.AddChild(a, ChildPosition::After, nullptr, true);
  b->BringToFront();
  EXPECT_EQ(root.GetLastChild(), b);
  EXPECT_TRUE(log.empty());
}

TEST_F(ElementTreeTest, DieKeptByListenerStaysDying) {
  TestElement root;
  auto* child = new TestElement;
  root.AddChild(child);
  KeepAlive keep;
  child->AddListener(&keep);
  child->Die();
  EXPECT_EQ(child->GetParent(), &root);
  EXPECT_TRUE(child->IsDying());
  child->Die();  // nothing more
  // The listener is destroyed before root and its child, so it must be taken off while both exist.
  child->RemoveListener(&keep);

  auto* other = new TestElement;
  root.AddChild(other);
  WeakElementPointer weak(other);
  // With no listener to keep it, Die deletes the element at once, which the weak pointer shows.
  other->Die();
  EXPECT_EQ(weak.Get(), nullptr);
}

// Deletes a dying element itself instead of keeping it.
class DeletesDying : public ElementListener {
 public:
  // False alone would let Die go on to delete the element, so this covers a listener that got
  // there first.
  bool OnElementDying(Element* element) override {
    delete element;
    return false;
  }
};

// A global listener that looks at every element it hears about.
class LooksAtElements : public ElementListenerGlobalLink {
 public:
  bool OnElementDying(Element* element) override {
    // Reads the element, so a call made after the deletion would touch freed memory.
    seen += element->GetId() == NameId("child");
    return false;
  }
  void OnElementFocusChanged(Element* element, bool) override { seen += element->GetId() == NameId("child"); }
  int seen = 0;
};

// An element's own listener that deletes it: the global listeners are not
// shown the freed element.
TEST_F(ElementTreeTest, ListenersDeletingTheElementEndTheWalk) {
  TestElement root;
  LooksAtElements global;
  ElementListenerGlobalLink::AddGlobalListener(&global);
  auto* child = new TestElement(&log, "child");
  child->SetId(NameId("child"));
  root.AddChild(child);
  DeletesDying deletes;
  child->AddListener(&deletes);
  child->Die();
  EXPECT_EQ(root.GetFirstChild(), nullptr);
  // Zero means that the global listener was not called with the child, neither for its death nor
  // for a focus change.
  EXPECT_EQ(global.seen, 0);
}

TEST_F(ElementTreeTest, DeletingClearsSharedPointersAndChildren) {
  auto* root = new TestElement;
  auto* child = new TestElement;
  root->AddChild(child);
  // Both pointers name the child, not the root that gets deleted, so clearing them depends on the
  // deletion reaching the children.
  Element::hovered_element = Element::captured_element = child;
  WeakElementPointer weak_child(child);
  delete root;
  EXPECT_EQ(weak_child.Get(), nullptr);
  EXPECT_EQ(Element::hovered_element, nullptr);
  EXPECT_EQ(Element::captured_element, nullptr);
}

TEST_F(ElementTreeTest, RemovingTheFocusedChildMovesFocusFirst) {
  TestElement root(&log, "root");
  auto* a = new TestElement(&log, "a");
  auto* b = new TestElement(&log, "b");
  root.AddChild(a);
  root.AddChild(b);
  a->SetFocusable(true);
  b->SetFocusable(true);
  ASSERT_TRUE(a->SetFocus(FocusReason::Programmatic));
  log.clear();
  root.RemoveChild(a);
  EXPECT_EQ(Element::focused_element, b);
  // Focus has already moved to b when the removal callbacks run, so they do not see a focused
  // element on its way out.
  EXPECT_EQ(log, (Log{"a:blur", "b:focus", "root:child-removing a", "a:removing"}));
  // RemoveChild gave the element back, and root will no longer free it.
  delete a;
}

TEST_F(ElementTreeTest, FocusNeverStaysInARemovedSubtree) {
  struct Case {
    bool other_focusable;
    // When false, nothing outside the group can take the focus, and it must end up null.
    bool expect_other;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    TestElement root;
    auto* group = new TestElement;
    auto* inner = new TestElement;
    auto* inner2 = new TestElement;
    auto* other = new TestElement;
    root.AddChild(group);
    group->AddChild(inner);
    group->AddChild(inner2);
    root.AddChild(other);
    inner->SetFocusable(true);
    // A tempting wrong choice: it could take the focus, but it leaves the tree together with
    // inner.
    inner2->SetFocusable(true);
    other->SetFocusable(c.other_focusable);
    ASSERT_TRUE(inner->SetFocus(FocusReason::Programmatic));
    root.RemoveChild(group);
    EXPECT_EQ(Element::focused_element, c.expect_other ? other : nullptr) << c.other_focusable;
    delete group;
  }
}

TEST_F(ElementTreeTest, RemovingFromADyingParentKeepsFocus) {
  TestElement root;
  auto* parent = new TestElement;
  auto* a = new TestElement;
  auto* b = new TestElement;
  root.AddChild(parent);
  parent->AddChild(a);
  root.AddChild(b);
  a->SetFocusable(true);
  b->SetFocusable(true);
  a->SetFocus(FocusReason::Programmatic);
  KeepAlive keep;
  parent->AddListener(&keep);
  parent->Die();
  // The parent stays marked as dying without its listener, and that mark is what the next call
  // depends on.
  parent->RemoveListener(&keep);
  parent->RemoveChild(a);
  // Although b could take the focus, it is not moved when the parent is dying. The pointer is
  // cleared later, when a is deleted.
  EXPECT_EQ(Element::focused_element, a);
  delete a;
  EXPECT_EQ(Element::focused_element, nullptr);
}

TEST_F(ElementTreeTest, FontChangesReachOnlyInheritingDescendants) {
  TestElement root(&log, "root");
  auto* own = new TestElement(&log, "own");
  auto* own_child = new TestElement(&log, "own_child");
  auto* inherits = new TestElement(&log, "inherits");
  auto* inherits_child = new TestElement(&log, "inherits_child");
  root.AddChild(own);
  own->AddChild(own_child);
  root.AddChild(inherits);
  inherits->AddChild(inherits_child);
  text::FontManager fonts;
  text::SetFontManager(&fonts);
  // A font of its own cuts this branch off from the root's. The call logs font entries as well,
  // hence the clear that follows.
  ASSERT_TRUE(own->SetFont(text::FontSpec(NameId(0u), 20)));
  log.clear();
  ASSERT_TRUE(root.SetFont(text::FontSpec(NameId(0u), 24)));
  // Parents are told before their children, and own and own_child not at all.
  EXPECT_EQ(log, (Log{"root:font", "inherits:font", "inherits_child:font"}));
  EXPECT_EQ(inherits_child->GetComputedFont(), text::FontSpec(NameId(0u), 24));
  EXPECT_EQ(own_child->GetComputedFont(), text::FontSpec(NameId(0u), 20));
  // An unknown font name makes SetFont fail.
  EXPECT_FALSE(root.SetFont(text::FontSpec(NameId("missing"), 12)));
  // The manager is a local that goes away before root does, so the global pointer to it is reset
  // first.
  text::SetFontManager(nullptr);
}

TEST_F(ElementTreeTest, AutoState) {
  // Pressed needs capture and hover together and no cancelled click. The hover flag in
  // without_state hides Hovered, except while the element is captured. Focus shows when
  // focus_visible is set.
  struct Case {
    bool captured, hovered, without_state, cancel, focused, focus_visible;
    ElementState expected;
  } cases[] = {
      {true, true, false, false, false, false, ElementState::Pressed | ElementState::Hovered},
      {true, false, false, false, false, false, ElementState::None},  // pointer outside
      {true, true, false, true, false, false, ElementState::Hovered},
      {false, true, true, false, false, false, ElementState::None},  // wheel hover
      {true, true, true, false, false, false, ElementState::Pressed | ElementState::Hovered},
      {false, false, false, false, true, false, ElementState::None},
      {false, false, false, false, true, true, ElementState::Focused},
  };
  for (const Case& c : cases) {
    TestElement e;
    // The statics are all written for each row, so no row depends on what the one before it left
    // behind.
    Element::captured_element = c.captured ? &e : nullptr;
    Element::hovered_element = c.hovered ? &e : nullptr;
    e.SetFlag(Element::kFlagHoverWithoutState, c.without_state);
    Element::cancel_click = c.cancel;
    Element::focused_element = c.focused ? &e : nullptr;
    Element::focus_visible = c.focus_visible;
    EXPECT_EQ(e.GetAutoState(), c.expected) << int(&c - cases);
  }
}

TEST_F(ElementTreeTest, ElementByIdIsDepthFirst) {
  TestElement root;
  auto* a = new TestElement;
  auto* a1 = new testing::TestForm;
  auto* b = new TestElement;
  root.AddChild(a);
  a->AddChild(a1);
  root.AddChild(b);
  a1->SetId(NameId("x"));
  b->SetId(NameId("x"));
  // Both a1 and b have the id. The deeper a1 wins because the whole subtree of a is searched
  // before b.
  EXPECT_EQ(root.GetElementById(NameId("x")), a1);
  EXPECT_EQ(root.GetElementById(NameId("x"), FormTypeId()), a1);
  // The search includes the element it starts from, and so does GetParentForm below.
  EXPECT_EQ(b->GetElementById(NameId("x")), b);
  EXPECT_EQ(a1->GetParentForm(), a1);
  EXPECT_EQ(b->GetParentForm(), nullptr);
  EXPECT_EQ(root.GetLastLeaf(), b);
}

TEST_F(ElementTreeTest, SetFocusRecursiveTakesTheFirstInPreOrder) {
  TestElement root;
  auto* a = new TestElement;
  auto* a1 = new TestElement;
  auto* b = new TestElement;
  root.AddChild(a);
  a->AddChild(a1);
  root.AddChild(b);
  root.SetFocusable(true);
  EXPECT_FALSE(root.SetFocusRecursive());  // the element itself is not offered
  b->SetFocusable(true);
  a1->SetFocusable(true);
  // Since a cannot take focus, the search goes down to a1 before it tries b.
  EXPECT_TRUE(root.SetFocusRecursive());
  EXPECT_EQ(Element::focused_element, a1);
  a1->SetState(ElementState::Disabled, true);
  // Cleared by hand, so that the next checks do not start with a1 focused.
  Element::focused_element = nullptr;
  EXPECT_FALSE(a->SetFocusRecursive());
  EXPECT_TRUE(root.SetFocusRecursive());
  EXPECT_EQ(Element::focused_element, b);
}

// The host may end the process while trees, fades, scrolls and value groups
// are alive: no static destructor may trip over them.
TEST(ElementProcessExitTest, ExitWithLiveElements) {
  // The block runs in a child process. std::exit destroys statics such as weak and clock but does
  // not unwind locals or free the tree, so the destructors run while the elements still exist. A
  // crash in one of them would change the exit code from 1 and fail the test.
  EXPECT_EXIT(
      {
        static testing::FakeClock clock;
        auto* root = new TestElement;
        auto* form = new testing::TestForm;
        ElementListenerGlobalLink::AddGlobalListener(&ElementAnimationManager::Get());
        root->AddChild(form);  // starts a fade-in
        auto* content = new testing::TestScrollable;
        root->AddChild(content);
        content->max_y = 1000;
        content->ScrollBySmooth(0, 300);  // a pending scroll step
        ValueGroup* group = GetValueGroupRegistry().GetOrCreate(NameId("exit"), ValueType::Int);
        form->SetValueGroup(group);
        static WeakElementPointer weak(root);
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace vlq
