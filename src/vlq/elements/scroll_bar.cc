/*
 * Keeps a value within limits and draws it as a handle whose length and offset follow from them.
 * Drags, presses beside the handle and wheel turns all go through SetDoubleValue, which moves the
 * handle and then raises Changed. UpdateHandle computes the pixels per unit that drags need to
 * turn pixels back into values.
 */
#include "vlq/elements/scroll_bar.h"

#include <algorithm>

#include "vlq/element_listener.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/screen_metrics.h"

namespace vlq::elements {

namespace {
const parts::BarRange::Skins kSkins{"ScrollBarBgX", "ScrollBarFgX", "ScrollBarBgY", "ScrollBarFgY"};
}

ScrollBar::ScrollBar() {
  AddChild(&range_.handle);
  SetAxis(Axis::X);
}

// The handle is a member of range_, not a separate allocation, so it leaves the child list before
// the members are destroyed.
ScrollBar::~ScrollBar() { RemoveChild(&range_.handle); }

void ScrollBar::SetAxis(Axis axis) { range_.SetAxis(this, axis, kSkins); }

void ScrollBar::LoadFromNode(InflateArgs& args) {
  parts::ReadBarAxis(this, args);
  Element::LoadFromNode(args);
}

void ScrollBar::SetDoubleValue(double value) {
  if (!range_.SetValue(value)) return;
  UpdateHandle();
  Event changed(EventType::Changed);
  // Comes last because a handler may delete the bar; nothing of it is touched afterwards.
  DispatchEvent(this, changed);
}

void ScrollBar::SetLimits(double min, double max, double visible) {
  if (min >= max) max = min;
  // Written as a negation so that NaN becomes 0 too.
  if (!(visible >= 0)) visible = 0;
  if (min == range_.min && max == range_.max && visible == visible_) return;
  range_.min = min;
  range_.max = max;
  visible_ = visible;
  WeakElementPointer self(this);
  SetDoubleValue(range_.value);
  // A handler of the changed event may have deleted the bar.
  if (!self.Get()) return;
  // A drag in progress keeps its grip on screen while the handle moves.
  Element& handle = range_.handle;
  bool dragging = captured_element == &handle;
  if (dragging) handle.LocalToRoot(pointer_down_x, pointer_down_y);
  // SetDoubleValue updates the handle only when the value changed, but new limits alone also alter
  // its length and offset.
  UpdateHandle();
  if (dragging) handle.RootToLocal(pointer_down_x, pointer_down_y);
}

void ScrollBar::UpdateHandle() {
  const Rect& rect = GetRect();
  const bool x = range_.axis == Axis::X;
  int length = x ? rect.w : rect.h;
  int thickness = std::min(rect.w, rect.h);
  int thumb = 0;
  double span = range_.max - range_.min;
  if (span > 0 && visible_ > 0) {
    // With length 200, range 0..300 and 100 visible, the thumb is 100 / 400 * 200 = 50, and the
    // remaining 150 pixels give 0.5 pixels per unit.
    thumb = std::max(int(visible_ / (visible_ + span) * length), thickness);
    range_.pixels_per_unit = (length - thumb) / span;
  } else {
    range_.pixels_per_unit = 0;
  }
  int offset = int(range_.value * range_.pixels_per_unit);
  range_.handle.SetRect(x ? Rect(offset, 0, thumb, rect.h) : Rect(0, offset, rect.w, thumb));
}

void ScrollBar::OnResized(int, int) { UpdateHandle(); }

bool ScrollBar::OnEvent(const Event& event) {
  const bool x = range_.axis == Axis::X;
  if (event.type == EventType::PointerMove && captured_element == &range_.handle) {
    if (range_.pixels_per_unit <= 0) return true;
    SetDoubleValue(range_.Dragged(x ? event.target_x - pointer_down_x : event.target_y - pointer_down_y));
    return true;
  }
  if (event.type == EventType::PointerMove && event.target == this) return true;
  if (event.type == EventType::PointerDown && event.target == this) {
    int handle_at = x ? range_.handle.GetRect().x : range_.handle.GetRect().y;
    int press_at = x ? event.target_x : event.target_y;
    // A press on the handle has the handle as its target, so this one is beside it and moves the
    // value by one visible part.
    SetDoubleValue(handle_at < press_at ? range_.value + visible_ : range_.value - visible_);
    return true;
  }
  if (event.type == EventType::Wheel) {
    WeakElementPointer self(this);
    double before = range_.value;
    SetDoubleValue(range_.value + double(GetPixelsPerWheelLine()) * event.delta_y);
    // At the end of the range the value stays put and the wheel is reported as unhandled. A
    // deleted bar counts as handled, and its members are not read.
    return !self.Get() || range_.value != before;
  }
  return Element::OnEvent(event);
}

void ScrollBar::RegisterInflater() { RegisterWidgetInflater<ScrollBar>("ScrollBar", ValueType::Float, false); }

}  // namespace vlq::elements
