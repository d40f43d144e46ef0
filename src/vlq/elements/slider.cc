/*
 * Maps a number between two limits to the place of a handle along the bar, and maps drags, wheel
 * turns and arrow keys back to a number. Input goes through SetDoubleValue, which stores the value
 * in the range, moves the handle and then dispatches Changed. UpdateHandle also derives the pixels
 * per unit that dragging depends on, so it has to run whenever the size or the limits change.
 */
#include "vlq/elements/slider.h"

#include "vlq/element_listener.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"

namespace vlq::elements {

namespace {
const parts::BarRange::Skins kSkins{"SliderBgX", "SliderFgX", "SliderBgY", "SliderFgY"};
}

Slider::Slider() {
  SetFocusable(true);
  AddChild(&range_.handle);
  SetAxis(Axis::X);
}

// The handle lives inside range_, which is destroyed before the Element base, so it is unlinked
// while it still exists.
Slider::~Slider() { RemoveChild(&range_.handle); }

void Slider::SetAxis(Axis axis) { range_.SetAxis(this, axis, kSkins); }

void Slider::LoadFromNode(InflateArgs& args) {
  parts::ReadBarAxis(this, args);
  double min = args.node->GetValueFloat("min", float(range_.min));
  double max = args.node->GetValueFloat("max", float(range_.max));
  SetLimits(min, max);
  Element::LoadFromNode(args);
}

void Slider::SetLimits(double min, double max) {
  // Crossed limits collapse onto the maximum: 10 and 4 become 4 and 4. The negated comparison also
  // catches a minimum that is NaN.
  if (!(min <= max)) min = max;
  if (min == range_.min && max == range_.max) return;
  range_.min = min;
  range_.max = max;
  WeakElementPointer self(this);
  // Applies the new limits to the current value. If the value stays the same this returns early,
  // so the handle still has to be placed afterwards.
  SetDoubleValue(range_.value);
  // A handler of the changed event may have deleted the slider.
  if (self.Get()) UpdateHandle();
}

// The event goes out last: a handler may delete the slider, so no member may be touched after the
// dispatch.
void Slider::SetDoubleValue(double value) {
  if (!range_.SetValue(value)) return;
  UpdateHandle();
  Event changed(EventType::Changed);
  DispatchEvent(this, changed);
}

void Slider::UpdateHandle() {
  Element& handle = range_.handle;
  double span = range_.max - range_.min;
  // With no span there is nothing to divide by. The handle gets an empty rectangle, and the zero
  // scale makes OnEvent ignore drags.
  if (!(span > 0)) {
    range_.pixels_per_unit = 0;
    handle.SetRect(Rect());
    return;
  }
  PreferredSize handle_size = handle.GetPreferredSize(SizeConstraints{});
  int hw = handle_size.pref_w, hh = handle_size.pref_h;
  const Rect& rect = GetRect();
  if (range_.axis == Axis::X) {
    // The handle's own width is not part of its travel. A width of 110, a handle of 10 and limits
    // 0 to 100 give 1 pixel per unit, so 30 puts it at x = 30.
    range_.pixels_per_unit = (rect.w - hw) / span;
    int offset = int((range_.value - range_.min) * range_.pixels_per_unit);
    handle.SetRect(Rect(offset, (rect.h - hh) / 2, hw, hh));
  } else {
    range_.pixels_per_unit = (rect.h - hh) / span;
    int offset = int((range_.value - range_.min) * range_.pixels_per_unit);
    // Measured from the bottom edge: with height 110, a handle of 10 and an offset of 30, y is 110
    // - 30 - 10 = 70.
    handle.SetRect(Rect((rect.w - hw) / 2, rect.h - offset - hh, hw, hh));
  }
}

void Slider::OnResized(int, int) { UpdateHandle(); }

// The sign lets one key mapping serve both axes. For 0 to 100, Up subtracts the step: a horizontal
// slider goes down by 1, a vertical one goes up by 1.
double Slider::Step() const {
  double step = (range_.max - range_.min) / 100;
  return range_.axis == Axis::Y ? -step : step;
}

bool Slider::OnEvent(const Event& event) {
  if (event.type == EventType::PointerMove && captured_element == &range_.handle) {
    // The scale is zero for an empty range and negative when the handle is longer than the bar;
    // the drag is then consumed without effect.
    if (range_.pixels_per_unit <= 0) return true;
    SetDoubleValue(range_.Dragged(range_.axis == Axis::X ? event.target_x - pointer_down_x
                                                         : pointer_down_y - event.target_y));
    return true;
  }
  if (event.type == EventType::Wheel) {
    WeakElementPointer self(this);
    double before = range_.value;
    SetDoubleValue(range_.value + event.delta_y * Step());
    // A wheel turn that changes nothing, as at a limit, is passed on to the base class instead of
    // being consumed. The self check comes first because range_ is gone if a handler deleted the
    // slider.
    if (!self.Get() || range_.value != before) return true;
    return Element::OnEvent(event);
  }
  if (event.type == EventType::KeyDown) {
    switch (event.special_key) {
      case SpecialKey::Up:
      case SpecialKey::Left:
        SetDoubleValue(range_.value - Step());
        return true;
      case SpecialKey::Down:
      case SpecialKey::Right:
        SetDoubleValue(range_.value + Step());
        return true;
      default:
        break;
    }
  }
  if (event.type == EventType::KeyUp && parts::IsArrowKey(event.special_key)) return true;
  return Element::OnEvent(event);
}

void Slider::RegisterInflater() { RegisterWidgetInflater<Slider>("Slider", ValueType::Float, false); }

}  // namespace vlq::elements
