/*
 * Drives buttons, check boxes and radio buttons through fed pointer events, clicks and simulated
 * time, then checks their state and the events that reach the parent. The fixture's parent element
 * writes what it receives to a log, and Count tallies exact matches in it, so an expected entry
 * must name the element, the event and, for clicks, the local position. Tests that need layout
 * text inflate it through the same world.
 */
#include "vlq/elements/button.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vlq/elements/box.h"
#include "vlq/elements/check_box.h"
#include "vlq/event.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

using testing::TestElement;
using Log = std::vector<std::string>;

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = new TestElement(&log, "parent");
    parent->SetRect(Rect(0, 0, 400, 300));
    world.root.AddChild(parent);
  }
  int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

  Log log;  // Outlives the tree, whose elements write to it to the end.
  testing::WidgetWorld world;
  TestElement* parent = nullptr;
};

TEST_F(ButtonTest, AutoRepeatClicksAfter500ThenEvery100AndOnRelease) {
  auto* button = new Button;
  button->SetAutoRepeat(true);
  button->SetRect(Rect(10, 10, 100, 30));
  parent->AddChild(button);
  world.root.FeedPointerDown(20, 20, 1, 0);
  // The running totals are 499, 500, 599, 600 and 700 ms: the first click comes at 500, the next
  // two 100 ms apart.
  const struct {
    uint64_t advance_ms;
    int clicks;
  } steps[] = {{499, 0}, {1, 1}, {99, 1}, {1, 2}, {100, 3}};
  for (const auto& step : steps) {
    world.AdvanceMs(step.advance_ms);
    // Position 20,20 less the button's origin 10,10 gives the logged 10,10.
    EXPECT_EQ(Count("parent:Click@10,10"), step.clicks) << "after " << step.advance_ms;
  }
  world.root.FeedPointerUp(20, 20, 0);
  EXPECT_EQ(Count("parent:Click@10,10"), 4) << "the release clicks once more";
  world.AdvanceMs(1000);
  EXPECT_EQ(Count("parent:Click@10,10"), 4) << "released: no more repeats";
}

// Deletes the element a click came from, as a handler closing its form does.
class DeletesClicked : public Element {
 public:
  bool OnEvent(const Event& event) override {
    if (event.type != EventType::Click || !event.target) return Element::OnEvent(event);
    // The button is deleted while it is still inside its own DispatchEvent call, the case its weak
    // pointer covers.
    delete event.target;
    ++deleted;
    return true;
  }
  int deleted = 0;
};

TEST_F(ButtonTest, AutoRepeatClickThatDeletesTheButtonEndsTheRepeat) {
  auto* owner = new DeletesClicked;
  owner->SetRect(Rect(0, 0, 400, 300));
  world.root.AddChild(owner);
  auto* button = new Button;
  button->SetAutoRepeat(true);
  button->SetRect(Rect(10, 10, 100, 30));
  owner->AddChild(button);
  world.root.FeedPointerDown(20, 20, 1, 0);
  world.AdvanceMs(500);
  EXPECT_EQ(owner->deleted, 1);
  // A repeat that lived on would have about ten more turns in this time.
  world.AdvanceMs(1000);
  world.root.FeedPointerUp(20, 20, 0);
  EXPECT_EQ(owner->deleted, 1) << "nothing repeats for a deleted button";
}

TEST_F(ButtonTest, ToggleModeFlipsWithOneChangedEvent) {
  auto* button = new Button;
  button->SetToggleMode(true);
  button->SetRect(Rect(0, 0, 100, 30));
  parent->AddChild(button);
  world.Click(5, 5);
  EXPECT_EQ(button->GetValue(), 1);
  EXPECT_TRUE(button->GetState(ElementState::Pressed));
  EXPECT_EQ(Count("parent:Changed"), 1);
  // The second click turns the value off and adds one more event, so the count goes from 1 to 2.
  world.Click(5, 5);
  EXPECT_EQ(button->GetValue(), 0);
  EXPECT_EQ(Count("parent:Changed"), 2);
  auto* plain = new Button;
  parent->AddChild(plain);
  // With neither toggle mode nor a group, SetValue changes the state but sends no event.
  plain->SetValue(1);
  EXPECT_EQ(Count("parent:Changed"), 2) << "a push button announces nothing";
}

TEST_F(ButtonTest, GroupIsExclusiveUnderItsGroupRootOnly) {
  // Two group roots, each with two radio buttons and a grouped button.
  Element* members[2][3];
  for (auto& group : members) {
    auto* root = new Element;
    // The flag stops the climb in UpdateGroup here; without it both sets would share the topmost
    // element as root and clear each other.
    root->SetFlag(Element::kFlagGroupRoot, true);
    parent->AddChild(root);
    group[0] = new RadioButton;
    group[1] = new RadioButton;
    group[2] = new Button;
    for (Element* member : group) {
      member->SetGroupId(NameId("g"));
      root->AddChild(member);
    }
  }
  members[0][0]->SetValue(1);
  members[1][0]->SetValue(1);
  members[0][1]->SetValue(1);
  EXPECT_EQ(members[0][0]->GetValue(), 0);
  EXPECT_EQ(members[1][0]->GetValue(), 1) << "the other root keeps its choice";
  // A plain Button in the group clears the radio button too, since UpdateGroup works through the
  // virtual SetValue.
  members[0][2]->SetValue(1);
  EXPECT_EQ(members[0][1]->GetValue(), 0);
  EXPECT_EQ(members[0][2]->GetValue(), 1);
  // Clicking a grouped radio button that is on leaves it on.
  members[1][0]->SetRect(Rect(0, 0, 20, 20));
  members[1][0]->GetParent()->SetRect(Rect(0, 0, 50, 50));
  world.Click(5, 5);
  EXPECT_EQ(members[1][0]->GetValue(), 1);
}

TEST_F(ButtonTest, CheckBoxTogglesAndHasFixedSize) {
  auto* check = new CheckBox;
  check->SetRect(Rect(0, 0, 20, 20));
  parent->AddChild(check);
  world.Click(5, 5);
  EXPECT_EQ(check->GetValue(), 1);
  EXPECT_TRUE(check->GetState(ElementState::Selected));
  world.Click(5, 5);
  EXPECT_EQ(check->GetValue(), 0);
  PreferredSize size = check->GetPreferredSize();
  // ComputePreferredSize sets both limits to the preferred size, so the element can neither shrink
  // nor grow.
  EXPECT_EQ(size.min_w, size.max_w);
  EXPECT_EQ(size.min_h, size.max_h);
}

TEST_F(ButtonTest, IconOnlyButtonHidesItsLabel) {
  auto* button = util::SafeCast<Button>(world.Inflate("Button\n\tIconBox\n"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->layout().GetFirstChild()->GetTypeName(), std::string("IconBox")) << "icons go first";
  EXPECT_EQ(button->label().GetVisibility(), Visibility::Gone);
  button->SetText("Go");
  EXPECT_EQ(button->label().GetVisibility(), Visibility::Visible);
  // The row holds the label alone, so the child count is 1 and the empty label stays visible.
  auto* text_only = util::SafeCast<Button>(world.Inflate("Button: text: \"\""));
  EXPECT_EQ(text_only->label().GetVisibility(), Visibility::Visible) << "nothing else to show";
}

TEST_F(ButtonTest, InflatesToggleModeAndHitsOnlyItself) {
  auto* button = util::SafeCast<Button>(world.Inflate("Button: toggle-mode: 1, text: Hi"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->GetToggleMode());
  EXPECT_EQ(button->GetText(), "Hi");
  button->SetRect(Rect(0, 0, 100, 30));
  EXPECT_EQ(button->HitTest(5, 5), HitStatus::HitNoChildren);
}

}  // namespace
}  // namespace vlq::elements
