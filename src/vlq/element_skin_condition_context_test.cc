/*
 * Checks skin conditions on one fixed tree: a form holds tabs, and tabs holds first, middle and
 * last in that order. SetUp gives these elements different skins, ids, axes and values, and a
 * table then asks about them through the various targets and properties. The hovered element is
 * shared static state that several rows depend on.
 */
#include "vlq/element_skin_condition_context.h"

#include <gtest/gtest.h>

#include "vlq/testing/test_elements.h"

namespace vlq {
namespace {

using testing::TestElement;

// A tab container stand-in aligned to the left.
class TestTabs : public TestElement {
 public:
  bool IsInstanceOf(TypeId type) const override {
    // Other types still go to the base class, so the element keeps its normal identity too.
    return type == TabContainerTypeId() || TestElement::IsInstanceOf(type);
  }
};

// Passes custom conditions whose value is 7.
class CustomCondition : public TestElement {
 public:
  bool TestCustomSkinCondition(const SkinConditionProperty& property) override { return property.value == 7; }
};

class ElementSkinConditionContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is global, so TearDown has to clear it again for other tests.
    GetFormHooks().tab_alignment_name = [](Element*) { return "left"; };
    form->AddChild(tabs);
    tabs->AddChild(first);
    tabs->AddChild(middle);
    tabs->AddChild(last);
    first->SetSkinBg(NameId("Button"));
    middle->SetId(NameId("mid"));
    middle->axis = Axis::Y;
    middle->value = 3;
    // Makes the form count as active for the elements inside it.
    form->SetState(ElementState::Selected, true);
  }
  void TearDown() override { GetFormHooks().tab_alignment_name = nullptr; }

  // Declared before the owner, so it is destroyed after the elements.
  testing::ElementTestWorld world;
  testing::TestForm* form = new testing::TestForm;
  // Frees the whole tree, as the form owns what is added below it. The other pointers here are
  // plain references into that tree.
  std::unique_ptr<Element> owner{form};
  TestTabs* tabs = new TestTabs;
  TestElement* first = new TestElement;
  CustomCondition* middle = new CustomCondition;
  TestElement* last = new TestElement;
};

TEST_F(ElementSkinConditionContextTest, Targets) {
  // With last hovered, middle passes through its next sibling and tabs as an ancestor, while
  // middle itself fails.
  Element::hovered_element = last;
  struct Case {
    Element* element;
    SkinTarget target;
    SkinProperty property;
    uint32_t value;
    bool expected;
  } cases[] = {
      {middle, SkinTarget::PrevSibling, SkinProperty::Skin, NameId("Button"), true},
      {first, SkinTarget::PrevSibling, SkinProperty::Skin, NameId("Button"), false},  // none before it
      {middle, SkinTarget::NextSibling, SkinProperty::Hover, 0, true},
      {middle, SkinTarget::This, SkinProperty::Hover, 0, false},
      {tabs, SkinTarget::This, SkinProperty::Hover, 0, true},  // an ancestor of the hovered
      {middle, SkinTarget::This, SkinProperty::Id, NameId("mid"), true},
      {middle, SkinTarget::This, SkinProperty::Axis, NameId("y"), true},
      {first, SkinTarget::This, SkinProperty::Axis, NameId("x"), true},
      {middle, SkinTarget::This, SkinProperty::Value, 3, true},
      {middle, SkinTarget::This, SkinProperty::FormActive, 0, true},
      {middle, SkinTarget::Parent, SkinProperty::Align, NameId("left"), true},
      {middle, SkinTarget::This, SkinProperty::Align, NameId("left"), false},  // not a tab container
      {middle, SkinTarget::Ancestors, SkinProperty::Align, NameId("left"), true},
      {form, SkinTarget::Parent, SkinProperty::Id, 0, false},  // no parent
      {middle, SkinTarget::This, SkinProperty::Custom, 7, true},
      {middle, SkinTarget::This, SkinProperty::Custom, 8, false},
      {first, SkinTarget::This, SkinProperty::State, uint32_t(ElementState::Hovered), false},
      {last, SkinTarget::This, SkinProperty::State, uint32_t(ElementState::Hovered), true},
  };
  for (const Case& c : cases) {
    ElementSkinConditionContext context(c.element);
    SkinConditionProperty property;
    property.property = c.property;
    property.value = c.value;
    // The number printed on failure is the row's index, counted from 0.
    EXPECT_EQ(context.GetCondition(c.target, property), c.expected) << int(&c - cases);
  }
  // The same question that passed in the table must fail once the form is no longer selected.
  form->SetState(ElementState::Selected, false);
  ElementSkinConditionContext context(middle);
  EXPECT_FALSE(context.GetCondition(SkinTarget::This, {SkinProperty::FormActive, NameId(), 0}));
}

}  // namespace
}  // namespace vlq
