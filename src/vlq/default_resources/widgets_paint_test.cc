/*
 * Inflates widgets by name, paints them over the embedded default skin and checks two things: that
 * drawing stays inside its clip and that each background skin they name exists. Forms and menus
 * are built directly in a second test, since they need a title, an opener or items. Both tests
 * share one root and one recording renderer, set up anew for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlq/default_resources/default_resources_fixture.h"
#include "vlq/element.h"
#include "vlq/element_factory.h"
#include "vlq/elements/menu_form.h"
#include "vlq/elements/widgets.h"
#include "vlq/skin.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/testing/test_elements.h"

namespace vlq {
namespace {

// Every widget class inflated by its node name and painted once over the
// embedded default resources.
class WidgetsPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::StartOverDefaultResources(&renderer));
    root.SetRect(Rect(0, 0, 400, 300));
  }
  void TearDown() override {
    // Each child is detached before it is deleted, so the loop always moves on to the next one;
    // the toolkit is stopped after the tree is empty.
    while (Element* child = root.GetFirstChild()) {
      root.RemoveChild(child);
      delete child;
    }
    testing::StopOverDefaultResources();
  }

  // Every skin element the subtree names exists in the skin.
  void ExpectSkinsExist(Element* element) {
    // A default NameId means the element names no background and has nothing to look up. The walk
    // then goes through all descendants, so parts a widget makes for itself are checked as well.
    if (element->GetSkinBg() != NameId()) {
      EXPECT_NE(GetSkin()->GetSkinElement(element->GetSkinBg()), nullptr)
          << element->GetTypeName() << " asks for a missing skin element";
    }
    for (Element* child = element->GetFirstChild(); child; child = child->GetNextSibling()) ExpectSkinsExist(child);
  }

  testing::RecordingRenderer renderer;
  Element root;
};

TEST_F(WidgetsPaintTest, EveryClassInflatesAndPaintsInsideItsClip) {
  const char* const names[] = {
      "Box",           "Button",        "CheckBox",    "Dimmer",          "DropDownButton", "GroupBox",
      "IconBox",       "ImageBox",      "Label",       "LabelContainer",  "LayoutBox",      "ListBox",
      "Mover",         "ProgressSpinner", "RadioButton", "Resizer",       "ScrollBar",      "ScrollContainer",
      "Separator",     "Slider",        "SplitContainer", "TabContainer", "ToggleContainer",
  };
  for (const char* name : names) {
    // Puts the class name into any failure message from this round.
    SCOPED_TRACE(name);
    // Every class gets the same layout: a text, a value, an item list and a child button. The "-"
    // entry puts an item without an ordinary label between two normal ones. Tabs set the nesting,
    // so items and Button are both children of the widget's node.
    std::string layout = std::string(name) +
                         ": text: Some text, value: 1\n"
                         "\titems\n\t\titem: text: One\n\t\titem: text: -\n\t\titem: text: Two\n"
                         "\tButton: text: Child\n";
    LoadLayout(&root, layout);
    Element* element = root.GetLastChild();
    ASSERT_NE(element, nullptr);
    // Confirms that the name created its own class and not some other element.
    EXPECT_STREQ(element->GetTypeName(), name);
    // Lies well inside the 400 x 300 root, so root's edge doesn't cut the widget off.
    element->SetRect(Rect(10, 10, 200, 120));
    EXPECT_TRUE(testing::PaintsInsideItsClip(root, renderer));
    ExpectSkinsExist(element);
    // Leaves root empty for the next name, so each widget is painted alone and GetLastChild finds
    // the new one.
    root.RemoveChild(element);
    delete element;
  }
}

TEST_F(WidgetsPaintTest, FormsAndMenusPaintWithTheDefaultSkin) {
  auto* form = new elements::Form;
  form->SetText("Title");
  form->SetRect(Rect(10, 10, 200, 150));
  root.AddChild(form);
  auto* opener = new elements::Button;
  opener->SetRect(Rect(250, 10, 80, 20));
  root.AddChild(opener);
  GenericStringItemSource items;
  items.AddItem(new GenericStringItem("One", NameId("one")));
  auto* menu = new elements::MenuForm(opener, NameId("menu"));
  menu->Show(&items, PopupAlignment(Align::Bottom), 0);
  EXPECT_TRUE(testing::PaintsInsideItsClip(root, renderer));
  // Starts at root, so the form, the opener and their inner parts are all covered in one walk.
  ExpectSkinsExist(&root);
  EXPECT_GT(form->mover().GetRect().h, 0) << "the title bar takes the skin's height";
  EXPECT_GT(menu->GetRect().h, 0) << "the menu is sized to its items";
}

}  // namespace
}  // namespace vlq
