#pragma once

#include <cstdint>

#include "vlq/rect.h"

namespace vlq {

class Element;

// A side of an element, as the tab bar and popups name it.
enum class Align : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// Where a popup opens beside its target.
class PopupAlignment {
 public:
  static constexpr int32_t kUnset = -5555;

  PopupAlignment() = default;
  explicit PopupAlignment(Align align) : align(align) {}

  // The popup's rectangle in the coordinates of the target's top-most
  // ancestor, sized by the popup's preferred size.
  Rect GetAlignedRect(Element* popup, Element* target) const;
  // The same from plain sizes: the root's size, the popup's preferred size
  // and the target's rectangle in root coordinates.
  Rect Place(int32_t root_w, int32_t root_h, int32_t pref_w, int32_t pref_h,
             const Rect& target) const;

  int32_t pos_x = kUnset;
  int32_t pos_y = kUnset;
  // Stand in for the target's size when a position is given.
  int32_t pos_offset_x = 0;
  int32_t pos_offset_y = 0;
  Align align = Align::Bottom;
  bool expand_to_target_width = true;
};

}  // namespace vlq
