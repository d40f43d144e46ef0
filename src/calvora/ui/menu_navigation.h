#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "calvora/ui/menu_item.h"

namespace cvr::ui {

// Where the user is in a menu bar: nothing, a title selected on the strip
// (the keyboard belongs to the menus, no drop-down shows), or a chain of
// open drop-downs, the bar's first. Pure state: the bar's windows follow it.
struct MenuState {
  enum class Mode { kClosed, kTitles, kOpen };
  struct Level {
    MenuItem* popup;
    int row;  // highlighted child, -1 for none
    bool operator==(const Level&) const = default;
  };

  Mode mode = Mode::kClosed;
  int title = -1;  // the selected or open title
  std::vector<Level> levels;

  bool active() const { return mode != Mode::kClosed; }
  bool operator==(const MenuState&) const = default;
};

// A key as the menus read it.
enum class MenuKey { kOther, kLeft, kRight, kUp, kDown, kEnter, kSpace, kEscape, kF10, kAltTap, kLetter };

// The menu key of a virtual-key code; letters and digits are kLetter.
MenuKey MenuKeyFor(uint32_t virtual_key);

// What a key press did: whether the menus took it (it then reaches nothing
// else), and the command it chose, if any. A chosen command has closed the
// menus already.
struct MenuOutcome {
  bool taken = false;
  MenuItem* popup = nullptr;  // the chosen item is popup->child(index)
  size_t index = 0;
};

// Every operation below expects the menu tree lock held.

// One key press; `letter` is the virtual-key code of a kLetter, `alt`
// whether Alt is held.
MenuOutcome PressMenuKey(MenuItem& bar, MenuState& state, MenuKey key, uint32_t letter,
                         bool alt);

// The keys of a window with a menu bar, presses and releases: tells an Alt
// pressed and released alone (a tap) from Alt held for a combination, and
// passes presses on to PressMenuKey.
class MenuKeyboard {
 public:
  MenuOutcome Key(MenuItem& bar, MenuState& state, uint32_t virtual_key, bool alt, bool down);
  // Something else happened while Alt was down (a click): no tap.
  void CancelAltTap() { alt_alone_ = false; }

 private:
  bool alt_alone_ = false;
};

// Whether a child of a drop-down can be highlighted: anything but a rule.
bool IsSelectableRow(const MenuItem& popup, int row);
// The child whose mnemonic is the letter (a virtual-key code, 'A'-'Z' or
// '0'-'9'), or -1.
int RowWithMnemonic(const MenuItem& popup, uint32_t letter);

// Opens a title's drop-down, the first row highlighted when asked; a title
// that is no drop-down is only selected.
void OpenTitle(const MenuItem& bar, MenuState& state, int title, bool highlight_first);
// Opens the drop-down of the popup row highlighted at `level` as the level
// after it, dropping deeper ones.
void OpenSubmenu(MenuState& state, size_t level, bool highlight_first);
// Keeps the first `depth` open levels.
void KeepLevels(MenuState& state, size_t depth);
void CloseMenus(MenuState& state);

}  // namespace cvr::ui
