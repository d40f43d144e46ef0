/*
 * Drives the designer through the controls a user would touch and checks the title, the built
 * elements and the element list after each step. The fixture puts a target form and a designer
 * side by side under one root, and the designer stays without a target until a test calls
 * SetTarget. Text set in the source box triggers the rebuild, so the tests never call Rebuild
 * themselves.
 */
#include "vlq/elements/designer_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlq/element_hooks.h"
#include "vlq/elements/label.h"
#include "vlq/event.h"
#include "vlq/testing/widget_world.h"

namespace vlq::design {
namespace {

class DesignerFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target = new elements::Form;
    world.root.AddChild(target);
    designer = new DesignerForm;
    world.root.AddChild(designer);
  }
  // The texts of the built top-level elements.
  std::vector<std::string> Built() {
    // Walks only the direct children of the build root, in sibling order; a label with the text
    // foo becomes "Label:foo".
    std::vector<std::string> texts;
    for (Element* e = designer->build_root()->GetFirstChild(); e; e = e->GetNextSibling())
      texts.push_back(std::string(e->GetTypeName()) + ":" + e->GetText());
    return texts;
  }
  void Edit(const char* text) { designer->source_text_box()->SetText(text); }

  // Forms install process-wide hooks; later tests may use stand-in forms.
  struct KeepFormHooks {
    FormHooks saved = GetFormHooks();
    ~KeepFormHooks() { GetFormHooks() = saved; }
  } keep_form_hooks;
  // Declared after the hook keeper and so destroyed before it: the saved hooks come back only once
  // the world is gone.
  testing::WidgetWorld world;
  elements::Form* target = nullptr;
  DesignerForm* designer = nullptr;
};

TEST_F(DesignerFormTest, ShowsTheTargetsTypeAndALabelBuiltFromTheFirstSource) {
  ASSERT_NE(designer->source_text_box(), nullptr);
  ASSERT_NE(designer->build_root(), nullptr);
  ASSERT_NE(designer->element_list_box(), nullptr);
  EXPECT_EQ(designer->GetText(), "Empty Designer");
  EXPECT_TRUE(Built().empty());
  designer->SetTarget(target);
  EXPECT_EQ(designer->GetText(), "Designer: Form");
  EXPECT_EQ(designer->source_text_box()->GetText(), "Label: text: foo");
  EXPECT_EQ(Built(), std::vector<std::string>{"Label:foo"});
  EXPECT_EQ(designer->element_list_box()->GetSource()->GetItemCount(), 1);
}

TEST_F(DesignerFormTest, EachEditRebuildsAndReportsTextsThatDoNotInflate) {
  designer->SetTarget(target);
  struct Case {
    const char* source;
    const char* title;
    std::vector<std::string> built;
  };
  // The two bad texts fail in different ways, one while parsing and one on an unknown class. They
  // sit between good ones to show that a failure clears what was built and that the same designer
  // recovers on the next edit.
  const Case cases[] = {
      {"Label: text: a\nButton: text: b\n", "Designer: Form", {"Label:a", "Button:b"}},
      {"Label: text: a\n\t\t\ttext b\n", "INVALID", {}},
      {"Label: text: a\nNoSuchWidget\n", "INVALID", {}},
      {"Label: text: c\n", "Designer: Form", {"Label:c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Edit(c.source);
    EXPECT_EQ(designer->GetText(), c.title);
    EXPECT_EQ(Built(), c.built);
  }
}

TEST_F(DesignerFormTest, DeletingTheTargetGivesTheEmptyStateOnTheNextRebuild) {
  designer->SetTarget(target);
  // The designer holds its target weakly, so GetTarget turns null at once, but the title and lists
  // change only when the edit below rebuilds. That rebuild also drops the text just entered.
  delete target;
  EXPECT_EQ(designer->GetTarget(), nullptr);
  Edit("Label: text: x\n");
  EXPECT_EQ(designer->GetText(), "Empty Designer");
  EXPECT_EQ(designer->source_text_box()->GetText(), "");
  EXPECT_TRUE(Built().empty());
  EXPECT_EQ(designer->element_list_box()->GetSource(), nullptr);
}

TEST_F(DesignerFormTest, TheDesignButtonOpensADesignerOnTheRoot) {
  // Looked up by id because the button is a private member of the form. The new designer is the
  // root's last child, and comparing it with the fixture's own proves that a second one was made.
  Element* button = target->GetElementById(NameId("Form.design"));
  ASSERT_NE(button, nullptr);
  Event click(EventType::Click);
  Element::DispatchEvent(button, click);
  auto* opened = util::SafeCast<DesignerForm>(world.root.GetLastChild());
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(opened, designer);
  EXPECT_EQ(opened->GetTarget(), target);
  EXPECT_EQ(opened->GetRect(), Rect(100, 50, 900, 600));
  EXPECT_EQ(opened->GetText(), "Designer: Form");
}

}  // namespace
}  // namespace vlq::design
