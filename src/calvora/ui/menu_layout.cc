/*
 * Turns a menu tree into pixel sizes and positions, and positions back into child indexes.
 * Everything is worked out anew from the tree on each call, so drawing and hit testing agree only
 * while the tree stays unchanged between them. Separators are lower than other rows, so rows are
 * found by adding up heights rather than by dividing.
 */
#include "calvora/ui/menu_layout.h"

#include <algorithm>

namespace cvr::ui::menu_layout {
namespace {

int RowHeight(const MenuItem& item) {
  return item.type() == MenuItem::Type::kSeparator ? kSeparatorHeight : kRowHeight;
}

}  // namespace

std::vector<int> StripEdges(const MenuItem& bar, const MeasureText& measure) {
  std::vector<int> edges = {0};
  for (size_t i = 0; i < bar.child_count(); ++i) {
    // The text is measured without its mnemonic marks, since they take no room on the strip.
    int width = measure(ParseMenuLabel(bar.child(i)->text()).text) + 2 * kPadding;
    edges.push_back(edges.back() + width);
  }
  return edges;
}

int StripItemAt(const std::vector<int>& edges, int x) {
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    if (x >= edges[i] && x < edges[i + 1]) return static_cast<int>(i);
  }
  return -1;
}

int DropDownHeight(const MenuItem& popup) {
  int height = 0;
  for (size_t i = 0; i < popup.child_count(); ++i) height += RowHeight(*popup.child(i));
  // A popup without children still gets a height of 1, never 0.
  return std::max(height, 1);
}

std::pair<std::wstring, std::wstring> SplitMenuText(const MenuItem& item) {
  std::wstring text = FormatMenuText(item);
  size_t tab = text.find(L'\t');
  if (tab == std::wstring::npos) return {text, {}};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

int DropDownWidth(const MenuItem& popup, const MeasureText& measure) {
  int labels = 0, hotkeys = 0;
  for (size_t i = 0; i < popup.child_count(); ++i) {
    auto [label, hotkey] = SplitMenuText(*popup.child(i));
    labels = std::max(labels, measure(ParseMenuLabel(label).text));
    // Hotkeys and submenu arrows share the right-hand column, so the wider of them counts, not
    // their sum. With neither in any row, the column and its gap take no room.
    if (!hotkey.empty()) hotkeys = std::max(hotkeys, kHotkeyGap + measure(hotkey));
    if (popup.child(i)->type() == MenuItem::Type::kPopup) hotkeys = std::max(hotkeys, kSubmenuArrow);
  }
  return std::max(labels + hotkeys + 2 * kPadding, 80);
}

int DropDownRowTop(const MenuItem& popup, size_t index) {
  int top = 0;
  // An index past the last child gives the full height of the rows instead of reading beyond them.
  for (size_t i = 0; i < index && i < popup.child_count(); ++i) top += RowHeight(*popup.child(i));
  return top;
}

int DropDownRowAt(const MenuItem& popup, int y) {
  if (y < 0) return -1;
  int top = 0;
  for (size_t i = 0; i < popup.child_count(); ++i) {
    int bottom = top + RowHeight(*popup.child(i));
    // Rows are tried from the top, so the first bottom edge below y decides: after a first row of
    // 20, y 19 is in that row and y 20 in the next.
    if (y < bottom) {
      return popup.child(i)->type() == MenuItem::Type::kSeparator ? -1 : static_cast<int>(i);
    }
    top = bottom;
  }
  return -1;
}

}  // namespace cvr::ui::menu_layout
