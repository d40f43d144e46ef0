/*
 * Tests lists and the menus and drop-down buttons built on them, by sending events into a live
 * widget tree and checking values, texts and what reaches an outer button. The fixture's Opener
 * sits under the root and serves as parent of the lists and as target of the menu, so it sees the
 * events that travel up from them. List elements exist only after a frame has run, and menus may
 * delete themselves during an event, so the tests run frames before looking at items and watch
 * menus through weak pointers.
 */
#include <gtest/gtest.h>

#include "vlq/elements/drop_down_button.h"
#include "vlq/elements/list_box.h"
#include "vlq/elements/menu_form.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

// Records the reference ids of the clicks and changes that reach it.
class Opener : public Button {
 public:
  bool OnEvent(const Event& event) override {
    // Clicks on the button itself are left out, so the list holds just those passed up from a list
    // or a menu.
    if (event.type == EventType::Click && event.target != this) clicks.push_back(event.ref_id);
    if (event.type == EventType::Changed) ++changes;
    return Button::OnEvent(event);
  }
  std::vector<uint32_t> clicks;
  int changes = 0;
};

class ListMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    opener = new Opener;
    world.root.AddChild(opener);
    opener->SetRect(Rect(10, 10, 80, 20));
  }
  // Takes the item texts as one run of strings, each ended by a zero, with an empty string closing
  // the run. In "a\0b\0" the literal's own terminator provides that empty string. Each item's id
  // is made from its text.
  ListBox* MakeList(const char* items) {
    auto* list = new ListBox;
    opener->AddChild(list);
    list->SetRect(Rect(0, 0, 100, 200));
    for (const char* item = items; *item; item += strlen(item) + 1) {
      list->GetDefaultSource()->AddItem(new GenericStringItem(item, NameId(item)));
    }
    world.Frame();
    return list;
  }
  // Counts children of the layout, so a filter header takes position 0. Gives null past the end.
  Element* ItemAt(ListBox* list, int position) {
    Element* e = list->layout().GetFirstChild();
    while (e && position--) e = e->GetNextSibling();
    return e;
  }

  testing::WidgetWorld world;
  Opener* opener = nullptr;
};

TEST_F(ListMenuTest, ItemsFromNodeTextWithSeparator) {
  auto* list = util::SafeCast<ListBox>(world.Inflate(
      "ListBox\n\titems\n\t\titem: text: Open, id: open\n\t\titem: text: -\n\t\titem: text: Quit\n"));
  ASSERT_NE(list, nullptr);
  // The list starts at its first item without a value key, unlike the drop-down button below,
  // which starts at -1.
  EXPECT_EQ(list->GetValue(), 0) << "inflation sets the value";
  world.Frame();
  // A text of a single dash becomes a separator, and it still uses up an index, so Quit has index
  // 2.
  const char* types[] = {"Label", "Separator", "Label"};
  Element* item = list->layout().GetFirstChild();
  for (int i = 0; i < 3; ++i, item = item->GetNextSibling()) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTypeName(), std::string(types[i]));
    EXPECT_EQ(item->data().GetInt(), i);
  }
  EXPECT_EQ(list->GetItemElement(0)->GetId(), NameId("open"));
  EXPECT_TRUE(list->GetItemElement(0)->GetState(ElementState::Selected));
}

TEST_F(ListMenuTest, KeysSkipTheDisabledFilterHeader) {
  ListBox* list = MakeList("apple\0banana\0cherry\0");
  // The capital letter still matches "apple" and "banana", so items 0 and 1 remain below the
  // header.
  list->SetFilter("A");
  world.Frame();
  ASSERT_EQ(list->layout().GetFirstChild()->data().GetInt(), -1) << "the header first";
  EXPECT_TRUE(list->layout().GetFirstChild()->GetState(ElementState::Disabled));
  struct Step {
    SpecialKey key;
    bool moved;
    int value;
  };
  // The first Down starts at the header, skips it and takes item 0. At either end the key reports
  // no move and the value stays: the second Up meets only the disabled header. Tab is not a key
  // the list moves by.
  const Step steps[] = {
      {SpecialKey::Down, true, 0}, {SpecialKey::Down, true, 1}, {SpecialKey::Down, false, 1},
      {SpecialKey::Up, true, 0},   {SpecialKey::Up, false, 0},  {SpecialKey::End, true, 1},
      {SpecialKey::Home, true, 0}, {SpecialKey::Tab, false, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(int(step.key));
    EXPECT_EQ(list->ChangeValue(step.key), step.moved);
    EXPECT_EQ(list->GetValue(), step.value);
  }
  list->SetValue(-1);
  EXPECT_TRUE(list->ChangeValue(SpecialKey::Up));
  EXPECT_EQ(list->GetValue(), 1) << "Up with nothing chosen takes the last";
}

TEST_F(ListMenuTest, HeaderFormatIsUsedOnlyWithTwoCounts) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // An escaped percent sign does not count as a conversion. One or three counts, a percent sign at
  // the very end, or a length modifier as in "%ld" all bring back the built-in text.
  const Case cases[] = {
      {"%d of %d", "2 of 3"},
      {"%d%% of %d", "2% of 3"},
      {"%s%n%s", "Showing 2 of 3"},
      {"%d", "Showing 2 of 3"},
      {"%d %d %d", "Showing 2 of 3"},
      {"%d of %d%", "Showing 2 of 3"},
      {"%ld of %d", "Showing 2 of 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatListHeader(c.format, 2, 3), c.expected) << c.format;
}

TEST_F(ListMenuTest, HeaderTextComesFromTheLanguageTable) {
  ListBox* list = MakeList("apple\0banana\0cherry\0");
  for (const char* text : {"Shown %d of %d", "%s%n%s"}) {
    Language language;
    parsing::ParseNode node;
    node.ReadData((std::string("ListBox.header ") + text + "\n").c_str());
    language.Load(node);
    SetLanguage(&language);
    // Setting the same filter again does nothing, so it is emptied first; otherwise the second
    // pass would keep the header built with the first language.
    list->SetFilter("");
    world.Frame();
    list->SetFilter("an");
    world.Frame();
    // Shows that the text did arrive in the table, so the built-in header in the second pass comes
    // from the format check and not from a failed load.
    ASSERT_EQ(language.GetString(NameId("ListBox.header")), text);
    // Only "banana" contains "an", hence one of three.
    std::string expected = text[0] == 'S' ? "Shown 1 of 3" : "Showing 1 of 3";
    EXPECT_EQ(list->layout().GetFirstChild()->GetText(), expected);
    // Put back before the local language goes out of scope at the end of this pass.
    SetLanguage(&world.language);
  }
}

TEST_F(ListMenuTest, ValueSetBeforeTheBuildIsScrolledIntoViewAfterIt) {
  auto* list = new ListBox;
  opener->AddChild(list);
  list->SetRect(Rect(0, 0, 100, 60));
  for (int i = 0; i < 30; ++i) list->GetDefaultSource()->AddItem(new GenericStringItem("item", NameId()));
  // No item elements exist yet, so the value is just stored and the scroll is postponed until the
  // list has been built.
  list->SetValue(25);
  world.Frame();
  world.Frame();
  Element* chosen = list->GetItemElement(25);
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(chosen->GetState(ElementState::Selected));
  EXPECT_GT(list->container().GetScrollState().y, 0);
}

TEST_F(ListMenuTest, RemovingAllItemsClearsTheValueSilently) {
  ListBox* list = MakeList("a\0b\0");
  list->SetValue(1);
  EXPECT_EQ(opener->changes, 1);
  list->GetDefaultSource()->DeleteAllItems();
  // The value is cleared at once, while the elements stay until the next frame rebuilds the list.
  EXPECT_EQ(list->GetValue(), -1);
  EXPECT_EQ(opener->changes, 1);
  world.Frame();
  EXPECT_EQ(list->layout().GetFirstChild(), nullptr);
}

TEST_F(ListMenuTest, SubMenuChoiceReachesTheTopMenusOpener) {
  // Both sources are declared ahead of the menus that show them, so they are still there for as
  // long as a menu is open.
  GenericStringItemSource deep;
  deep.AddItem(new GenericStringItem("Deep", NameId("deep")));
  GenericStringItemSource top;
  auto* more = new GenericStringItem("More", NameId("more"));
  more->sub_source = &deep;
  top.AddItem(more);
  top.AddItem(new GenericStringItem("Plain", NameId("plain")));

  auto* menu = new MenuForm(opener, NameId("menu"));
  WeakElementPointer top_menu(menu);
  menu->Show(&top, PopupAlignment(Align::Bottom), -1);
  EXPECT_EQ(menu->GetParent(), &world.root);
  world.Frame();
  auto* row = dynamic_cast<SimpleBoxItemElement*>(ItemAt(&menu->list(), 0));
  ASSERT_NE(row, nullptr);
  Event click(EventType::Click);
  // The row handles this click itself by opening its sub-menu, so the top list makes no choice and
  // the opener hears nothing.
  Element::DispatchEvent(row, click);
  ASSERT_NE(row->GetSubMenu(), nullptr);
  WeakElementPointer sub_menu(row->GetSubMenu());
  EXPECT_TRUE(row->GetState(ElementState::Selected));
  world.Frame();
  Element* deep_item = ItemAt(&row->GetSubMenu()->list(), 0);
  Event pick(EventType::Click);
  // The sub-menu's list finds the top-most menu and sends the click from that menu's list. The top
  // menu passes it on under its own name with the id kept, then closes, and its row closes the
  // sub-menu in turn. The opener therefore gets exactly one click, with the id "deep".
  Element::DispatchEvent(deep_item, pick);
  EXPECT_EQ(opener->clicks, std::vector<uint32_t>{NameId("deep").id()});
  EXPECT_EQ(top_menu.Get(), nullptr);
  EXPECT_EQ(sub_menu.Get(), nullptr) << "closing a menu closes its sub-menu";
}

TEST_F(ListMenuTest, DropDownOpensChoosesAndCloses) {
  auto* drop = util::SafeCast<DropDownButton>(
      world.Inflate("DropDownButton\n\titems\n\t\titem: text: A\n\t\titem: text: B\n\t\titem: text: C\n"));
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->GetValue(), -1) << "no value key: nothing chosen";
  EXPECT_EQ(drop->GetText(), "");
  drop->SetRect(Rect(10, 100, 80, 20));

  Event click(EventType::Click);
  Element::DispatchEvent(drop, click);
  ASSERT_NE(drop->GetMenuIfOpen(), nullptr);
  WeakElementPointer menu(drop->GetMenuIfOpen());
  // The button starts at 100 and is 20 high, so the menu begins at 120.
  EXPECT_EQ(menu->GetRect().y, 120) << "below the button";
  world.Frame();
  Event pick(EventType::Click);
  Element::DispatchEvent(ItemAt(&drop->GetMenuIfOpen()->list(), 1), pick);
  EXPECT_EQ(drop->GetValue(), 1);
  EXPECT_EQ(drop->GetText(), "B");
  EXPECT_EQ(menu.Get(), nullptr);

  Element::DispatchEvent(drop, click);
  menu.Set(drop->GetMenuIfOpen());
  world.Frame();
  Event escape(EventType::KeyDown);
  escape.special_key = SpecialKey::Escape;
  // The list has no use for Escape, so the key travels up to the menu, which closes without
  // sending a click.
  Element::DispatchEvent(&drop->GetMenuIfOpen()->list(), escape);
  EXPECT_EQ(menu.Get(), nullptr);
  EXPECT_EQ(drop->GetValue(), 1) << "Escape changes nothing";

  // Keys reach the open menu's list; a second click takes its choice.
  Element::DispatchEvent(drop, click);
  world.Frame();
  Event down(EventType::KeyDown);
  down.special_key = SpecialKey::Down;
  // The key is sent to the button, not to the list. The menu opened with the button's value of 1,
  // so Down moves to 2.
  EXPECT_TRUE(Element::DispatchEvent(drop, down));
  EXPECT_EQ(drop->GetMenuIfOpen()->list().GetValue(), 2);
  Element::DispatchEvent(drop, click);
  EXPECT_EQ(drop->GetMenuIfOpen(), nullptr);
  EXPECT_EQ(drop->GetValue(), 2);
  EXPECT_EQ(drop->GetText(), "C");

  // A value key selects an item while loading, and the button shows its text without ever being
  // opened.
  auto* valued = util::SafeCast<DropDownButton>(
      world.Inflate("DropDownButton: value: 1\n\titems\n\t\titem: text: A\n\t\titem: text: B\n"));
  EXPECT_EQ(valued->GetValue(), 1);
  EXPECT_EQ(valued->GetText(), "B");
}

}  // namespace
}  // namespace vlq::elements
