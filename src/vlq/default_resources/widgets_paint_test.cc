#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlq/core_init.h"
#include "vlq/element.h"
#include "vlq/element_factory.h"
#include "vlq/file_system.h"
#include "vlq/language.h"
#include "vlq/menu_form.h"
#include "vlq/renderer.h"
#include "vlq/skin.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/testing/test_elements.h"
#include "vlq/widgets.h"
#include "vlq/win32_res_file_system.h"

namespace vlq {
namespace {

// Every widget class inflated by its node name and painted once over the
// embedded default resources.
class WidgetsPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetElementStatics();
    io::AddFileSystem(std::make_unique<io::Win32ResFileSystem>("IDR_default_resources_"));
    ASSERT_TRUE(InitializeCore(&renderer));
    ASSERT_TRUE(GetLanguage()->Load());
    ASSERT_TRUE(GetSkin()->Load("default_skin/skin.qz.txt"));
    ASSERT_TRUE(GetSkin()->ReloadBitmaps());
    root.SetRect(Rect(0, 0, 400, 300));
  }
  void TearDown() override {
    while (Element* child = root.GetFirstChild()) {
      root.RemoveChild(child);
      delete child;
    }
    ShutdownCore();
    io::RemoveAllFileSystems();
    testing::ResetElementStatics();
  }

  // Every skin element the subtree names exists in the skin.
  void ExpectSkinsExist(Element* element) {
    if (element->GetSkinBg() != NameId()) {
      EXPECT_NE(GetSkin()->GetSkinElement(element->GetSkinBg()), nullptr)
          << element->GetTypeName() << " asks for a missing skin element";
    }
    for (Element* child = element->GetFirstChild(); child; child = child->GetNextSibling()) ExpectSkinsExist(child);
  }

  void PaintFrame() {
    root.RefreshStates(true);
    root.RefreshSkins(true);
    root.UpdateTree();
    ASSERT_TRUE(GetSkin()->atlas().UpdateBitmaps());
    renderer.BeginPaint(400, 300);
    root.PaintTree(PaintParams{GetSkin()->GetDefaultTextColor()});
    renderer.EndPaint();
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
    SCOPED_TRACE(name);
    std::string layout = std::string(name) +
                         ": text: Some text, value: 1\n"
                         "\titems\n\t\titem: text: One\n\t\titem: text: -\n\t\titem: text: Two\n"
                         "\tButton: text: Child\n";
    LoadLayout(&root, layout);
    Element* element = root.GetLastChild();
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->GetTypeName(), name);
    element->SetRect(Rect(10, 10, 200, 120));
    renderer.batches.clear();
    PaintFrame();
    ExpectSkinsExist(element);
    size_t vertices = 0;
    for (const auto& batch : renderer.batches) vertices += batch.vertices.size();
    EXPECT_GT(vertices, 0u);
    for (const auto& batch : renderer.batches) {
      for (const auto& v : batch.vertices) {
        ASSERT_GE(v.x, float(batch.clip.x));
        ASSERT_GE(v.y, float(batch.clip.y));
        ASSERT_LE(v.x, float(batch.clip.Right()));
        ASSERT_LE(v.y, float(batch.clip.Bottom()));
      }
    }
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
  PaintFrame();
  ExpectSkinsExist(&root);
  EXPECT_FALSE(renderer.batches.empty());
  EXPECT_GT(form->mover().GetRect().h, 0) << "the title bar takes the skin's height";
  EXPECT_GT(menu->GetRect().h, 0) << "the menu is sized to its items";
}

}  // namespace
}  // namespace vlq
