#include <gtest/gtest.h>

#include <functional>

#include "vlq/elements/widgets.h"
#include "vlq/event.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

// Deletes its first child on the first changed event that reaches it, as a
// handler closing its form at once does.
class DeletesOnChanged : public Element {
 public:
  bool OnEvent(const Event& event) override {
    if (event.type != EventType::Changed || !GetFirstChild()) return Element::OnEvent(event);
    delete GetFirstChild();
    ++deleted;
    return true;
  }
  int deleted = 0;
};

void Send(Element* widget, EventType type, SpecialKey key = SpecialKey::None) {
  Event event(type);
  event.special_key = key;
  event.delta_y = 1;
  Element::DispatchEvent(widget, event);
}

// Tabs in toggle mode send changed events while the container switches pages.
constexpr const char* kToggleTabs =
    "TabContainer\n\ttabs\n\t\tButton: toggle-mode: 1\n\t\tButton: toggle-mode: 1\n\tElement\n\tElement\n";

// A widget whose own changed event deletes it: nothing of it is used
// afterwards (the address sanitizer and valgrind see any use).
TEST(WidgetDeletionTest, ChangedHandlerMayDeleteTheWidget) {
  struct Case {
    const char* layout;
    std::function<void(Element*)> act;
  };
  const Case cases[] = {
      {"CheckBox", [](Element* w) { Send(w, EventType::Click); }},
      {"RadioButton: group-id: g", [](Element* w) { Send(w, EventType::Click); }},
      {"Button: toggle-mode: 1, group-id: g", [](Element* w) { Send(w, EventType::Click); }},
      {"ScrollBar", [](Element* w) { Send(w, EventType::Wheel); }},
      {"ScrollBar", [](Element* w) { static_cast<ScrollBar*>(w)->SetLimits(2, 3, 1); }},
      {"Slider", [](Element* w) { Send(w, EventType::Wheel); }},
      {"Slider", [](Element* w) { static_cast<Slider*>(w)->SetLimits(2, 3); }},
      {"GroupBox", [](Element* w) { w->SetValue(1); }},
      {kToggleTabs, [](Element* w) { w->SetValue(1); }},
      {kToggleTabs,
       [](Element* w) { Send(static_cast<TabContainer*>(w)->tab_bar().GetLastChild(), EventType::PointerDown); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    testing::WidgetWorld world;
    auto* owner = new DeletesOnChanged;
    owner->SetRect(Rect(0, 0, 400, 300));
    world.root.AddChild(owner);
    LoadLayout(owner, c.layout);
    Element* widget = owner->GetFirstChild();
    ASSERT_NE(widget, nullptr);
    widget->SetRect(Rect(10, 10, 100, 20));
    c.act(widget);
    EXPECT_EQ(owner->deleted, 1);
    EXPECT_EQ(owner->GetFirstChild(), nullptr);
  }
}


// Deletes whatever a group switches off once armed.
class DeletesSwitchedOff : public Element {
 public:
  bool OnEvent(const Event& event) override {
    if (!armed || event.type != EventType::Changed || !event.target || event.target->GetValue() != 0) {
      return Element::OnEvent(event);
    }
    delete event.target;
    ++deleted;
    return true;
  }
  bool armed = false;
  int deleted = 0;
};

TEST(WidgetDeletionTest, GroupWalkGoesOnPastAnElementItsHandlerDeleted) {
  testing::WidgetWorld world;
  auto* owner = new DeletesSwitchedOff;
  world.root.AddChild(owner);
  LoadLayout(owner,
             "LayoutBox\n\tRadioButton: group-id: g, value: 1\n"
             "RadioButton: group-id: g\n"
             "RadioButton: group-id: g\n");
  owner->armed = true;
  Element* middle = owner->GetFirstChild()->GetNextSibling();
  Element* last = owner->GetLastChild();
  Send(last, EventType::Click);
  EXPECT_EQ(owner->deleted, 1);
  EXPECT_EQ(owner->GetFirstChild()->GetFirstChild(), nullptr) << "the one that was on is gone";
  EXPECT_EQ(middle->GetValue(), 0);
  EXPECT_EQ(last->GetValue(), 1);
}

}  // namespace
}  // namespace vlq::elements
