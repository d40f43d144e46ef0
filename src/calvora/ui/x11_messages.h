#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calvora/ui/window_messages.h"

namespace cvr::ui {

// What the window looked up for a key event: the keysyms of the key's first
// two levels (the second is the keypad's digit) and the text it types.
struct KeyLookup {
  KeySym base = NoSymbol;
  KeySym second = NoSymbol;
  std::u16string text;
};

// The virtual-key code of a key, 0 for none. Keypad keys follow NumLock
// (Mod2): digits with it, moves without.
uint32_t VirtualKeyFor(KeySym base, KeySym second, unsigned int state);

// Turns X events into the window messages a window procedure handles.
// Remembers the virtual key of each key pressed, so its release gets the
// same one even when NumLock changed in between.
class XMessageTranslator {
 public:
  XMessageTranslator(Atom wm_protocols, Atom wm_delete_window)
      : wm_protocols_(wm_protocols), wm_delete_window_(wm_delete_window) {}

  // `key` is read for key events only.
  std::vector<Message> Translate(const XEvent& event, const KeyLookup& key = {});

 private:
  Atom wm_protocols_;
  Atom wm_delete_window_;
  std::array<uint32_t, 256> pressed_{};
};

}  // namespace cvr::ui
