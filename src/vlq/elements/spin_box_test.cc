/*
 * Inflates spin boxes from short layout texts and drives them with key events, button clicks and
 * typed text. Make puts each one under a new Counter, which sees the Changed events that bubble
 * out of it. The tests compare the value, the text in the field and the number of announcements,
 * since these three may differ on purpose. ReadLeadingDigits is tested on its own at the end.
 */
#include "vlq/elements/spin_box.h"

#include <gtest/gtest.h>

#include <string>

#include "vlq/element_listener.h"
#include "vlq/event.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

// Counts the Changed events that reach the spin box's parent.
class Counter : public Element {
 public:
  // Changed events from the inner text box bubble through here too, so the type of the target is
  // checked. Passing the event on keeps the counter from altering how it is handled.
  bool OnEvent(const Event& event) override {
    if (event.type == EventType::Changed && event.target && event.target->GetTypeName() == std::string("SpinBox"))
      ++changes;
    return Element::OnEvent(event);
  }
  int changes = 0;
};

class SpinBoxTest : public ::testing::Test {
 protected:
  // The layout text must have a SpinBox at its top, since the cast is unchecked. Each call adds
  // another Counter, and counter then points to the newest.
  SpinBox* Make(const char* layout) {
    counter = new Counter;
    world.root.AddChild(counter);
    LoadLayout(counter, layout);
    return static_cast<SpinBox*>(counter->GetFirstChild());
  }
  // The text box announces its new text as a Changed event.
  void Type(SpinBox* spin, const char* text) { spin->text_box().SetText(text); }
  testing::WidgetWorld world;
  Counter* counter = nullptr;
};

TEST_F(SpinBoxTest, InflationLimitsTheValueToTheRange) {
  SpinBox* spin = Make("SpinBox\n\tmin 10\n\tmax 20\n");
  ASSERT_EQ(spin->GetTypeName(), std::string("SpinBox"));
  // The value starts at 0 and is raised to the minimum, although the layout names no value.
  EXPECT_EQ(spin->GetValue(), 10);
  EXPECT_EQ(spin->text_box().GetText(), "10");
}

TEST_F(SpinBoxTest, KeysAndButtonsStepInsideTheRange) {
  SpinBox* spin = Make("SpinBox: max: 2, value: 1\n");
  ASSERT_EQ(spin->GetValue(), 1);
  // Going from 0 to 1 during inflation is a change as well, so the count starts again from here.
  counter->changes = 0;
  Event up(EventType::KeyDown);
  up.special_key = SpecialKey::Up;
  EXPECT_TRUE(Element::DispatchEvent(spin, up));
  EXPECT_EQ(spin->GetValue(), 2);
  EXPECT_EQ(spin->text_box().GetText(), "2");
  EXPECT_EQ(counter->changes, 1);
  // At the maximum nothing changes and nothing is announced.
  Event again(EventType::KeyDown);
  again.special_key = SpecialKey::Up;
  EXPECT_TRUE(Element::DispatchEvent(spin, again));
  EXPECT_EQ(spin->GetValue(), 2);
  EXPECT_EQ(counter->changes, 1);
  // The decrement button's click bubbles up to the spin box.
  Element* dec = spin->GetElementById(NameId("dec"));
  ASSERT_NE(dec, nullptr);
  Event click(EventType::Click);
  // Sent to the button itself, so the event's target carries the id that the spin box looks for.
  EXPECT_TRUE(Element::DispatchEvent(dec, click));
  EXPECT_EQ(spin->GetValue(), 1);
  EXPECT_EQ(counter->changes, 2);
}

TEST_F(SpinBoxTest, TypedTextSetsTheLimitedValueWithoutRewritingIt) {
  struct Case {
    const char* min_max;
    const char* typed;
    int value;
  };
  // Text without a leading digit, such as abc or -3, reads as 0 and is then limited, which gives 5
  // where the minimum is 5. The last case is limited twice: the digits saturate at 2147483647, and
  // the maximum cuts that to 50.
  const Case cases[] = {
      {"min: 0, max: 100", "42", 42},
      {"min: 0, max: 100", "250", 100},
      {"min: 0, max: 100", "abc", 0},
      {"min: 5, max: 100", "abc", 5},
      {"min: 0, max: 100", "17x", 17},
      {"min: 0, max: 100", "-3", 0},
      {"min: 0, max: 2147483647", "12345678901234567890", 2147483647},
      {"min: 0, max: 50", "99999999999999999999", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SpinBox* spin = Make((std::string("SpinBox: ") + c.min_max + "\n").c_str());
    Type(spin, c.typed);
    EXPECT_EQ(spin->GetValue(), c.value);
    // The field still shows what was typed, even where the value differs from it, as with 250 and
    // 100.
    EXPECT_EQ(spin->text_box().GetText(), c.typed);
  }
}

TEST_F(SpinBoxTest, TheTextBoxChangeKeepsBubbling) {
  SpinBox* spin = Make("SpinBox\n");
  int text_changes = 0;
  EventHandlerGroup group(counter);
  group.ListenChanged(&spin->text_box(), [&](const Event&) {
    ++text_changes;
    // False leaves the event unconsumed. The count of 1 below shows both that the spin box passed
    // the event on and that it did not write the text again, which would announce a second change.
    return false;
  });
  Type(spin, "7");
  EXPECT_EQ(spin->GetValue(), 7);
  EXPECT_EQ(text_changes, 1);
}

TEST(ReadLeadingDigits, Saturates) {
  struct Case {
    const char* text;
    int value;
  };
  // The two ten-digit cases stand on either side of the int maximum. Leading zeros are read as
  // digits, but a leading space is not skipped and gives 0.
  const Case cases[] = {
      {"", 0}, {"x1", 0}, {" 5", 0}, {"0042", 42}, {"2147483647", 2147483647}, {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLeadingDigits(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vlq::elements
