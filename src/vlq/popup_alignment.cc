#include "vlq/popup_alignment.h"

#include <algorithm>

namespace vlq {

Rect PopupAlignment::Place(int32_t root_w, int32_t root_h, int32_t pref_w, int32_t pref_h,
                           const Rect& target) const {
  int32_t w = std::min(pref_w, root_w);
  int32_t h = std::min(pref_h, root_h);
  int32_t x, y, tw, th;
  bool vertical = align == Align::Top || align == Align::Bottom;
  if (pos_x != kUnset && pos_y != kUnset) {
    x = pos_x;
    y = pos_y;
    tw = pos_offset_x;
    th = pos_offset_y;
  } else {
    x = target.x;
    y = target.y;
    tw = target.w;
    th = target.h;
    if (vertical) {
      if (expand_to_target_width) w = std::max(w, target.w);
      // A target taller than half the root would leave no room at all;
      // the height never goes negative.
      h = std::max(0, std::min(h, root_h / 2 - target.h));
    }
  }
  if (vertical) {
    // Above or below keeps x, held inside the root.
    if (x > root_w - w) {
      x = root_w - w;
    } else if (x < 0) {
      x = 0;
    }
    if (align == Align::Bottom) {
      y = y + th + h <= root_h ? y + th : y - h;
    } else {
      y = y - h >= 0 ? y - h : y + th;
    }
  } else {
    if (align == Align::Right) {
      x = x + tw + w <= root_w ? x + tw : x - w;
    } else {
      x = x - w >= 0 ? x - w : x + tw;
    }
    y = std::min(y, root_h - h);
  }
  return Rect(x, y, w, h);
}

}  // namespace vlq
