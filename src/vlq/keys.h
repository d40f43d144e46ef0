#pragma once

#include <cstdint>

namespace vlq {

// Keys that give no character, as the host maps them.
enum class SpecialKey : int32_t {
  None = 0,
  Up = 1,
  Down = 2,
  Left = 3,
  Right = 4,
  PageUp = 5,
  PageDown = 6,
  Home = 7,
  End = 8,
  Tab = 9,
  Backspace = 10,
  Insert = 11,
  Delete = 12,
  Enter = 13,
  Escape = 14,
  F1 = 15,
  F12 = 26,
};

// Held modifiers, a bit each.
enum ModifierKeys : int32_t {
  kModifierNone = 0,
  kModifierCtrl = 1,
  kModifierShift = 2,
  kModifierAlt = 4,
  kModifierSuper = 8,
};

}  // namespace vlq
