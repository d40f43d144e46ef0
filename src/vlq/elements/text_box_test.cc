/*
 * Tests the text box from outside: events, commands and timed messages go in, and the text,
 * selection, clipboard, scroll position and painted vertices are checked. The fixture puts one box
 * in a root element and installs a font manager and an element factory as globals, which TearDown
 * takes away again. Most events are handed straight to the box's OnEvent, so no input routing
 * takes part. Time moves only when a test advances the world's clock and then dispatches the
 * messages that have come due.
 */
#include "vlq/elements/text_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlq/element_factory.h"
#include "vlq/elements/menu_form.h"
#include "vlq/event.h"
#include "vlq/message_handler.h"
#include "vlq/testing/test_elements.h"
#include "vlq/text/font.h"
#include "vlq/util/clipboard.h"

namespace vlq::elements {
namespace {

constexpr const char* kSkin = R"(elements
	TextBox
		padding 2
	TextBox.selection
		background-color #0000ff
)";

// A text box in a root, over the 18-pixel test face (glyphs 7 wide).
class TextBoxTest : public ::testing::Test {
 protected:
  // The order counts: the factory has to be set before the inflaters register with it, and the
  // face has to be loaded before the box is made and measured.
  void SetUp() override {
    ASSERT_TRUE(world.skin_loaded);
    SetElementFactory(&factory);
    text::SetFontManager(&fonts);
    fonts.LoadFace(kSpec);
    fonts.SetDefaultFontSpec(kSpec);
    RegisterAllInflaters();
    root.SetRect({0, 0, 400, 300});
    box = new TextBox;
    root.AddChild(box);
    box->SetRect({10, 10, 104, 40});
  }
  // Deleting a child unlinks it from the root, which is what ends the loop. It also catches menus
  // and inflated boxes that a test left behind, and it runs while the font manager and the factory
  // are still installed.
  void TearDown() override {
    while (Element* child = root.GetFirstChild()) delete child;
    util::Clipboard::GetDefaultBackend()->Clear();
    text::SetFontManager(nullptr);
    SetElementFactory(nullptr);
  }

  // Sends the command as a Shortcut event and returns the box's own answer, true if it took the
  // command.
  bool Command(const char* name) {
    Event event(EventType::Shortcut);
    event.target = box;
    event.ref_id = NameId(name);
    return box->OnEvent(event);
  }

  static constexpr text::FontSpec kSpec{NameId(0u), 18};
  testing::ElementTestWorld world{kSkin};
  ElementFactory factory;
  text::FontManager fonts;
  // Declared after the world, the factory and the fonts, so it is destroyed before them.
  Element root;
  TextBox* box = nullptr;
};

// Runs each command in each mode from the same start. Pasting "XY" over the selected "bc" of
// "abcd" gives "aXYd". In a password box cut and copy count as handled but change neither the text
// nor the clipboard, whereas a read-only box refuses cut outright.
TEST_F(TextBoxTest, CommandsByMode) {
  enum Mode { kNormal, kReadOnly, kPassword };
  struct Case {
    Mode mode;
    const char* command;
    bool handled;
    const char* text;
    const char* clipboard;
  };
  // Each starts from "abcd" with "bc" selected and "XY" on the clipboard.
  const Case cases[] = {
      {kNormal, "cut", true, "ad", "bc"},
      {kNormal, "copy", true, "abcd", "bc"},
      {kNormal, "paste", true, "aXYd", "XY"},
      {kNormal, "delete", true, "ad", "XY"},
      {kNormal, "selectall", true, "abcd", "XY"},
      {kNormal, "save", false, "abcd", "XY"},
      {kReadOnly, "cut", false, "abcd", "XY"},
      {kReadOnly, "copy", true, "abcd", "bc"},
      {kReadOnly, "paste", false, "abcd", "XY"},
      {kReadOnly, "delete", false, "abcd", "XY"},
      {kReadOnly, "undo", false, "abcd", "XY"},
      {kReadOnly, "selectall", true, "abcd", "XY"},
      {kPassword, "cut", true, "abcd", "XY"},
      {kPassword, "copy", true, "abcd", "XY"},
  };
  for (const Case& c : cases) {
    box->SetReadOnly(c.mode == kReadOnly);
    box->SetEditType(c.mode == kPassword ? EditType::Password : EditType::Text);
    // SetText works on a read-only box too; the flag only holds back the user's edits. The
    // selection has to follow it, since it refers to positions in the new text.
    box->SetText("abcd");
    box->view().selection.SelectRange(1, 3);
    // Reset for each case, because an earlier cut or copy has replaced the clipboard.
    util::Clipboard::SetText("XY");
    EXPECT_EQ(Command(c.command), c.handled) << c.mode << c.command;
    EXPECT_EQ(box->GetText(), c.text) << c.mode << c.command;
    EXPECT_EQ(util::Clipboard::GetText(), c.clipboard) << c.mode << c.command;
  }
  // The last case left the box in password mode, where cut would do nothing.
  box->SetReadOnly(false);
  box->SetEditType(EditType::Text);
  box->SetText("abcd");
  Command("selectall");
  EXPECT_EQ(box->view().selection.GetText(), "abcd");
  Command("cut");
  EXPECT_EQ(box->GetText(), "");
  EXPECT_TRUE(Command("undo"));
  EXPECT_EQ(box->GetText(), "abcd");
  EXPECT_TRUE(Command("redo"));
  EXPECT_EQ(box->GetText(), "");
  // Select-all of the empty text, then typing: one event to undo.
  Command("selectall");
  Event key(EventType::KeyDown);
  key.target = box;
  key.key = 'x';
  EXPECT_TRUE(box->OnEvent(key));
  EXPECT_EQ(box->GetText(), "x");
  EXPECT_TRUE(Command("undo"));
  EXPECT_EQ(box->GetText(), "");
  EXPECT_EQ(box->view().undo.undos.size(), 1u);  // The cut.
}

// Opens the menu with an event, finds it among the root's children, and then plays the menu's part
// by sending the choice back to the box.
TEST_F(TextBoxTest, ContextMenuItemsAndChoice) {
  box->SetText("ab cd");
  Event menu_event(EventType::ContextMenu, 5, 5);
  menu_event.target = box;
  ASSERT_TRUE(box->OnEvent(menu_event));
  MenuForm* menu = nullptr;
  for (Element* child = root.GetFirstChild(); child; child = child->GetNextSibling()) {
    if (auto* form = util::SafeCast<MenuForm>(child)) menu = form;
  }
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetId(), NameId("popupmenu"));
  ListItemSource* source = menu->list().GetDefaultSource();
  std::vector<std::string> texts;
  for (int i = 0; i < source->GetItemCount(); ++i) texts.push_back(source->GetItemText(i));
  // The item texts are the command names, and "-" stands between the two groups.
  EXPECT_EQ(texts, (std::vector<std::string>{"cut", "copy", "paste", "delete", "-", "selectall"}));
  Event click(EventType::Click);
  // The box is given the event directly, with the menu as target and the chosen command in ref_id.
  click.target = menu;
  click.ref_id = NameId("selectall");
  EXPECT_TRUE(box->OnEvent(click));
  EXPECT_EQ(box->view().selection.GetText(), "ab cd");
}

// Focus posts the blink message, each tick flips the caret and leaves a new message pending, and
// losing focus removes it.
TEST_F(TextBoxTest, CaretBlinksWhileFocused) {
  const NameId blink("blink");
  box->OnFocusChanged(true);
  ASSERT_NE(box->GetMessageById(blink), nullptr);
  bool shown = box->view().caret.visible;
  world.clock.Advance(500);
  MessageHandler::DispatchDueMessages();
  EXPECT_NE(box->view().caret.visible, shown);
  EXPECT_NE(box->GetMessageById(blink), nullptr);
  box->OnFocusChanged(false);
  EXPECT_EQ(box->GetMessageById(blink), nullptr);
}

// Dragging a selection beyond the left edge scrolls the text by timer, without further pointer
// events. The text has 53 glyphs, 371 pixels at 7 each, so it is far wider than the box and can
// scroll.
TEST_F(TextBoxTest, SelectionScrollsPastTheEdge) {
  box->SetText("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz");
  box->ScrollTo(10, 0);
  ASSERT_EQ(box->view().GetScrollX(), 10);
  Event down(EventType::PointerDown, 20, 10);
  down.target = box;
  ASSERT_TRUE(box->OnEvent(down));
  // Set by hand, since the event did not pass through the dispatch that would capture the pointer.
  Element::captured_element = box;
  Rect visible = box->GetVisibleRect();
  // This puts the pointer 10 pixels to the left of the visible part.
  Element::pointer_move_x = visible.x + 2 - 12;
  Element::pointer_move_y = visible.y + 5;
  world.clock.Advance(33);
  MessageHandler::DispatchDueMessages();
  // One tick moved the text 3 pixels towards the pointer, from 10 to 7, and the scroll bar has to
  // agree.
  EXPECT_EQ(box->view().GetScrollX(), 7);
  EXPECT_EQ(box->scroll_bar_x().GetValue(), 7);
  EXPECT_NE(box->GetMessageById(NameId("selscroll")), nullptr);
  Event up(EventType::PointerUp, 20, 10);
  up.target = box;
  box->OnEvent(up);
  // The message is looked for only after another tick, which must not post a new one once the
  // pointer is up.
  world.clock.Advance(33);
  MessageHandler::DispatchDueMessages();
  EXPECT_EQ(box->GetMessageById(NameId("selscroll")), nullptr);
  // This is static and would otherwise point to a deleted box in the next test.
  Element::captured_element = nullptr;
}

TEST_F(TextBoxTest, PlaceholderAtItsOpacity) {
  box->SetPlaceholderText("type");
  world.renderer.batches.clear();
  root.PaintTree(PaintParams{Color(255, 255, 255)});
  // Vertices still waiting in the current batch reach the recorded list only after a flush.
  world.renderer.FlushBatch();
  std::vector<uint32_t> alphas;
  for (const auto& batch : world.renderer.batches) {
    for (const auto& vertex : batch.vertices) alphas.push_back(vertex.color >> 24);
  }
  ASSERT_FALSE(alphas.empty());
  // The alpha is the top byte of the vertex colour, and 255 * 0.2 gives 51.
  EXPECT_NE(std::find(alphas.begin(), alphas.end(), uint32_t(255 * 0.2f)), alphas.end());
}

TEST_F(TextBoxTest, EditTypeCondition) {
  SkinConditionProperty search{SkinProperty::Custom, NameId("edit-type"), NameId("search").id()};
  EXPECT_FALSE(box->TestCustomSkinCondition(search));
  box->SetEditType(EditType::Search);
  EXPECT_TRUE(box->TestCustomSkinCondition(search));
  // A multiline condition with the value 0 matches a single-line box.
  SkinConditionProperty multiline{SkinProperty::Custom, NameId("multiline"), 0};
  EXPECT_TRUE(box->TestCustomSkinCondition(multiline));
}

TEST_F(TextBoxTest, ContentSizeByLines) {
  EXPECT_EQ(box->ComputeContentSize({}).max_h, 18);
  box->SetMultiline(true);
  PreferredSize size = box->ComputeContentSize({});
  EXPECT_EQ(size.pref_w, 180);
  // Five lines of 18 pixels.
  EXPECT_EQ(size.pref_h, 90);
  EXPECT_EQ(box->scroll_bar_y().GetOpacity(), 1.0f);
  EXPECT_EQ(box->scroll_bar_x().GetOpacity(), 0.0f);
}

TEST_F(TextBoxTest, EmbeddedElementScrollsWithTheText) {
  // Styling is on before the text is set, so the tag is read as an element and not shown as
  // characters.
  box->SetStyling(true);
  box->SetText("ab <element Label: text: x> cdefghijklmnopqrstuvwxyz");
  Element* container = box->GetContentContainer();
  ASSERT_NE(container->GetFirstChild(), nullptr);
  Element* holder = container->GetFirstChild();
  Element* label = holder->GetFirstChild();
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->GetTypeName(), "Label");
  EXPECT_EQ(label->GetText(), "x");
  // The three characters of "ab " come before the element, so it starts at 21.
  EXPECT_EQ(holder->GetRect().x, 3 * 7);
  EXPECT_GT(holder->GetRect().w, 0);
  box->ScrollTo(5, 0);
  int x = 0, y = 0;
  container->GetChildOffset(x, y);
  EXPECT_EQ(box->view().GetScrollX(), 5);
  EXPECT_EQ(x, -5);
  // Replacing the text also removes the elements that were embedded in it.
  box->SetText("");
  EXPECT_EQ(container->GetFirstChild(), nullptr);
}

TEST_F(TextBoxTest, InflatedFromLayout) {
  GetElementFactory()->LoadData(&root, "TextBox: multiline: 1, type: password, placeholder: p, text: hi", SIZE_MAX);
  // The fixture's own box is the first child, so the inflated one is the last.
  auto* inflated = util::SafeCast<TextBox>(root.GetLastChild());
  ASSERT_NE(inflated, nullptr);
  EXPECT_TRUE(inflated->GetMultiline());
  EXPECT_EQ(inflated->GetEditType(), EditType::Password);
  EXPECT_EQ(inflated->GetPlaceholderText(), "p");
  EXPECT_EQ(inflated->GetText(), "hi");
}

}  // namespace
}  // namespace vlq::elements
