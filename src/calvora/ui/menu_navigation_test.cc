/*
 * Plays scripted key sequences against one fixed menu tree and compares the result as text. Play
 * turns key names into press and release events, and Send hands each to the MenuKeyboard together
 * with the shared MenuState, noting the label of a chosen command. Describe then writes the state
 * as a short string to hold against the expected one. State, keyboard and chosen list are reset
 * before each case, while the tree is kept. A second test feeds the same kinds of keys to a bar
 * without titles.
 */
#include "calvora/ui/menu_navigation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calvora/ui/window_messages.h"

namespace cvr::ui {
namespace {

using Type = MenuItem::Type;

// Returns the label without its mnemonic mark, so "E&xit" is compared as "Exit". Each character is
// narrowed to one byte, which keeps the text intact only for ASCII labels such as those in
// BuildBar.
std::string Label(const MenuItem& item) {
  std::string out;
  for (wchar_t c : ParseMenuLabel(item.text()).text) out.push_back(static_cast<char>(c));
  return out;
}

// File: Open, a rule, Exit. Edit: Copy, Find (Next, Previous), a rule,
// Paste. Help: nothing. Run: a command on the bar itself.
MenuItemPtr BuildBar() {
  auto command = [](const wchar_t* text) { return MenuItem::Create(Type::kString, text); };
  // The order of the children matters: File, Edit, Help and Run are titles 0 to 3, and the
  // expected states rely on Left from File wrapping round to Run.
  auto bar = MenuItem::Create(Type::kNormal);
  auto file = MenuItem::Create(Type::kPopup, L"&File");
  file->AddChild(command(L"&Open"));
  file->AddChild(MenuItem::Create(Type::kSeparator));
  file->AddChild(command(L"E&xit"));
  bar->AddChild(std::move(file));
  auto edit = MenuItem::Create(Type::kPopup, L"&Edit");
  edit->AddChild(command(L"&Copy"));
  auto find = MenuItem::Create(Type::kPopup, L"&Find");
  find->AddChild(command(L"&Next"));
  find->AddChild(command(L"&Previous"));
  edit->AddChild(std::move(find));
  edit->AddChild(MenuItem::Create(Type::kSeparator));
  edit->AddChild(command(L"&Paste"));
  bar->AddChild(std::move(edit));
  bar->AddChild(MenuItem::Create(Type::kPopup, L"&Help"));
  bar->AddChild(command(L"&Run"));
  return bar;
}

// "closed", "titles Edit", or the open levels with their highlighted rows:
// "open Edit[Find] > Find[Next]".
std::string Describe(const MenuItem& bar, const MenuState& state) {
  switch (state.mode) {
    case MenuState::Mode::kClosed:
      return "closed";
    case MenuState::Mode::kTitles:
      return "titles " + Label(*bar.child(state.title));
    case MenuState::Mode::kOpen:
      break;
  }
  std::string out = "open";
  for (size_t i = 0; i < state.levels.size(); ++i) {
    const MenuState::Level& level = state.levels[i];
    out += (i ? " > " : " ") + Label(*level.popup) + "[";
    // A negative row means nothing is highlighted, as in the childless Help, which prints
    // "Help[]". The check keeps child() from being asked for such a row.
    if (level.row >= 0) out += Label(*level.popup->child(level.row));
    out += "]";
  }
  return out;
}

struct Case {
  std::vector<std::string> keys;
  std::string state;
  std::string chosen;    // the command run, "" for none
  // Cases that leave this out expect the last key to be taken, even when it changes nothing: Q
  // after F10 stays on File and still counts as taken.
  bool last_taken = true;  // whether the menus took the last key
};

class MenuKeysTest : public ::testing::Test {
 protected:
  // Plays keys as a user types them: "Alt+F" holds Alt around F, "AltTap"
  // presses and releases Alt alone, "Alt-click" clicks while Alt is down;
  // anything else is one key pressed and released.
  void Play(const std::vector<std::string>& keys) {
    static const std::map<std::string, uint32_t> kNamed = {
        {"F10", kVkF10}, {"Left", kVkLeft},     {"Right", kVkRight}, {"Up", kVkUp},
        {"Down", kVkDown}, {"Enter", kVkReturn}, {"Space", kVkSpace}, {"Esc", kVkEscape},
        {"Tab", kVkTab}};
    for (const std::string& key : keys) {
      if (key == "AltTap" || key == "Alt-click") {
        Send(kVkMenu, false, true);
        // Cancelling between press and release keeps the release from counting as a tap, so the
        // menus stay closed and leave it to the window.
        if (key == "Alt-click") keyboard_.CancelAltTap();
        // A tap is complete only on release, so that event's answer is the one kept.
        last_taken_ = Send(kVkMenu, false, false);
      } else if (key.rfind("Alt+", 0) == 0) {
        Send(kVkMenu, false, true);
        // The answer kept is that of the letter's press; the two releases that follow do not
        // overwrite it.
        last_taken_ = Send(uint32_t(key[4]), true, true);
        Send(uint32_t(key[4]), true, false);
        Send(kVkMenu, true, false);
      } else {
        // Any name not in the table sends its first character as the key code. Virtual key codes
        // of letters equal their capital ASCII codes, so letters must be written in capitals, and
        // a misspelt name would quietly send its first letter.
        uint32_t vk = kNamed.count(key) ? kNamed.at(key) : uint32_t(key[0]);
        last_taken_ = Send(vk, false, true);
        Send(vk, false, false);
      }
    }
  }

  bool Send(uint32_t vk, bool alt, bool down) {
    MenuOutcome outcome = keyboard_.Key(*bar_, state_, vk, alt, down);
    // The popup is set only when a command was chosen, and popup and index together find it. For
    // Run the popup is the bar itself.
    if (outcome.popup) chosen_.push_back(Label(*outcome.popup->child(outcome.index)));
    return outcome.taken;
  }

  MenuItemPtr bar_ = BuildBar();
  MenuKeyboard keyboard_;
  MenuState state_;
  // A list rather than one string, so a command reported twice fails the case.
  std::vector<std::string> chosen_;
  bool last_taken_ = false;
};

TEST_F(MenuKeysTest, KeySequences) {
  // Rows as an example: in Edit, Up from Copy wraps to Paste, and a second Up passes over the rule
  // to Find. In File, Down from Open passes over the rule to Exit.
  const Case cases[] = {
      // The strip: F10 or a tap of Alt selects the first title.
      {{"F10"}, "titles File", ""},
      {{"AltTap"}, "titles File", ""},
      {{"F10", "Right"}, "titles Edit", ""},
      {{"F10", "Left"}, "titles Run", ""},
      {{"F10", "Right", "Down"}, "open Edit[Copy]", ""},
      {{"F10", "Enter"}, "open File[Open]", ""},
      {{"F10", "E"}, "open Edit[Copy]", ""},
      {{"F10", "Q"}, "titles File", ""},
      {{"F10", "Tab"}, "titles File", ""},
      {{"F10", "Esc"}, "closed", "", true},
      {{"F10", "F10"}, "closed", "", true},
      {{"AltTap", "AltTap"}, "closed", "", true},
      {{"F10", "Left", "Enter"}, "closed", "Run"},
      // A drop-down: rows wrap and skip rules.
      {{"Alt+F"}, "open File[Open]", ""},
      {{"Alt+F", "Down"}, "open File[Exit]", ""},
      {{"Alt+F", "Down", "Down"}, "open File[Open]", ""},
      {{"Alt+F", "Up"}, "open File[Exit]", ""},
      {{"Alt+F", "Down", "Enter"}, "closed", "Exit"},
      {{"Alt+F", "Space"}, "closed", "Open"},
      {{"Alt+F", "X"}, "closed", "Exit"},
      {{"Alt+F", "Alt+X"}, "closed", "Exit"},
      {{"Alt+F", "Q"}, "open File[Open]", ""},
      {{"Alt+F", "Right"}, "open Edit[Copy]", ""},
      {{"Alt+F", "Left"}, "titles Run", ""},
      {{"Alt+F", "Esc"}, "titles File", ""},
      {{"Alt+F", "Esc", "Esc"}, "closed", "", true},
      {{"Alt+F", "F10"}, "closed", "", true},
      {{"Alt+F", "AltTap"}, "closed", "", true},
      {{"Alt+H"}, "open Help[]", ""},
      {{"Alt+H", "Down", "Enter"}, "open Help[]", ""},
      {{"Alt+H", "Right"}, "titles Run", ""},
      {{"Alt+R"}, "closed", "Run"},
      // Submenus.
      {{"Alt+E", "F"}, "open Edit[Find] > Find[Next]", ""},
      {{"Alt+E", "Down", "Right"}, "open Edit[Find] > Find[Next]", ""},
      {{"Alt+E", "Down", "Enter"}, "open Edit[Find] > Find[Next]", ""},
      {{"Alt+E", "Down", "Right", "Down", "Enter"}, "closed", "Previous"},
      {{"Alt+E", "F", "P"}, "closed", "Previous"},
      {{"Alt+E", "Down", "Right", "Left"}, "open Edit[Find]", ""},
      {{"Alt+E", "Down", "Right", "Esc"}, "open Edit[Find]", ""},
      {{"Alt+E", "Down", "Right", "Esc", "Esc"}, "titles Edit", ""},
      {{"Alt+E", "Down", "Right", "Esc", "Esc", "Esc"}, "closed", "", true},
      {{"Alt+E", "Down", "Right", "Right"}, "open Help[]", ""},
      {{"Alt+E", "Up", "Up"}, "open Edit[Find]", ""},
      // Keys the closed menus leave to the window.
      {{"Down"}, "closed", "", false},
      {{"Enter"}, "closed", "", false},
      {{"F"}, "closed", "", false},
      {{"Alt+Q"}, "closed", "", false},
      {{"Alt-click"}, "closed", "", false},
      {{"Alt+F", "Enter", "Down"}, "closed", "Open", false},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& key : c.keys) trace += key + " ";
    SCOPED_TRACE(trace);
    state_ = MenuState();
    // A new keyboard drops any Alt press remembered from the case before.
    keyboard_ = MenuKeyboard();
    chosen_.clear();
    // Held through Play and Describe, which both walk the tree, and released at the end of each
    // pass.
    auto lock = LockMenuTree();
    Play(c.keys);
    EXPECT_EQ(Describe(*bar_, state_), c.state);
    // An empty expectation becomes an empty list, not a list holding one empty string, so any
    // command run fails the case.
    EXPECT_EQ(chosen_, c.chosen.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.chosen});
    EXPECT_EQ(last_taken_, c.last_taken);
  }
}

TEST_F(MenuKeysTest, AnEmptyBarTakesNoKey) {
  auto empty = MenuItem::Create(Type::kNormal);
  // With Alt held and titles present, F could open a menu and F10 could select a title; here there
  // is nothing to select.
  for (uint32_t vk : {uint32_t(kVkF10), uint32_t('F')}) {
    EXPECT_FALSE(keyboard_.Key(*empty, state_, vk, true, true).taken);
    EXPECT_FALSE(state_.active());
  }
  // A whole tap needs both events, so the release alone is checked for being taken.
  keyboard_.Key(*empty, state_, kVkMenu, false, true);
  EXPECT_FALSE(keyboard_.Key(*empty, state_, kVkMenu, false, false).taken);
  EXPECT_FALSE(state_.active());
}

}  // namespace
}  // namespace cvr::ui
