/*
 * Defines the event passed between elements, with its kinds, special keys and modifier bits. The
 * constructor fills in the type, position, modifiers and touch flag; a sender sets the target,
 * key, wheel deltas or ref_id afterwards, as the type requires.
 */
#pragma once

#include <cstdint>

#include "vlq/name_id.h"
#include "vlq/util/typed_object.h"

namespace vlq {

class Element;

enum class EventType : int32_t {
  Click = 0,
  LongClick = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerMove = 4,
  Wheel = 5,
  Changed = 6,
  KeyDown = 7,
  KeyUp = 8,
  Shortcut = 9,
  ContextMenu = 10,
};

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
  F2 = 16,
  F3 = 17,
  F4 = 18,
  F5 = 19,
  F6 = 20,
  F7 = 21,
  F8 = 22,
  F9 = 23,
  F10 = 24,
  F11 = 25,
  F12 = 26,
};

// Bits of the held modifier keys.
enum ModifierKeys : uint32_t {
  // Each modifier has its own bit, so they combine: Ctrl with Shift is 3.
  kModifierNone = 0,
  kModifierCtrl = 1,
  kModifierShift = 2,
  kModifierAlt = 4,
  kModifierSuper = 8,
};

// An input or notification event, built on the caller's stack for one dispatch.
class Event : public util::TypedObject {
 public:
  VLQ_TYPED_OBJECT(Event, util::TypedObject)

  Event() = default;
  Event(EventType type, int x = 0, int y = 0, uint32_t modifiers = kModifierNone, bool touch = false)
      : type(type), target_x(x), target_y(y), modifierkeys(modifiers), touch(touch) {}

  EventType type = EventType::Click;
  // Not owned. A handler may delete the element, so the pointer can dangle once the event has been
  // handled.
  Element* target = nullptr;
  int32_t target_x = 0, target_y = 0;
  int32_t delta_x = 0, delta_y = 0;
  int32_t count = 1;
  int32_t key = 0;
  SpecialKey special_key = SpecialKey::None;
  uint32_t modifierkeys = kModifierNone;
  // Names what was chosen, such as the command "cut" in a Shortcut event.
  NameId ref_id;
  bool touch = false;
};

}  // namespace vlq
