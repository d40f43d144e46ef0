#pragma once

#include <functional>
#include <string>
#include <vector>

#include "calvora/ui/menu_item.h"

namespace cvr::ui {

// Where the own-drawn menus put things. Callers hold the menu tree lock.
namespace menu_layout {

constexpr int kStripHeight = 20;
constexpr int kRowHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kPadding = 8;
// Between a command's text and its right-aligned hotkey.
constexpr int kHotkeyGap = 24;
// Room for the arrow of a row that opens a submenu.
constexpr int kSubmenuArrow = 16;

using MeasureText = std::function<int(const std::wstring&)>;

// The left edges of the bar's items on the strip and, last, the right edge
// of the last one.
std::vector<int> StripEdges(const MenuItem& bar, const MeasureText& measure);
// The bar item under x, or -1.
int StripItemAt(const std::vector<int>& edges, int x);

int DropDownHeight(const MenuItem& popup);
int DropDownWidth(const MenuItem& popup, const MeasureText& measure);
int DropDownRowTop(const MenuItem& popup, size_t index);
// The child of a drop-down under y, -1 for a separator or outside.
int DropDownRowAt(const MenuItem& popup, int y);

// A command's shown text split at its tab: the label and the hotkey.
std::pair<std::wstring, std::wstring> SplitMenuText(const MenuItem& item);

}  // namespace menu_layout
}  // namespace cvr::ui
