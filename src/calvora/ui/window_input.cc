// Key and mouse events of a window: its listeners first, then the toolkit
// root.

#include <cmath>

#include "calvora/base/clock.h"
#include "calvora/ui/root_element.h"
#include "calvora/ui/window.h"
#include "calvora/ui/window_messages.h"
#include "vlq/event.h"

namespace cvr::ui {
namespace {

using vlq::SpecialKey;

// Turns a window's key and mouse events into toolkit input and marks an event handled when the
// toolkit takes it. Keys update the tracked modifiers, pass the listeners, then go through
// FeedKey, where CheckShortcut gets the first chance and the root the rest. Except for characters,
// an event that a listener handled goes no further. The modifier flags feed every toolkit event
// built here, and the last click's time and place let OnMouseDown count clicks.
constexpr uint64_t kDoubleClickMs = 600;
constexpr double kDoubleClickDistance = 5.0;
constexpr int32_t kWheelNotch = 120;

struct KeyMapping {
  int32_t virtual_key;
  SpecialKey special;
};

// Function keys are missing because SpecialKeyFor computes them.
constexpr KeyMapping kSpecialKeys[] = {
    {8, SpecialKey::Backspace}, {9, SpecialKey::Tab},       {13, SpecialKey::Enter},
    {27, SpecialKey::Escape},   {33, SpecialKey::PageUp},   {34, SpecialKey::PageDown},
    {35, SpecialKey::End},      {36, SpecialKey::Home},     {37, SpecialKey::Left},
    {38, SpecialKey::Up},       {39, SpecialKey::Right},    {40, SpecialKey::Down},
    {45, SpecialKey::Insert},   {46, SpecialKey::Delete},
};

SpecialKey SpecialKeyFor(int32_t virtual_key) {
  if (virtual_key >= int32_t(kVkF1) && virtual_key <= int32_t(kVkF12)) {
    // Needs F1 to F12 to be consecutive in SpecialKey: 112 gives F1 and 123 gives F1 + 11.
    return SpecialKey(int32_t(SpecialKey::F1) + virtual_key - int32_t(kVkF1));
  }
  for (const KeyMapping& mapping : kSpecialKeys) {
    if (mapping.virtual_key == virtual_key) return mapping.special;
  }
  return SpecialKey::None;
}

// The command of a Ctrl shortcut, or null. `key` is already folded.
const char* ShortcutCommand(int32_t key, SpecialKey special, bool shift) {
  if (key == 'X') return "cut";
  // Insert is matched through `special`, which stays None for characters, so the character '-',
  // also 45, is not taken for it.
  if (key == 'C' || special == SpecialKey::Insert) return "copy";
  if (key == 'V') return "paste";
  if (key == 'A') return "selectall";
  // Shift swaps the two: Z is undo and Y redo, with Shift Z is redo and Y undo.
  if (key == 'Y' || key == 'Z') return (key == 'Z') == !shift ? "undo" : "redo";
  if (key == 'N') return "new";
  if (key == 'O') return "open";
  if (key == 'S') return "save";
  if (key == 'W') return "close";
  if (special == SpecialKey::PageUp) return "prev_doc";
  if (special == SpecialKey::PageDown) return "next_doc";
  return nullptr;
}

}  // namespace

uint32_t Window::GetModifierKeys() const {
  uint32_t keys = vlq::kModifierNone;
  if (modifier_ctrl_) keys |= vlq::kModifierCtrl;
  if (modifier_shift_) keys |= vlq::kModifierShift;
  if (modifier_alt_) keys |= vlq::kModifierAlt;
  if (modifier_super_) keys |= vlq::kModifierSuper;
  return keys;
}

uint32_t Window::ClickTimeMs() {
  // Dividing the frequency first gives ticks per millisecond and avoids a multiplication of the
  // counter that could overflow.
  return uint32_t(HostCounter() / (kHostCounterFrequency / 1000));
}

void Window::OnKeyDown(KeyEvent* event) {
  // Comes before the listeners, so they and the shortcut check already see the new modifier state.
  TrackModifier(event->key_code(), true);
  on_key_down.FireEvent(event);
  if (!event->is_handled()) FeedKey(event, true, false);
}

void Window::OnKeyUp(KeyEvent* event) {
  TrackModifier(event->key_code(), false);
  on_key_up.FireEvent(event);
  if (!event->is_handled()) FeedKey(event, false, false);
}

void Window::OnKeyChar(KeyEvent* event) {
  // A character is a press and a release whatever the listeners do.
  FeedKey(event, true, true);
  // Runs between the two halves, so listeners find the event already handled if the toolkit took
  // the press.
  on_key_char.FireEvent(event);
  FeedKey(event, false, true);
}

void Window::TrackModifier(int32_t virtual_key, bool down) {
  // Every key event counts, handled or not, so a release a listener took
  // does not leave the key held.
  if (virtual_key == int32_t(kVkShift)) modifier_shift_ = down;
  if (virtual_key == int32_t(kVkControl)) modifier_ctrl_ = down;
  if (virtual_key == int32_t(kVkLeftSuper)) modifier_super_ = down;
}

void Window::FeedKey(KeyEvent* event, bool down, bool character) {
  // There is no root before the toolkit is attached or after OnDestroy.
  if (!root_element_) return;
  SpecialKey special = SpecialKey::None;
  if (!character) {
    int32_t code = event->key_code();
    if (code == int32_t(kVkApplications)) {
      // Without focus, or on the press, the key goes on below as an unmapped one.
      if (!down && vlq::Element::focused_element) {
        vlq::Event menu(vlq::EventType::ContextMenu, 0, 0, GetModifierKeys());
        menu.count = 1;
        vlq::Element::DispatchEvent(vlq::Element::focused_element, menu);
        // Handled whether or not the element used the menu event.
        event->set_handled(true);
        return;
      }
    } else {
      special = SpecialKeyFor(code);
    }
  }
  if (CheckShortcut(event, special, down, character)) return;
  int32_t key = 0;
  if (character) {
    int32_t code = event->key_code();
    // Control codes carry no text: 9 and 127 to 159 become 0, 'a' and 160 stay. Key events keep 0,
    // since their text comes as a character.
    key = (code < 32 || (code >= 127 && code <= 159)) ? 0 : code;
  }
  if (root_element_->FeedKey(key, special, GetModifierKeys(), down)) event->set_handled(true);
}

bool Window::CheckShortcut(KeyEvent* event, SpecialKey special, bool down, bool character) {
  vlq::Element* focused = vlq::Element::focused_element;
  // Only presses count, so a release cannot run the command a second time.
  if (!focused || !down || !modifier_ctrl_) return false;
  int32_t key = event->key_code();
  // Key events carry virtual-key codes, where 97-122 are keypad and function
  // keys, not letters.
  if (character && key >= 'a' && key <= 'z') key -= 'a' - 'A';
  const char* command = ShortcutCommand(key, special, modifier_shift_);
  if (!command) return false;
  vlq::Event shortcut(vlq::EventType::Shortcut, 0, 0, GetModifierKeys());
  shortcut.count = 1;
  shortcut.ref_id = vlq::NameId(command);
  // A command the element refuses returns false, and FeedKey then sends the press as an ordinary
  // key.
  if (!vlq::Element::DispatchEvent(focused, shortcut)) return false;
  event->set_handled(true);
  return true;
}

void Window::OnMouseDown(MouseEvent* event) {
  on_mouse_down.FireEvent(event);
  if (event->is_handled() || !root_element_ || event->button() != MouseButton::kLeft) return;
  uint32_t now = ClickTimeMs();
  double distance = std::hypot(double(event->y()) - last_click_y_, double(event->x()) - last_click_x_);
  // Both limits are exclusive. Each click is measured against the one just before it, so a quick
  // third click counts as 3.
  if (now < last_click_time_ + kDoubleClickMs && distance < kDoubleClickDistance) {
    ++click_count_;
  } else {
    click_count_ = 1;
  }
  // Stored even if the toolkit ignores the press; clicks that a listener took have returned above
  // and leave no trace.
  last_click_time_ = now;
  last_click_x_ = event->x();
  last_click_y_ = event->y();
  if (root_element_->FeedPointerDown(event->x(), event->y(), click_count_, GetModifierKeys())) {
    event->set_handled(true);
  }
}

void Window::OnMouseMove(MouseEvent* event) {
  on_mouse_move.FireEvent(event);
  if (event->is_handled() || !root_element_) return;
  root_element_->FeedPointerMove(event->x(), event->y(), GetModifierKeys());
  // Unlike a press, a move counts as handled whatever the root makes of it.
  event->set_handled(true);
}

void Window::OnMouseUp(MouseEvent* event) {
  on_mouse_up.FireEvent(event);
  if (event->is_handled() || !root_element_) return;
  uint32_t modifiers = GetModifierKeys();
  if (event->button() == MouseButton::kLeft) {
    if (root_element_->FeedPointerUp(event->x(), event->y(), modifiers)) event->set_handled(true);
  } else if (event->button() == MouseButton::kRight) {
    // Brings the hovered element up to date with the release point before it is read.
    root_element_->FeedPointerMove(event->x(), event->y(), modifiers);
    if (vlq::Element* hovered = vlq::Element::hovered_element) {
      int x = event->x(), y = event->y();
      // Changes x and y in place: root point (25, 37) over an element at (20, 30) becomes (5, 7).
      hovered->RootToLocal(x, y);
      vlq::Event menu(vlq::EventType::ContextMenu, x, y, modifiers);
      menu.count = 1;
      vlq::Element::DispatchEvent(hovered, menu);
    }
    event->set_handled(true);
  }
}

void Window::OnMouseWheel(MouseEvent* event) {
  on_mouse_wheel.FireEvent(event);
  // The vertical division below is in whole numbers, so 120 gives -1 and 60 gives 0, with no
  // remainder kept; dx is passed on unscaled.
  if (event->is_handled() || !root_element_) return;
  // A notch away from the user scrolls up by one line.
  if (root_element_->FeedWheel(event->x(), event->y(), event->dx(), event->dy() / -kWheelNotch,
                               GetModifierKeys())) {
    event->set_handled(true);
  }
}

}  // namespace cvr::ui
