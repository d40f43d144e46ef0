/*
 * Exercises value groups through test elements: how a change spreads, what a joining element
 * receives, how the group's type steers the conversion, and how links are undone when either side
 * is destroyed. Some tests call SetValueFrom by hand because they assign an element's fields
 * directly.
 */
#include "vlq/value_group.h"

#include <gtest/gtest.h>

#include "vlq/core_lists.h"
#include "vlq/testing/test_elements.h"

namespace vlq {
namespace {

using testing::TestElement;

class ValueGroupTest : public ::testing::Test {
 protected:
  testing::ElementTestWorld world;
};

// Counts the Changed events that reach it.
class ChangeCounter : public TestElement {
 public:
  bool OnEvent(const Event& event) override {
    if (event.type == EventType::Changed) ++changes;
    return TestElement::OnEvent(event);
  }
  int changes = 0;
};

TEST_F(ValueGroupTest, MembersShareAValueWithoutFeedback) {
  ValueGroup group(NameId("shared"), ValueType::Int);
  ChangeCounter first, second;
  first.announce_changes = second.announce_changes = true;
  first.SetValueGroup(&group);
  second.SetValueGroup(&group);
  // The change reaches the group, which stores 7 and writes it into second.
  first.SetValue(7);
  EXPECT_EQ(second.value, 7);
  EXPECT_EQ(group.value().GetInt(), 7);
  // The second's own Changed event, sent while the group wrote into it, did
  // not write back.
  EXPECT_EQ(first.changes, 1);
  // The counters run from construction, so a total of 1 also shows that the 0 written on joining
  // raised no Changed event.
  EXPECT_EQ(second.changes, 1);
}

TEST_F(ValueGroupTest, NewMemberTakesTheGroupsValue) {
  ValueGroup group(NameId("late"), ValueType::Int);
  TestElement first, late;
  first.value = 5;
  first.SetValueGroup(&group);
  EXPECT_EQ(first.value, 0);  // the group's empty value
  first.value = 9;
  // The direct assignment of 9 bypassed SetValue, so the group still holds 0 until this call.
  group.SetValueFrom(&first);
  // Starts at 3 so that the expected 9 can only come from joining.
  late.value = 3;
  late.SetValueGroup(&group);
  EXPECT_EQ(late.value, 9);
}

TEST_F(ValueGroupTest, ValueTypes) {
  struct Case {
    ValueType type;
    ValueType after;
    const char* text;
  } cases[] = {
      {ValueType::Null, ValueType::Int, ""},  // a Null group becomes Int
      {ValueType::Int, ValueType::Int, ""},
      {ValueType::String, ValueType::String, "hello"},
      {ValueType::Float, ValueType::Float, ""},
  };
  for (const Case& c : cases) {
    ValueGroup group(NameId("typed"), c.type);
    TestElement source, other;
    source.SetValueGroup(&group);
    other.SetValueGroup(&group);
    // Set after joining, since joining overwrites the element with the group's empty value.
    source.value = 4;
    source.text = "hello";
    group.SetValueFrom(&source);
    EXPECT_EQ(group.value().GetType(), c.after) << int(c.type);
    if (c.type == ValueType::String)
      EXPECT_EQ(other.text, c.text);
    else
      EXPECT_EQ(other.value, 4) << int(c.type);
  }
}

TEST_F(ValueGroupTest, DeletedMembersLeave) {
  ValueGroup* group = GetValueGroupRegistry().GetOrCreate(NameId("registry"), ValueType::Int);
  // Asking again with another type returns the same Int group.
  EXPECT_EQ(GetValueGroupRegistry().GetOrCreate(NameId("registry"), ValueType::String), group);
  {
    TestElement member;
    member.SetValueGroup(group);
    EXPECT_EQ(group->member_count(), 1u);
  }
  // The member's destruction at the end of the scope took it out of the list.
  EXPECT_EQ(group->member_count(), 0u);
  auto* temporary = new ValueGroup(NameId("temporary"), ValueType::Int);
  TestElement survivor;
  survivor.SetValueGroup(temporary);
  delete temporary;
  // The group's destructor cleared this pointer, so survivor can later be destroyed without
  // touching freed memory.
  EXPECT_EQ(survivor.GetValueGroup(), nullptr);
}

}  // namespace
}  // namespace vlq
