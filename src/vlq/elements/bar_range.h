#pragma once

#include "vlq/element.h"

namespace vlq::elements::parts {

// The handle, axis and range that scroll bars and sliders share.
class BarRange {
 public:
  struct Skins {
    const char* bar_x;
    const char* handle_x;
    const char* bar_y;
    const char* handle_y;
  };

  // Switches the bar's and the handle's skins to the pair of the axis (without
  // OnSkinChanged); false when the axis is unchanged.
  bool SetAxis(Element* bar, Axis axis, const Skins& skins);
  // Stores the value clamped to the range; false when that changes nothing.
  bool SetValue(double value);
  // The value moved by a drag of d pixels along the bar.
  double Dragged(int d) const { return value + d / pixels_per_unit; }

  Element handle;
  Axis axis = Axis::Y;
  double value = 0;
  double min = 0;
  double max = 1;
  double pixels_per_unit = 0;
};

// The "axis" key of bars and sliders: "x" (the default) or anything else
// for y; the gravity follows it.
void ReadBarAxis(Element* bar, InflateArgs& args);

bool IsArrowKey(SpecialKey key);

}  // namespace vlq::elements::parts
