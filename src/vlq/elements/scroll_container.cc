/*
 * Lays out one content element in a viewport beside two bars and scrolls it by shifting the
 * viewport's child offset. MarkLayoutDirty sets a flag that ValidateLayout clears after measuring
 * the content, choosing the bars, and sizing viewport and content. The bars hold the scroll
 * position: wheel, keys and ScrollTo change them, and the viewport reads them back when it reports
 * its offset or paints. A Changed event from either bar triggers the repaint and OnScrolled.
 */
#include "vlq/elements/scroll_container.h"

#include <algorithm>
#include <string>

#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/graphics/renderer.h"
#include "vlq/parse_node.h"
#include "vlq/screen_metrics.h"

namespace vlq::elements {

namespace {

// An unbounded size is a marker, and subtracting from it would turn it into an ordinary large
// number.
int Reduced(int available, int by) { return available == kUnboundedSize ? kUnboundedSize : available - by; }

}  // namespace

void ScrollContainer::ScrollContainerRoot::GetChildOffset(int& x, int& y) const {
  // Negative because scrolling down by 150 moves the content up by 150.
  x = -container_->horizontal_.GetValue();
  y = -container_->vertical_.GetValue();
}

void ScrollContainer::ScrollContainerRoot::OnPaintChildren(const PaintParams& params) {
  graphics::Renderer* renderer = graphics::GetRenderer();
  if (!renderer) return Element::OnPaintChildren(params);
  const ScrollBar& h = container_->horizontal_;
  const ScrollBar& v = container_->vertical_;
  // Grown where nothing is scrolled out, so children may draw a little
  // beyond the viewport there.
  const int grow = 100;
  Rect clip = GetInnerRect();
  // Each side is decided on its own: content at its top with more below gets 100 pixels of slack
  // above and none below.
  int left = h.GetDoubleValue() > h.GetMinValue() ? 0 : grow;
  int top = v.GetDoubleValue() > v.GetMinValue() ? 0 : grow;
  int right = h.GetMaxValue() > h.GetDoubleValue() ? 0 : grow;
  int bottom = v.GetMaxValue() > v.GetDoubleValue() ? 0 : grow;
  clip = Rect(clip.x - left, clip.y - top, clip.w + left + right, clip.h + top + bottom);
  Rect previous = renderer->SetLocalClipRect(clip, true);
  Element::OnPaintChildren(params);
  // Puts back the clip that was in force, so whatever is painted after these children is not cut
  // to this viewport.
  renderer->SetLocalClipRect(previous, false);
}

void ScrollContainer::ScrollContainerRoot::OnResized(int old_w, int old_h) {
  // The container places the content itself right after resizing the root.
  // Following its gravity first would lay it out twice, and a content that
  // is a scroll container again twice per level, so that nested ones took
  // time doubling with their depth.
  MoveChildrenByGravity(GetRect().w - old_w, GetRect().h - old_h, GetFirstChild());
}

// Works on plain numbers and touches no element. The comparisons are strict, so content that fits
// exactly needs no bar.
ScrollContainer::BarVisibility ScrollContainer::ComputeBarVisibility(ScrollMode mode, int content_w, int content_h,
                                                                     int own_w, int own_h, int bar_h, int bar_w) {
  BarVisibility v{false, false, own_w, own_h};
  auto show_vertical = [&] {
    v.vertical = true;
    // Computed from the own size rather than taken off the viewport, so showing the same bar twice
    // subtracts it once.
    v.viewport_w = own_w - bar_w;
  };
  auto show_horizontal = [&] {
    v.horizontal = true;
    v.viewport_h = own_h - bar_h;
  };
  switch (mode) {
    case ScrollMode::XY:
      show_vertical();
      show_horizontal();
      break;
    case ScrollMode::Y:
      show_vertical();
      break;
    case ScrollMode::YAuto:
      // Only the height is tested; content that is too wide gets no horizontal bar in this mode.
      if (own_h < content_h) show_vertical();
      break;
    case ScrollMode::Auto:
      if (own_w < content_w) show_horizontal();
      if (v.viewport_h < content_h) show_vertical();
      // The width is tested again because a vertical bar may have taken the room. With own size
      // 100 x 100, bars of 10 and content 100 x 105, the first test passes, the vertical bar cuts
      // the width to 90, and now 90 < 100 shows the horizontal bar as well.
      if (v.viewport_w < content_w) show_horizontal();
      break;
    default:
      break;
  }
  return v;
}

ScrollContainer::ScrollContainer() : root_(this) {
  horizontal_.SetAxis(Axis::X);
  vertical_.SetAxis(Axis::Y);
  AddChild(&horizontal_);
  AddChild(&vertical_);
  AddChild(&root_);
}

// The three children are members, so they are detached before their own destructors run.
ScrollContainer::~ScrollContainer() {
  RemoveChild(&root_);
  RemoveChild(&vertical_);
  RemoveChild(&horizontal_);
}

void ScrollContainer::SetScrollMode(ScrollMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  MarkLayoutDirty(InvalidationMode::Target);
}

void ScrollContainer::SetAdaptToContentSize(bool adapt) {
  if (adapt == adapt_to_content_) return;
  // Passed up under either setting.
  MarkLayoutDirty(InvalidationMode::Recursive);
  // MarkLayoutDirty reaches the ancestors only while this flag is set. Turning it off gets through
  // by the call above, turning it on by the call below.
  adapt_to_content_ = adapt;
  MarkLayoutDirty(InvalidationMode::Recursive);
}

void ScrollContainer::SetAdaptContentSize(bool adapt) {
  if (adapt == adapt_content_) return;
  adapt_content_ = adapt;
  MarkLayoutDirty(InvalidationMode::Target);
}

void ScrollContainer::LoadFromNode(InflateArgs& args) {
  parsing::ParseNode* node = args.node;
  if (GetGravity() != Gravity::All) {
    SetGravity(Gravity::All);
    MarkLayoutDirty(InvalidationMode::Recursive);
  }
  // The current setting is the default, so a node without the key leaves it as it was. The next
  // line works the same way.
  SetAdaptContentSize(node->GetValueInt("adapt-content", adapt_content_) != 0);
  SetAdaptToContentSize(node->GetValueInt("adapt-to-content", adapt_to_content_) != 0);
  if (node->GetNode("scroll-mode")) {
    static const struct {
      const char* name;
      ScrollMode mode;
    } kModes[] = {{"xy", ScrollMode::XY},
                  {"y", ScrollMode::Y},
                  {"y-auto", ScrollMode::YAuto},
                  {"auto", ScrollMode::Auto},
                  {"off", ScrollMode::Off}};
    std::string text = node->GetValueString("scroll-mode", "");
    for (const auto& entry : kModes) {
      // Text that matches no entry keeps the present mode.
      if (text == entry.name) SetScrollMode(entry.mode);
    }
  }
  Element::LoadFromNode(args);
}

void ScrollContainer::MarkLayoutDirty(InvalidationMode mode) {
  layout_dirty_ = true;
  // Without adapt-to-content the size answer does not depend on the
  // content, so the ancestors are left alone.
  if (adapt_to_content_) Element::MarkLayoutDirty(mode);
}

void ScrollContainer::OnUpdate() { ValidateLayout(SizeConstraints{GetRect().w, GetRect().h}); }

void ScrollContainer::OnResized(int, int) {
  // Without the flag ValidateLayout would return at once and leave the bars and the viewport at
  // the old size.
  MarkLayoutDirty(InvalidationMode::Target);
  ValidateLayout(SizeConstraints{GetRect().w, GetRect().h});
}

Rect ScrollContainer::GetInnerRect() {
  Rect inner(0, 0, GetRect().w, GetRect().h);
  // Opacity doubles as the record of which bars ValidateLayout decided to show; a hidden bar takes
  // no room.
  if (vertical_.GetOpacity() != 0) inner.w -= vertical_.GetPreferredSize(SizeConstraints{}).pref_w;
  if (horizontal_.GetOpacity() != 0) inner.h -= horizontal_.GetPreferredSize(SizeConstraints{}).pref_h;
  return inner;
}

PreferredSize ScrollContainer::ComputeContentSize(const SizeConstraints& constraints) {
  PreferredSize size;
  // A fixed answer, so changes in the content never alter the size the parent sees.
  if (!adapt_to_content_) {
    size.min_w = size.min_h = 50;
    size.pref_w = size.pref_h = 100;
    return size;
  }
  Element* content = root_.GetFirstChild();
  if (!content) return size;
  size = content->GetPreferredSize(constraints);
  int bar_w = vertical_.GetPreferredSize(SizeConstraints{}).pref_w;
  size.pref_w += bar_w;
  size.max_w += bar_w;
  // Of all the modes only these two can show a horizontal bar, so the others reserve no height for
  // it.
  if (mode_ == ScrollMode::XY || mode_ == ScrollMode::Auto) {
    int bar_h = horizontal_.GetPreferredSize(SizeConstraints{}).pref_h;
    size.pref_h += bar_h;
    size.max_h += bar_h;
  }
  return size;
}

void ScrollContainer::ValidateLayout(const SizeConstraints& constraints) {
  if (!layout_dirty_) return;
  // Cleared before the work, so a MarkLayoutDirty that arrives during the pass is kept for the
  // next one.
  layout_dirty_ = false;
  const Rect rect = GetRect();
  int bw = vertical_.GetPreferredSize(SizeConstraints{}).pref_w;
  int bh = horizontal_.GetPreferredSize(SizeConstraints{}).pref_h;
  // Both bars are placed even if they end up hidden; the horizontal one stops short of the corner
  // where the vertical one runs.
  horizontal_.SetRect(Rect(0, rect.h - bh, rect.w - bw, bh));
  vertical_.SetRect(Rect(rect.w - bw, 0, bw, rect.h));
  Element* content = root_.GetFirstChild();
  if (!content) return;
  SizeConstraints content_constraints = constraints;
  // Only bars that are certain to show are taken off before measuring. In the auto modes the need
  // for a bar depends on the measured size, so the content is measured against the full space.
  if (mode_ == ScrollMode::XY || mode_ == ScrollMode::Y) {
    content_constraints.available_w = Reduced(constraints.available_w, bw);
  }
  if (mode_ == ScrollMode::XY) content_constraints.available_h = Reduced(constraints.available_h, bh);
  PreferredSize ps = content->GetPreferredSize(content_constraints);
  int cw = ps.pref_w, ch = ps.pref_h;
  BarVisibility bars = ComputeBarVisibility(mode_, cw, ch, rect.w, rect.h, bh, bw);
  horizontal_.SetOpacity(bars.horizontal ? 1.0f : 0.0f);
  vertical_.SetOpacity(bars.vertical ? 1.0f : 0.0f);
  root_.SetRect(Rect(0, 0, bars.viewport_w, bars.viewport_h));
  const int root_w = root_.GetRect().w, root_h = root_.GetRect().h;
  if (adapt_content_) {
    // Content keeps its own width only if a horizontal bar shows and it at least fills the
    // viewport. Otherwise it gets exactly the viewport width, which also narrows content that is
    // too wide in a mode without that bar.
    if (!(bars.horizontal && cw >= root_w)) cw = root_w;
    // Height only grows: 20 in a viewport of 100 becomes 100, while 500 stays 500 and scrolls.
    ch = std::max(ch, root_h);
  }
  content->SetRect(Rect(0, 0, cw, ch));
  horizontal_.SetLimits(0, std::max(0, cw - root_w), root_w);
  // The range is the part that doesn't fit: content 500 high in a viewport of 100 scrolls over
  // 0..400. Content that fits gives 0..0.
  vertical_.SetLimits(0, std::max(0, ch - root_h), root_h);
}

void ScrollContainer::ScrollTo(int x, int y) {
  double before_x = horizontal_.GetDoubleValue(), before_y = vertical_.GetDoubleValue();
  horizontal_.SetValue(x);
  vertical_.SetValue(y);
  // The bars limit the request, so positions are compared afterwards; asking for a place beyond
  // the end while already there repaints nothing.
  if (before_x != horizontal_.GetDoubleValue() || before_y != vertical_.GetDoubleValue()) Invalidate();
}

ScrollState ScrollContainer::GetScrollState() const {
  ScrollState state;
  state.min_x = int(horizontal_.GetMinValue());
  state.min_y = int(vertical_.GetMinValue());
  state.max_x = int(horizontal_.GetMaxValue());
  state.max_y = int(vertical_.GetMaxValue());
  state.x = horizontal_.GetValue();
  state.y = vertical_.GetValue();
  return state;
}

bool ScrollContainer::OnEvent(const Event& event) {
  if (event.type == EventType::Changed && (event.target == &horizontal_ || event.target == &vertical_)) {
    Invalidate();
    OnScrolled(horizontal_.GetValue(), vertical_.GetValue());
    // Handled here, so the bars' own Changed events don't go on to the base class.
    return true;
  }
  const int s = GetPixelsPerWheelLine();
  if (event.type == EventType::Wheel && event.modifierkeys == kModifierNone) {
    double before_x = horizontal_.GetDoubleValue(), before_y = vertical_.GetDoubleValue();
    vertical_.SetDoubleValue(before_y + double(s) * event.delta_y);
    horizontal_.SetDoubleValue(before_x + double(s) * event.delta_x);
    // A wheel turn that moved neither bar goes on to the base handler instead of being swallowed
    // here.
    if (before_x != horizontal_.GetDoubleValue() || before_y != vertical_.GetDoubleValue()) return true;
    return Element::OnEvent(event);
  }
  if (event.type == EventType::KeyDown) {
    const ScrollBar& h = horizontal_;
    const ScrollBar& v = vertical_;
    bool left_room = h.GetDoubleValue() > h.GetMinValue(), right_room = h.GetMaxValue() > h.GetDoubleValue();
    bool up_room = v.GetDoubleValue() > v.GetMinValue(), down_room = v.GetMaxValue() > v.GetDoubleValue();
    switch (event.special_key) {
      case SpecialKey::Left:
        // The comma operator starts the scroll and then returns true. Without room in that
        // direction the key falls through to the base handler.
        if (left_room) return ScrollBySmooth(-s, 0), true;
        break;
      case SpecialKey::Right:
        if (right_room) return ScrollBySmooth(s, 0), true;
        break;
      case SpecialKey::Up:
        if (up_room) return ScrollBySmooth(0, -s), true;
        break;
      case SpecialKey::Down:
        if (down_room) return ScrollBySmooth(0, s), true;
        break;
      case SpecialKey::PageUp:
        // One page is the height of the viewport without a visible horizontal bar.
        if (up_room) return ScrollBySmooth(0, -GetInnerRect().h), true;
        break;
      case SpecialKey::PageDown:
        if (down_room) return ScrollBySmooth(0, GetInnerRect().h), true;
        break;
      case SpecialKey::Home:
        // Home and End keep the horizontal position and, unlike the other keys, are handled even
        // when there is nowhere to go.
        ScrollToSmooth(h.GetValue(), 0);
        return true;
      case SpecialKey::End:
        ScrollToSmooth(h.GetValue(), int(v.GetMaxValue()));
        return true;
      default:
        break;
    }
  }
  return Element::OnEvent(event);
}

void ScrollContainer::RegisterInflater() { RegisterWidgetInflater<ScrollContainer>("ScrollContainer", ValueType::Null, false); }

}  // namespace vlq::elements
