/*
 * Turns pointer, wheel and key input into a clamped value and places a child handle to match, for
 * a scroll bar and a slider. Input reaches OnEvent, which computes a new value for SetDoubleValue;
 * that clamps it, moves the handle and then dispatches Changed. UpdateHandle derives
 * pixels_per_unit_ from the bar's size and limits, so OnResized and SetLimits call it again.
 * Dragging divides by the same factor to turn pixels back into value.
 */
#include "vlq/scroll_bar.h"

#include "vlq/widget_inflater.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vlq/event.h"
#include "vlq/parse_node.h"
#include "vlq/screen_metrics.h"

namespace vlq::elements {

namespace {

double Clamp(double value, double min, double max) {
  if (value > max) return max;
  if (value < min) return min;
  return value;
}

bool IsArrowKey(SpecialKey key) {
  return key == SpecialKey::Up || key == SpecialKey::Down || key == SpecialKey::Left || key == SpecialKey::Right;
}

}  // namespace

Axis ReadBarAxis(Element* element, InflateArgs& args) {
  Axis axis = args.node->GetValueString("axis", "x") == "x" ? Axis::X : Axis::Y;
  element->SetAxis(axis);
  Gravity gravity = axis == Axis::Y ? Gravity::Top | Gravity::Bottom : Gravity::Left | Gravity::Right;
  // An unchanged gravity is left alone, which saves a recursive layout.
  if (gravity != element->GetGravity()) {
    element->SetGravity(gravity);
    element->MarkLayoutDirty(InvalidationMode::Recursive);
  }
  return axis;
}

ScrollBar::ScrollBar() {
  AddChild(&handle_);
  // axis_ starts as Y, so this call gets past the early return in SetAxis and sets the first
  // skins. If the field started as X, the bar and its handle would get none.
  SetAxis(Axis::X);
}

// handle_ is a member, so it has to leave the child list before it is destroyed along with this
// object.
ScrollBar::~ScrollBar() { RemoveChild(&handle_); }

void ScrollBar::SetAxis(Axis axis) {
  if (axis == axis_) return;
  axis_ = axis;
  bool x = axis == Axis::X;
  SetSkinBg(NameId(x ? "ScrollBarBgX" : "ScrollBarBgY"), true);
  handle_.SetSkinBg(NameId(x ? "ScrollBarFgX" : "ScrollBarFgY"), true);
  Invalidate();
}

void ScrollBar::LoadFromNode(InflateArgs& args) {
  ReadBarAxis(this, args);
  Element::LoadFromNode(args);
}

void ScrollBar::SetDoubleValue(double value) {
  value = Clamp(value, min_, max_);
  // An unchanged value sends no event, so two widgets that copy each other's value on Changed come
  // to rest.
  if (value == value_) return;
  value_ = value;
  UpdateHandle();
  Event changed(EventType::Changed);
  DispatchEvent(this, changed);
}

void ScrollBar::SetLimits(double min, double max, double visible) {
  if (min >= max) max = min;
  // Written as a negation so that NaN becomes 0 as well as negative sizes.
  if (!(visible >= 0)) visible = 0;
  if (min == min_ && max == max_ && visible == visible_) return;
  min_ = min;
  max_ = max;
  visible_ = visible;
  SetDoubleValue(value_);
  // A drag in progress keeps its grip on screen while the handle moves.
  bool dragging = captured_element == &handle_;
  if (dragging) handle_.LocalToRoot(pointer_down_x, pointer_down_y);
  // Needed even after SetDoubleValue, which returns early when the value still fits, while the new
  // limits change the handle's length and scale.
  UpdateHandle();
  if (dragging) handle_.RootToLocal(pointer_down_x, pointer_down_y);
}

void ScrollBar::UpdateHandle() {
  const Rect& rect = GetRect();
  int length = axis_ == Axis::X ? rect.w : rect.h;
  int thickness = std::min(rect.w, rect.h);
  int thumb = 0;
  if (max_ - min_ > 0 && visible_ > 0) {
    // The whole content is the visible part plus the range. With length 200, limits 0 to 300 and
    // visible 100, the thumb is 100 / 400 x 200 = 50 and a unit is 150 / 300 = 0.5 pixels. The
    // thickness is the lower bound, so a long range still leaves a handle to grab.
    thumb = std::max(int(visible_ / (visible_ + max_ - min_) * length), thickness);
    pixels_per_unit_ = (length - thumb) / (max_ - min_);
  } else {
    pixels_per_unit_ = 0;
  }
  int offset = int(value_ * pixels_per_unit_);
  handle_.SetRect(axis_ == Axis::X ? Rect(offset, 0, thumb, rect.h) : Rect(0, offset, rect.w, thumb));
}

void ScrollBar::OnResized(int, int) { UpdateHandle(); }

bool ScrollBar::OnEvent(const Event& event) {
  if (event.type == EventType::PointerMove && captured_element == &handle_) {
    // Without room to move there is no scale to divide by; the event still counts as handled.
    if (pixels_per_unit_ <= 0) return true;
    // Both positions are relative to the handle, which follows the pointer, so d is the distance
    // since the handle last moved and is added to the current value.
    int d = axis_ == Axis::X ? event.target_x - pointer_down_x : event.target_y - pointer_down_y;
    SetDoubleValue(value_ + d / pixels_per_unit_);
    return true;
  }
  if (event.type == EventType::PointerMove && event.target == this) return true;
  if (event.type == EventType::PointerDown && event.target == this) {
    int handle_at = axis_ == Axis::X ? handle_.GetRect().x : handle_.GetRect().y;
    int press_at = axis_ == Axis::X ? event.target_x : event.target_y;
    // A press on the track pages by one visible length, towards the side of the handle that was
    // pressed.
    SetDoubleValue(handle_at < press_at ? value_ + visible_ : value_ - visible_);
    return true;
  }
  if (event.type == EventType::Wheel) {
    double before = value_;
    SetDoubleValue(value_ + double(GetPixelsPerWheelLine()) * event.delta_y);
    // At a limit nothing moves and the wheel event is reported as unhandled.
    return value_ != before;
  }
  return Element::OnEvent(event);
}

Slider::Slider() {
  SetFocusable(true);
  AddChild(&handle_);
  SetAxis(Axis::X);
}

Slider::~Slider() { RemoveChild(&handle_); }

void Slider::SetAxis(Axis axis) {
  if (axis == axis_) return;
  axis_ = axis;
  bool x = axis == Axis::X;
  SetSkinBg(NameId(x ? "SliderBgX" : "SliderBgY"), true);
  handle_.SetSkinBg(NameId(x ? "SliderFgX" : "SliderFgY"), true);
  Invalidate();
}

void Slider::LoadFromNode(InflateArgs& args) {
  ReadBarAxis(this, args);
  double min = args.node->GetValueFloat("min", float(min_));
  double max = args.node->GetValueFloat("max", float(max_));
  // The limits are in place before the base class loads the rest, so a value set from then on is
  // clamped to them and not to 0 and 1.
  SetLimits(min, max);
  Element::LoadFromNode(args);
}

void Slider::SetLimits(double min, double max) {
  // Limits in the wrong order collapse onto max: 10 and 5 become 5 and 5, which hides the handle.
  if (!(min <= max)) min = max;
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  SetDoubleValue(value_);
  UpdateHandle();
}

void Slider::SetDoubleValue(double value) {
  value = Clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  UpdateHandle();
  Event changed(EventType::Changed);
  DispatchEvent(this, changed);
}

void Slider::UpdateHandle() {
  if (!(max_ - min_ > 0)) {
    pixels_per_unit_ = 0;
    handle_.SetRect(Rect());
    return;
  }
  PreferredSize handle_size = handle_.GetPreferredSize(SizeConstraints{});
  int hw = handle_size.pref_w, hh = handle_size.pref_h;
  const Rect& rect = GetRect();
  if (axis_ == Axis::X) {
    // This turns negative when the handle is wider than the bar; OnEvent ignores drags in that
    // case.
    pixels_per_unit_ = (rect.w - hw) / (max_ - min_);
    int offset = int((value_ - min_) * pixels_per_unit_);
    handle_.SetRect(Rect(offset, (rect.h - hh) / 2, hw, hh));
  } else {
    pixels_per_unit_ = (rect.h - hh) / (max_ - min_);
    int offset = int((value_ - min_) * pixels_per_unit_);
    // The offset counts from the bottom. With height 200, a handle of 20 and limits 0 to 1, the
    // scale is 180; value 0.25 gives offset 45 and a top edge at 200 - 45 - 20 = 135.
    handle_.SetRect(Rect((rect.w - hw) / 2, rect.h - offset - hh, hw, hh));
  }
}

void Slider::OnResized(int, int) { UpdateHandle(); }

// One hundredth of the range, negated for a vertical slider. Up subtracts the step, so it raises a
// vertical slider, while Left lowers a horizontal one.
double Slider::Step() const {
  double step = (max_ - min_) / 100;
  return axis_ == Axis::Y ? -step : step;
}

bool Slider::OnEvent(const Event& event) {
  if (event.type == EventType::PointerMove && captured_element == &handle_) {
    if (pixels_per_unit_ <= 0) return true;
    // The vertical difference is reversed because the value grows upward.
    int d = axis_ == Axis::X ? event.target_x - pointer_down_x : pointer_down_y - event.target_y;
    SetDoubleValue(value_ + d / pixels_per_unit_);
    return true;
  }
  if (event.type == EventType::Wheel) {
    double before = value_;
    SetDoubleValue(value_ + event.delta_y * Step());
    if (value_ != before) return true;
    return Element::OnEvent(event);
  }
  if (event.type == EventType::KeyDown) {
    switch (event.special_key) {
      case SpecialKey::Up:
      case SpecialKey::Left:
        SetDoubleValue(value_ - Step());
        return true;
      case SpecialKey::Down:
      case SpecialKey::Right:
        SetDoubleValue(value_ + Step());
        return true;
      default:
        break;
    }
  }
  // The release of an arrow key is consumed like its press, so the base class sees neither.
  if (event.type == EventType::KeyUp && IsArrowKey(event.special_key)) return true;
  return Element::OnEvent(event);
}

void ScrollBar::RegisterInflater() { RegisterWidgetInflater<ScrollBar>("ScrollBar", ValueType::Float, false); }
void Slider::RegisterInflater() { RegisterWidgetInflater<Slider>("Slider", ValueType::Float, false); }

}  // namespace vlq::elements
