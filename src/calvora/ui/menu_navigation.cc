/*
 * Moves a MenuState between closed, titles and open in answer to keys. MenuKeyboard::Key tells Alt
 * taps from other presses and hands both to PressMenuKey, which looks up the rule for the mode and
 * key and performs its action on the state. A chosen command comes back as a popup and an index
 * once the menus have closed; its callback is not run here. While the mode is open, levels must
 * hold at least one entry, because the row actions read the last one unchecked.
 */
#include "calvora/ui/menu_navigation.h"

#include <algorithm>
#include <cwctype>

#include "calvora/ui/window_messages.h"

namespace cvr::ui {
namespace {

using Mode = MenuState::Mode;

enum class Action {
  kSelectFirstTitle,
  kClose,
  kPreviousTitle,
  kNextTitle,
  kOpenTitle,      // the selected title's drop-down, or its command
  kTitleMnemonic,
  kPreviousRow,
  kNextRow,
  kChooseRow,      // a command runs, a submenu opens
  kRowMnemonic,
  kRightward,      // into a submenu, else the next title
  kLeftward,       // out of a submenu, else the previous title
  kCloseLevel,
};

// A rule with needs_alt matches only while Alt is held; one without it matches either way, so Alt
// with a letter still works once the menus are active.
struct Rule {
  Mode mode;
  MenuKey key;
  bool needs_alt;
  Action action;
};

// What each key does in each mode. A key with no rule does nothing, and is
// still taken while the menus are active.
constexpr Rule kRules[] = {
    {Mode::kClosed, MenuKey::kF10, false, Action::kSelectFirstTitle},
    {Mode::kClosed, MenuKey::kAltTap, false, Action::kSelectFirstTitle},
    {Mode::kClosed, MenuKey::kLetter, true, Action::kTitleMnemonic},

    {Mode::kTitles, MenuKey::kLeft, false, Action::kPreviousTitle},
    {Mode::kTitles, MenuKey::kRight, false, Action::kNextTitle},
    {Mode::kTitles, MenuKey::kDown, false, Action::kOpenTitle},
    {Mode::kTitles, MenuKey::kEnter, false, Action::kOpenTitle},
    {Mode::kTitles, MenuKey::kLetter, false, Action::kTitleMnemonic},
    {Mode::kTitles, MenuKey::kEscape, false, Action::kClose},
    {Mode::kTitles, MenuKey::kF10, false, Action::kClose},
    {Mode::kTitles, MenuKey::kAltTap, false, Action::kClose},

    {Mode::kOpen, MenuKey::kUp, false, Action::kPreviousRow},
    {Mode::kOpen, MenuKey::kDown, false, Action::kNextRow},
    {Mode::kOpen, MenuKey::kEnter, false, Action::kChooseRow},
    {Mode::kOpen, MenuKey::kSpace, false, Action::kChooseRow},
    {Mode::kOpen, MenuKey::kLetter, false, Action::kRowMnemonic},
    {Mode::kOpen, MenuKey::kRight, false, Action::kRightward},
    {Mode::kOpen, MenuKey::kLeft, false, Action::kLeftward},
    {Mode::kOpen, MenuKey::kEscape, false, Action::kCloseLevel},
    {Mode::kOpen, MenuKey::kF10, false, Action::kClose},
    {Mode::kOpen, MenuKey::kAltTap, false, Action::kClose},
};

struct KeyName {
  uint32_t virtual_key;
  MenuKey key;
};

constexpr KeyName kKeyNames[] = {
    {kVkLeft, MenuKey::kLeft},     {kVkRight, MenuKey::kRight},   {kVkUp, MenuKey::kUp},
    {kVkDown, MenuKey::kDown},     {kVkReturn, MenuKey::kEnter},  {kVkSpace, MenuKey::kSpace},
    {kVkEscape, MenuKey::kEscape}, {kVkF10, MenuKey::kF10},
};

// With the menus closed, a plain letter finds no rule and is left to the window, while the same
// letter with Alt looks for a title.
const Rule* RuleFor(Mode mode, MenuKey key, bool alt) {
  for (const Rule& rule : kRules) {
    if (rule.mode == mode && rule.key == key && (alt || !rule.needs_alt)) return &rule;
  }
  return nullptr;
}

bool HasMnemonic(const MenuItem& item, uint32_t letter) {
  MenuLabel label = ParseMenuLabel(item.text());
  if (label.underline < 0) return false;
  // Only the label's character is raised to upper case, so the letter must arrive as an upper-case
  // code: 'F' matches "&file", 'f' would not.
  return static_cast<uint32_t>(std::towupper(label.text[label.underline])) == letter;
}

int ChildWithMnemonic(const MenuItem& parent, uint32_t letter) {
  // When two children share a mnemonic, the first one wins, and the later one can't be reached by
  // its letter.
  for (size_t i = 0; i < parent.child_count(); ++i) {
    const MenuItem& child = *parent.child(i);
    if (child.type() != MenuItem::Type::kSeparator && HasMnemonic(child, letter)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The next selectable row from `row` in steps of +1 or -1, wrapping; from
// -1 the first (or, going up, the last). -1 when there is none.
int StepRow(const MenuItem& popup, int row, int step) {
  const int count = static_cast<int>(popup.child_count());
  if (count == 0) return -1;
  // With no row highlighted, the start lies just outside the list: stepping from -1 lands on 0,
  // and stepping back from count lands on the last row.
  int at = row < 0 ? (step > 0 ? -1 : count) : row;
  // At most count steps are taken, the last of which comes back to the starting row. A lone
  // selectable row thus keeps its highlight, and a popup of nothing but separators ends the loop.
  for (int i = 0; i < count; ++i) {
    // The remainder of a negative number is negative, so count is added before the second one:
    // from row 0 of 4 going up, -1 becomes 3.
    at = ((at + step) % count + count) % count;
    if (IsSelectableRow(popup, at)) return at;
  }
  return -1;
}

int FirstRow(const MenuItem& popup) { return StepRow(popup, -1, 1); }

bool IsPopupRow(const MenuItem& popup, int row) {
  return IsSelectableRow(popup, row) && popup.child(row)->type() == MenuItem::Type::kPopup;
}

// The popup and index are taken by value because CloseMenus empties the levels that the caller
// read them from.
MenuOutcome Choose(MenuState& state, MenuItem* popup, int index) {
  CloseMenus(state);
  MenuOutcome outcome;
  outcome.taken = true;
  outcome.popup = popup;
  outcome.index = static_cast<size_t>(index);
  return outcome;
}

// A title's drop-down opens; a title that is a command runs.
MenuOutcome EnterTitle(MenuItem& bar, MenuState& state, int title) {
  // Only a kString title runs. A title of another type goes to OpenTitle, which opens a popup and
  // merely selects the rest.
  if (bar.child(title)->type() == MenuItem::Type::kString) return Choose(state, &bar, title);
  OpenTitle(bar, state, title, true);
  return {};
}

MenuOutcome ChooseRow(MenuState& state) {
  MenuState::Level& level = state.levels.back();
  if (!IsSelectableRow(*level.popup, level.row)) return {};
  if (IsPopupRow(*level.popup, level.row)) {
    // OpenSubmenu changes the vector that level refers into, so level must not be used after this
    // call.
    OpenSubmenu(state, state.levels.size() - 1, true);
    return {};
  }
  return Choose(state, level.popup, level.row);
}

MenuOutcome Perform(MenuItem& bar, MenuState& state, Action action, uint32_t letter) {
  const int titles = static_cast<int>(bar.child_count());
  // Without titles there is nothing to select, and the remainders below would divide by zero. The
  // state stays as it was, so with closed menus the key is not taken.
  if (titles == 0) return {};
  const int next = (state.title + 1) % titles;
  // The count is added first so that going left from title 0 doesn't turn negative: with 3 titles,
  // (0 + 3 - 1) % 3 is 2.
  const int previous = (state.title + titles - 1) % titles;
  switch (action) {
    case Action::kSelectFirstTitle:
      state.mode = Mode::kTitles;
      state.title = 0;
      state.levels.clear();
      return {};
    case Action::kClose:
      CloseMenus(state);
      return {};
    case Action::kPreviousTitle:
      state.title = previous;
      return {};
    case Action::kNextTitle:
      state.title = next;
      return {};
    case Action::kOpenTitle:
      return EnterTitle(bar, state, state.title);
    case Action::kTitleMnemonic: {
      int title = ChildWithMnemonic(bar, letter);
      // An unmatched letter leaves the state alone, so Alt with such a letter passes on to the
      // window while the menus are closed.
      if (title < 0) return {};
      return EnterTitle(bar, state, title);
    }
    case Action::kPreviousRow:
    case Action::kNextRow: {
      MenuState::Level& level = state.levels.back();
      level.row = StepRow(*level.popup, level.row, action == Action::kNextRow ? 1 : -1);
      return {};
    }
    case Action::kChooseRow:
      return ChooseRow(state);
    case Action::kRowMnemonic: {
      MenuState::Level& level = state.levels.back();
      int row = RowWithMnemonic(*level.popup, letter);
      if (row < 0) return {};
      level.row = row;
      return ChooseRow(state);
    }
    case Action::kRightward: {
      const MenuState::Level& level = state.levels.back();
      if (IsPopupRow(*level.popup, level.row)) {
        OpenSubmenu(state, state.levels.size() - 1, true);
      } else {
        // Moving sideways onto a title that is a command only selects it and drops to the titles
        // mode; it takes Enter, Down or its mnemonic to run it.
        OpenTitle(bar, state, next, true);
      }
      return {};
    }
    case Action::kLeftward:
      if (state.levels.size() > 1) {
        // Only the deepest drop-down goes. The parent level keeps its row, so the submenu's entry
        // is highlighted again.
        KeepLevels(state, state.levels.size() - 1);
      } else {
        OpenTitle(bar, state, previous, true);
      }
      return {};
    case Action::kCloseLevel:
      // From the first drop-down this leaves no levels, and KeepLevels then falls back to the
      // titles mode; a second Escape closes the menus.
      KeepLevels(state, state.levels.size() - 1);
      return {};
  }
  return {};
}

}  // namespace

MenuKey MenuKeyFor(uint32_t virtual_key) {
  // The codes of letters and digits equal their characters, which is why Key can pass the code
  // itself on as the letter to match.
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
    return MenuKey::kLetter;
  }
  for (const KeyName& name : kKeyNames) {
    if (name.virtual_key == virtual_key) return name.key;
  }
  return MenuKey::kOther;
}

bool IsSelectableRow(const MenuItem& popup, int row) {
  return row >= 0 && static_cast<size_t>(row) < popup.child_count() &&
         popup.child(row)->type() != MenuItem::Type::kSeparator;
}

int RowWithMnemonic(const MenuItem& popup, uint32_t letter) {
  return ChildWithMnemonic(popup, letter);
}

void OpenTitle(const MenuItem& bar, MenuState& state, int title, bool highlight_first) {
  // A title out of range changes nothing, so menus that are open stay open.
  if (title < 0 || static_cast<size_t>(title) >= bar.child_count()) return;
  state.title = title;
  state.levels.clear();
  MenuItem* item = bar.child(title);
  if (item->type() != MenuItem::Type::kPopup) {
    state.mode = Mode::kTitles;
    return;
  }
  state.mode = Mode::kOpen;
  state.levels.push_back({item, highlight_first ? FirstRow(*item) : -1});
}

void OpenSubmenu(MenuState& state, size_t level, bool highlight_first) {
  if (level >= state.levels.size()) return;
  const MenuState::Level& at = state.levels[level];
  if (!IsPopupRow(*at.popup, at.row)) return;
  // The submenu is fetched before the levels change: the push below may move the vector's storage,
  // after which the reference must not be used.
  MenuItem* submenu = at.popup->child(at.row);
  KeepLevels(state, level + 1);
  state.levels.push_back({submenu, highlight_first ? FirstRow(*submenu) : -1});
}

void KeepLevels(MenuState& state, size_t depth) {
  // Levels are only ever cut here. Growing the vector would add entries whose popup is null.
  if (depth < state.levels.size()) state.levels.resize(depth);
  // The last drop-down gone, its title stays selected.
  if (state.levels.empty() && state.mode == Mode::kOpen) state.mode = Mode::kTitles;
}

void CloseMenus(MenuState& state) {
  state.mode = Mode::kClosed;
  state.title = -1;
  state.levels.clear();
}

MenuOutcome PressMenuKey(MenuItem& bar, MenuState& state, MenuKey key, uint32_t letter, bool alt) {
  const bool was_active = state.active();
  MenuOutcome outcome;
  if (const Rule* rule = RuleFor(state.mode, key, alt)) {
    outcome = Perform(bar, state, rule->action, letter);
  }
  // Three cases count as taken: the menus were active before, as when Escape closes them; they are
  // active now, as when F10 selects a title; or a command was chosen, as when Alt and a letter run
  // a title from closed menus, which are closed again by now.
  outcome.taken = was_active || state.active() || outcome.popup;
  return outcome;
}

MenuOutcome MenuKeyboard::Key(MenuItem& bar, MenuState& state, uint32_t virtual_key, bool alt,
                              bool down) {
  if (virtual_key == kVkMenu) {
    if (down) {
      // Pressing Alt arms the tap, any other key press disarms it, and the release acts only if it
      // is still armed.
      alt_alone_ = true;
      return {state.active()};
    }
    const bool tap = alt_alone_;
    alt_alone_ = false;
    // The release itself counts as the key press, and its rules don't ask for Alt to be held.
    if (tap) return PressMenuKey(bar, state, MenuKey::kAltTap, 0, false);
    return {state.active()};
  }
  // Releases of other keys leave the tap armed, so letting go of a key that was down before Alt
  // doesn't spoil it.
  if (!down) return {state.active()};
  alt_alone_ = false;
  return PressMenuKey(bar, state, MenuKeyFor(virtual_key), virtual_key, alt);
}

}  // namespace cvr::ui
