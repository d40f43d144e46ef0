/*
 * Holds the logic shared by bars with a draggable handle: which skins an axis uses, how a value is
 * kept in range and how the axis is read from a layout node. SetAxis and SetValue return whether
 * anything changed, so a caller can skip follow-up work.
 */
#include "vlq/elements/bar_range.h"

#include "vlq/event.h"
#include "vlq/parse_node.h"

namespace vlq::elements::parts {

bool BarRange::SetAxis(Element* bar, Axis new_axis, const Skins& skins) {
  // A new range starts at Axis::Y, so a first call with Y stops here and sets no skin.
  if (new_axis == axis) return false;
  axis = new_axis;
  bool x = axis == Axis::X;
  bar->SetSkinBg(NameId(x ? skins.bar_x : skins.bar_y), true);
  handle.SetSkinBg(NameId(x ? skins.handle_x : skins.handle_y), true);
  bar->Invalidate();
  return true;
}

bool BarRange::SetValue(double new_value) {
  if (new_value > max) {
    new_value = max;
  } else if (new_value < min) {
    new_value = min;
  }
  if (new_value == value) return false;
  value = new_value;
  return true;
}

void ReadBarAxis(Element* bar, InflateArgs& args) {
  Axis axis = args.node->GetValueString("axis", "x") == "x" ? Axis::X : Axis::Y;
  bar->SetAxis(axis);
  Gravity gravity = axis == Axis::Y ? Gravity::Top | Gravity::Bottom : Gravity::Left | Gravity::Right;
  if (gravity != bar->GetGravity()) {
    bar->SetGravity(gravity);
    bar->MarkLayoutDirty(InvalidationMode::Recursive);
  }
}

bool IsArrowKey(SpecialKey key) {
  return key == SpecialKey::Up || key == SpecialKey::Down || key == SpecialKey::Left || key == SpecialKey::Right;
}

}  // namespace vlq::elements::parts
