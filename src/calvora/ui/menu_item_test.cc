/*
 * Checks the menu tree, the label parsing and the layout together: a y position goes through
 * menu_layout to a child index, and that child's callback records what was chosen. Text is
 * measured at a fixed width per character, so expected sizes follow from string lengths and the
 * layout constants, without a font.
 */
#include "calvora/ui/menu_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calvora/ui/menu_layout.h"
#include "calvora/ui/ui_event.h"

namespace cvr::ui {
namespace {

namespace layout = menu_layout;

int SixPixelsEach(const std::wstring& text) { return 6 * static_cast<int>(text.size()); }

// File: Open (Ctrl+O), separator, Save, a command without a callback.
class MenuModelTest : public testing::Test {
 protected:
  MenuModelTest() : popup_(MenuItem::Create(MenuItem::Type::kPopup, L"&File")) {
    popup_->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&Open", L"Ctrl+O",
                                      [this] { chosen_.push_back("open"); }));
    popup_->AddChild(MenuItem::Create(MenuItem::Type::kSeparator));
    popup_->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&Save", L"",
                                      [this] { chosen_.push_back("save"); }));
    popup_->AddChild(MenuItem::Create(MenuItem::Type::kString, L"Nothing"));
  }

  // Declared before popup_, whose callbacks write to it, so it is destroyed after them.
  std::vector<std::string> chosen_;
  MenuItemPtr popup_;
};

TEST_F(MenuModelTest, ARowChoosesItsOwnItem) {
  struct Case {
    int y;
    int row;
    std::vector<std::string> chosen;
  };
  // With rows of 20 and a separator of 8, Open covers y 0 to 19, the separator 20 to 27, Save 28
  // to 47 and Nothing 48 to 67. The cases take the edges of these ranges, where an error of one
  // pixel would pick a neighbour.
  const Case cases[] = {
      {0, 0, {"open"}},
      {layout::kRowHeight - 1, 0, {"open"}},
      {layout::kRowHeight, -1, {}},  // the separator
      {layout::kRowHeight + layout::kSeparatorHeight, 2, {"save"}},
      {2 * layout::kRowHeight + layout::kSeparatorHeight, 3, {}},  // no callback
      {3 * layout::kRowHeight + layout::kSeparatorHeight, -1, {}},  // below the last
      {-1, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    // The cases share one fixture, so what an earlier case chose must not count for this one.
    chosen_.clear();
    int row = layout::DropDownRowAt(*popup_, c.y);
    EXPECT_EQ(row, c.row);
    // A row of -1 names no child and must not be used as an index; chosen_ then has to stay empty.
    if (row >= 0) {
      UIEvent event;
      popup_->child(row)->OnSelected(&event);
    }
    EXPECT_EQ(chosen_, c.chosen);
  }
  EXPECT_EQ(layout::DropDownRowTop(*popup_, 2), layout::kRowHeight + layout::kSeparatorHeight);
  EXPECT_EQ(layout::DropDownHeight(*popup_), 3 * layout::kRowHeight + layout::kSeparatorHeight);
}

TEST_F(MenuModelTest, ChildrenKnowTheirParent) {
  EXPECT_EQ(popup_->child_count(), 4u);
  EXPECT_EQ(popup_->child(2)->parent_item(), popup_.get());
  int changes = 0;
  auto bar = MenuItem::Create(MenuItem::Type::kNormal);
  // The listener is set before both additions: the first goes to the bar itself, the second one
  // level below it, and each must count once.
  bar->set_on_tree_changed([&] { ++changes; });
  // The move below empties popup_. The item keeps its address under its new owner, so this pointer
  // can still reach it.
  MenuItem* popup = popup_.get();
  bar->AddChild(std::move(popup_));
  popup->AddChild(MenuItem::Create(MenuItem::Type::kString, L"Later"));
  EXPECT_EQ(changes, 2);  // a change deep in the tree reaches the bar
}

TEST(MenuTextTest, FormatsAndParses) {
  EXPECT_EQ(FormatMenuText(*MenuItem::Create(MenuItem::Type::kString, L"&Profiler")), L"&Profiler");
  EXPECT_EQ(FormatMenuText(*MenuItem::Create(MenuItem::Type::kString, L"&Profiler", L"F3")),
            L"&Profiler\tF3");
  struct Case {
    const wchar_t* text;
    const wchar_t* shown;
    int underline;
  };
  // In "&&&Both" the first two marks make a plain '&' at position 0, and the third underlines the
  // B at position 1. In "&One &Two" the second mark is dropped without moving the underline.
  const Case cases[] = {
      {L"&File", L"File", 0},       {L"E&xit", L"Exit", 1},     {L"Fish && Chips", L"Fish & Chips", -1},
      {L"&&&Both", L"&Both", 1},    {L"Trailing&", L"Trailing&", -1},
      {L"&One &Two", L"One Two", 0}, {L"", L"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    MenuLabel label = ParseMenuLabel(c.text);
    EXPECT_EQ(label.text, c.shown);
    EXPECT_EQ(label.underline, c.underline);
  }
}

TEST(MenuLayoutTest, StripAndDropDownSizes) {
  auto bar = MenuItem::Create(MenuItem::Type::kNormal);
  bar->AddChild(MenuItem::Create(MenuItem::Type::kPopup, L"&File"));
  bar->AddChild(MenuItem::Create(MenuItem::Type::kPopup, L"&&Help"));
  auto edges = layout::StripEdges(*bar, SixPixelsEach);
  const int pad = 2 * layout::kPadding;
  // The padding adds 16 to each title: "File" is 24 wide and ends at 40, "&Help" is 30 wide and
  // ends at 86. The doubled mark counts as one character.
  EXPECT_EQ(edges, (std::vector<int>{0, 24 + pad, 24 + pad + 30 + pad}));
  EXPECT_EQ(layout::StripItemAt(edges, 0), 0);
  // A shared edge belongs to the title on its right, and the last edge is already outside the
  // strip.
  EXPECT_EQ(layout::StripItemAt(edges, edges[1]), 1);
  EXPECT_EQ(layout::StripItemAt(edges, edges[2]), -1);

  auto popup = MenuItem::Create(MenuItem::Type::kPopup, L"View");
  popup->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&A rather long text"));
  popup->AddChild(MenuItem::Create(MenuItem::Type::kString, L"Short", L"Ctrl+Shift+X"));
  // Widest label (18 characters) plus the gap and widest hotkey (12).
  EXPECT_EQ(layout::DropDownWidth(*popup, SixPixelsEach), 18 * 6 + layout::kHotkeyGap + 12 * 6 + pad);
  auto split = layout::SplitMenuText(*popup->child(1));
  EXPECT_EQ(split.first, L"Short");
  EXPECT_EQ(split.second, L"Ctrl+Shift+X");
}

}  // namespace
}  // namespace cvr::ui
