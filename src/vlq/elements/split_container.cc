/*
 * Divides its inner area into two panes with a draggable divider between them. The stored value is
 * the length of the fixed pane, and the other pane takes what remains after the divider. Dragging,
 * double clicks and arrow keys on the divider turn into SetValue calls, which limit the value,
 * mark the layout dirty and announce Changed. ValidateLayout then computes the three rectangles
 * from the value. A value read from a layout file waits until that first layout, because its limit
 * depends on the container's length.
 */
#include "vlq/elements/split_container.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"

namespace vlq::elements {
namespace {

// "min" and "max" come from layout files and may be anything up to the int
// range, so pane arithmetic is done in 64 bits and saturated back.
int SaturatedInt(int64_t value) {
  return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

SplitContainer::Divider::Divider() {
  SetSkinBg(NameId("SplitContainer.divider"));
  SetFocusable(true);
}

bool SplitContainer::Divider::OnEvent(const Event& event) {
  // The cast relies on the divider being added to a SplitContainer and to no other kind of parent;
  // a detached divider has no parent and handles nothing.
  SplitContainer* split = static_cast<SplitContainer*>(GetParent());
  if (!split) return false;
  // Axis::Y puts the panes next to each other, so the split runs along the width.
  const bool side_by_side = split->GetAxis() == Axis::Y;
  const bool second = split->GetFixedPane() == FixedPane::Second;
  switch (event.type) {
    case EventType::PointerMove:
      if (captured_element != this) break;
      {
        // The event position is relative to the divider, so its distance from the press point is
        // added to where the divider is now: at 100, pressed at 4 and now at 14, it goes to 110.
        // If the second pane is fixed, the position is turned into that pane's length: in a length
        // of 300, position 190 means 300 - 190 - 10 = 100.
        int64_t p = side_by_side ? int64_t(GetRect().x) + event.target_x - pointer_down_x
                                 : int64_t(GetRect().y) + event.target_y - pointer_down_y;
        // The layout puts the divider at length - value - 10.
        if (second) p = int64_t(split->SplitLength()) - p - kDividerSize;
        split->SetValue(SaturatedInt(p));
      }
      return true;
    case EventType::PointerDown:
      if (event.count != 2) break;
      // A double click switches between the two ends: from the minimum to the maximum, and from
      // anywhere else to the minimum.
      split->SetValue(split->GetValue() == split->GetMin() ? split->GetMaxValue() : split->GetMin());
      return true;
    case EventType::KeyDown: {
      int step = (event.modifierkeys & kModifierShift) ? 40 : 10;
      // Makes the divider follow the arrow when the second pane is fixed. Right then changes a
      // value of 100 to 90, and the shorter second pane moves the divider 10 to the right.
      if (second) step = -step;
      switch (event.special_key) {
        case SpecialKey::Up:
        case SpecialKey::Left:
          split->SetValue(SaturatedInt(int64_t(split->GetValue()) - step));
          return true;
        case SpecialKey::Down:
        case SpecialKey::Right:
          split->SetValue(SaturatedInt(int64_t(split->GetValue()) + step));
          return true;
        default:
          break;
      }
      break;
    }
    // The releases of the arrow keys are consumed like their presses, so the base class does not
    // see half of a key stroke.
    case EventType::KeyUp:
      switch (event.special_key) {
        case SpecialKey::Up:
        case SpecialKey::Down:
        case SpecialKey::Left:
        case SpecialKey::Right:
          return true;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return Element::OnEvent(event);
}

SplitContainer::SplitContainer() {
  SetGravity(Gravity::All);
  first_.SetSkinBg(NameId("SplitContainer.pane"));
  second_.SetSkinBg(NameId("SplitContainer.pane"));
  // The order of these calls is the order of the children: pane, divider, pane.
  AddChild(&first_);
  AddChild(&divider_);
  AddChild(&second_);
}

// The panes and the divider are members, destroyed before the Element base, so they are unlinked
// while they still exist.
SplitContainer::~SplitContainer() {
  RemoveChild(&second_);
  RemoveChild(&divider_);
  RemoveChild(&first_);
}

int SplitContainer::SplitLength() {
  Rect inner = GetInnerRect();
  return axis_ == Axis::Y ? inner.w : inner.h;
}

// The fixed pane can grow until only the divider is left: 290 for a length of 300. A container
// shorter than the divider gives 0, not a negative length.
int SplitContainer::GetMaxValue() {
  int length = SplitLength();
  return length > kDividerSize ? length - kDividerSize : 0;
}

void SplitContainer::SetValue(int value) {
  int limit = std::max(0, SplitLength() - kDividerSize);
  // The minimum is applied last and may exceed the limit: with a limit of 30 and a minimum of 50,
  // a value of 20 becomes 50. ValidateLayout is written to cope with that.
  int clamped = value > limit ? limit : std::max(value, GetMin());
  if (clamped == value_) return;
  value_ = clamped;
  // The value is stored and the layout marked before the event goes out, so a handler sees the new
  // state.
  MarkLayoutDirty(InvalidationMode::Target);
  Event changed(EventType::Changed);
  DispatchEvent(this, changed);
}

void SplitContainer::SetAxis(Axis axis) {
  if (axis == axis_) return;
  axis_ = axis;
  MarkLayoutDirty(InvalidationMode::Target);
}

void SplitContainer::SetFixedPane(FixedPane fixed) {
  if (fixed == fixed_) return;
  fixed_ = fixed;
  MarkLayoutDirty(InvalidationMode::Target);
}

void SplitContainer::SetLimits(int min, int max) {
  // Limits are compared only when both are set. Crossed ones lower the minimum: 80 and 50 become
  // 50 and 50.
  if (min != kLayoutUnset && max != kLayoutUnset && max < min) min = max;
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  // Applies the new minimum to the current value, and announces a change if that moves it.
  SetValue(value_);
}

void SplitContainer::LoadFromNode(InflateArgs& args) {
  parsing::ParseNode* node = args.node;
  SetGravity(Gravity::All);
  // Each setting is touched only if the node has it, and a word that is not recognised leaves the
  // current setting alone.
  if (node->GetNode("axis")) {
    std::string axis = node->GetValueString("axis", "");
    if (axis == "x") SetAxis(Axis::X);
    if (axis == "y") SetAxis(Axis::Y);
  }
  if (node->GetNode("fixed")) {
    std::string fixed = node->GetValueString("fixed", "");
    if (fixed == "first") SetFixedPane(FixedPane::First);
    if (fixed == "second") SetFixedPane(FixedPane::Second);
  }
  SetLimits(node->GetValueInt("min", min_), node->GetValueInt("max", max_));
  // Not passed to SetValue yet: that limits against the current length, and a container without a
  // size would cut the value to 0.
  pending_value_ = node->GetValueInt("value", kLayoutUnset);
  Element::LoadFromNode(args);
}

void SplitContainer::ValidateLayout(const SizeConstraints& constraints) {
  Rect inner = GetInnerRect();
  const Rect& rect = GetRect();
  // Takes off what lies between the outer and the inner rectangle: with 120 outside and 100
  // inside, 200 available leaves 180. The unbounded marker must stay exact, so nothing is
  // subtracted from it.
  int w = constraints.available_w == kUnboundedSize ? kUnboundedSize : constraints.available_w - (rect.w - inner.w);
  int h = constraints.available_h == kUnboundedSize ? kUnboundedSize : constraints.available_h - (rect.h - inner.h);
  if (pending_value_ != kLayoutUnset) {
    int pending = pending_value_;
    // Cleared before it is applied, so a layout run started by a Changed handler does not apply it
    // a second time.
    pending_value_ = kLayoutUnset;
    SetValue(pending);
  }
  // A minimum beyond the length leaves the value past it; panes then get
  // saturated positions and never a negative size.
  const int64_t v = value_;
  const int64_t length = axis_ == Axis::Y ? w : h;
  int64_t first64, divider64, second_at64, second64;
  // For a length of 300 and a value of 100, a fixed first pane gives 100 for the pane, the divider
  // at 100 and the second pane at 110 with 190. With the second pane fixed, the first gets 190,
  // the divider stands at 190 and the second starts at 200 with 100.
  if (fixed_ == FixedPane::First) {
    first64 = v;
    divider64 = v;
    second_at64 = v + kDividerSize;
    second64 = length - v - kDividerSize;
  } else {
    first64 = length - v - kDividerSize;
    divider64 = length - v - kDividerSize;
    second_at64 = length - v;
    second64 = v;
  }
  // Only lengths are held at zero or more; positions may be negative. A value of 100 in a length
  // of 60 would leave 60 - 100 - 10 = -50 for the other pane, which becomes 0.
  const int first_len = SaturatedInt(std::max<int64_t>(first64, 0));
  const int divider_at = SaturatedInt(divider64);
  const int second_at = SaturatedInt(second_at64);
  const int second_len = SaturatedInt(std::max<int64_t>(second64, 0));
  if (axis_ == Axis::Y) {
    first_.SetRect(Rect(0, 0, first_len, h));
    divider_.SetRect(Rect(divider_at, 0, kDividerSize, h));
    second_.SetRect(Rect(second_at, 0, second_len, h));
  } else {
    first_.SetRect(Rect(0, 0, w, first_len));
    divider_.SetRect(Rect(0, divider_at, w, kDividerSize));
    second_.SetRect(Rect(0, second_at, w, second_len));
  }
}

void SplitContainer::OnUpdate() { ValidateLayout(SizeConstraints{GetRect().w, GetRect().h}); }

void SplitContainer::OnResized(int, int) {
  MarkLayoutDirty(InvalidationMode::Target);
  // Lays out at once for the new size. The value is not limited again here, so the fixed pane
  // keeps its length and the other one takes up the difference.
  ValidateLayout(SizeConstraints{GetRect().w, GetRect().h});
}

void SplitContainer::OnChildAdded(Element* child) {
  // The container's own parts must stay direct children; moving a pane into a pane would break the
  // structure that the destructor takes apart. Other children go to the first pane if it is empty
  // and otherwise to the second, so a third one joins the second.
  if (child == &first_ || child == &second_ || child == &divider_) return;
  // The first two inflated children become the panes' contents.
  RemoveChild(child, true);
  (first_.GetFirstChild() ? second_ : first_).AddChild(child);
}

PreferredSize SplitContainer::ComputeContentSize(const SizeConstraints& constraints) {
  PreferredSize size = Element::ComputeContentSize(constraints);
  if (min_ != kLayoutUnset) {
    int& min_len = axis_ == Axis::Y ? size.min_w : size.min_h;
    // The pane minimum is added along the split direction only: a base minimum of 30 and min 50
    // give 80. The sum is made in 64 bits because min_ may be close to the int maximum.
    min_len = SaturatedInt(int64_t(min_len) + min_);
  }
  // Raising the minimum may have lifted it above the preferred size, which must not be the smaller
  // of the two.
  size.pref_w = std::max(size.pref_w, size.min_w);
  size.pref_h = std::max(size.pref_h, size.min_h);
  return size;
}

void SplitContainer::RegisterInflater() { RegisterWidgetInflater<SplitContainer>("SplitContainer", ValueType::Int, false); }

}  // namespace vlq::elements
