/*
 * Measures children and lays them out in a row or column, and scrolls what does not fit. Both jobs
 * go through ValidateLayout, which gathers the children's size answers and passes them to
 * MeasureRow or ArrangeRow; only the arranging pass moves children and stores a new overflow. The
 * layout setters just change state and mark it dirty, and the next update or a resize does the
 * work. Painting, child offsets and the reported scroll state all read the same scroll and
 * overflow, with the scroll kept between 0 and the overflow.
 */
#include "vlq/elements/layout_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/graphics/renderer.h"
#include "vlq/parse_node.h"
#include "vlq/screen_metrics.h"
#include "vlq/skin.h"

namespace vlq::elements {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The LeftTop / RightBottom / Center reading of "position" and
// "distribution-position": a substring search in that order.
uint32_t ReadSidePosition(const std::string& text, uint32_t gravity_value) {
  // The results are cast straight to LayoutPosition or LayoutDistributionPosition, so 1 and 2 must
  // stay LeftTop and RightBottom in both enums. The first match wins: "left bottom" gives 1.
  if (Contains(text, "left") || Contains(text, "top")) return 1;
  if (Contains(text, "right") || Contains(text, "bottom")) return 2;
  // A gravity_value of 0 turns this word off, for the enum that has no Gravity entry; the text
  // then falls through to 0, Center.
  if (gravity_value && Contains(text, "gravity")) return gravity_value;
  return 0;
}

}  // namespace

LayoutBox::LayoutBox() = default;

LayoutBox::LayoutBox(Axis axis) : axis_(axis) {}

// Replaces one four-bit field and leaves the other bits alone. With shift 5 and value 3, bits 5 to
// 8 are cleared and 3 << 5 = 96 is put in. An unchanged value returns early, so setting the same
// option again causes no new layout.
void LayoutBox::SetField(int shift, uint32_t value) {
  uint32_t updated = (settings_ & ~(15u << shift)) | ((value & 15) << shift);
  if (updated == settings_) return;
  settings_ = updated;
  MarkLayoutDirty(InvalidationMode::Target);
}

void LayoutBox::SetLayoutSize(LayoutSize size) { SetField(kSizeShift, uint32_t(size)); }
void LayoutBox::SetLayoutPosition(LayoutPosition position) { SetField(kPositionShift, uint32_t(position)); }
void LayoutBox::SetLayoutOverflow(LayoutOverflow overflow) { SetField(kOverflowShift, uint32_t(overflow)); }
void LayoutBox::SetLayoutDistribution(LayoutDistribution distribution) {
  SetField(kDistributionShift, uint32_t(distribution));
}
void LayoutBox::SetLayoutDistributionPosition(LayoutDistributionPosition position) {
  SetField(kDistributionPositionShift, uint32_t(position));
}

void LayoutBox::SetLayoutOrder(bool reverse) {
  // The toggle below is only right because equal values have already returned here.
  if (reverse == GetLayoutOrderReverse()) return;
  settings_ ^= kReverseBit;
  MarkLayoutDirty(InvalidationMode::Target);
}

void LayoutBox::SetPaintOverflowFadeout(bool on) {
  if (on == bool(settings_ & kFadeoutBit)) return;
  settings_ ^= kFadeoutBit;
  MarkLayoutDirty(InvalidationMode::Target);
}

void LayoutBox::SetSpacing(int spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  MarkLayoutDirty(InvalidationMode::Recursive);
}

void LayoutBox::SetAxis(Axis axis) {
  if (axis == axis_) return;
  axis_ = axis;
  MarkLayoutDirty(InvalidationMode::Recursive);
  skins_dirty = true;
}

// Sets this box's own bit before telling the base. Without the bit, ValidateLayout would return at
// once when asked to arrange.
void LayoutBox::MarkLayoutDirty(InvalidationMode mode) {
  settings_ |= kDirtyBit;
  Element::MarkLayoutDirty(mode);
}

// The first source that has a value wins: the box's own spacing, then its background skin element,
// then the skin's default, and 0 without a skin.
int LayoutBox::ResolveSpacing() {
  if (spacing_ != kLayoutUnset) return spacing_;
  if (SkinElement* skin = GetSkinBgElement(); skin && skin->spacing != kSkinUnset) return skin->spacing;
  Skin* skin = GetSkin();
  return skin ? skin->GetDefaultSpacing() : 0;
}

void LayoutBox::StoreScroll(int scroll) {
  // With an overflow of 50, a request for 70 stores 50 and one for -5 stores 0. Invalidate and
  // OnScrolled run only if the clamped value differs from the current one.
  scroll = std::max(0, std::min(scroll, overflow_));
  if (scroll == scroll_) return;
  scroll_ = scroll;
  Invalidate();
  if (axis_ == Axis::X) {
    OnScrolled(scroll_, 0);
  } else {
    OnScrolled(0, scroll_);
  }
}

void LayoutBox::SetOverflowScroll(int position) { StoreScroll(position); }

void LayoutBox::ValidateLayout(const SizeConstraints& constraints, PreferredSize* out) {
  if (!out) {
    // Only arranging depends on the dirty bit and clears it. Measuring leaves it alone, so a size
    // query between a change and the next update does not cancel the pending layout.
    if (!(settings_ & kDirtyBit)) return;
    settings_ &= ~kDirtyBit;
  }
  RowSettings s;
  s.axis = axis_ == Axis::X ? 0 : 1;
  s.size = GetLayoutSize();
  s.position = GetLayoutPosition();
  s.distribution = GetLayoutDistribution();
  s.distribution_position = GetLayoutDistributionPosition();
  s.spacing = ResolveSpacing();

  const Rect inner = GetInnerRect();
  SizeConstraints child_constraints = constraints;
  // Takes off what lies between the outer and the inner rectangle: with a 300 wide box and a 280
  // wide inner area, children are offered 20 less than the box was. An unbounded size is passed on
  // untouched, since subtracting would turn it into an ordinary number.
  if (constraints.available_w != kUnboundedSize) child_constraints.available_w -= GetRect().w - inner.w;
  if (constraints.available_h != kUnboundedSize) child_constraints.available_h -= GetRect().h - inner.h;

  std::vector<Element*> visited;
  // Reversing changes only the visiting order. Placement still starts at the beginning of the
  // axis, so the last child comes first.
  bool reverse = GetLayoutOrderReverse();
  for (Element* child = reverse ? GetLastChild() : GetFirstChild(); child;
       child = reverse ? child->GetPrevSibling() : child->GetNextSibling()) {
    // Gone children take neither length nor spacing. From here on visited, sizes and
    // placement.rects share one index, so nothing may be skipped in the later loops.
    if (child->GetVisibility() != Visibility::Gone) visited.push_back(child);
  }
  std::vector<RowChild> sizes;
  sizes.reserve(visited.size());
  uint32_t dependency = kSizeDependencyNone;
  for (Element* child : visited) {
    PreferredSize ps = child->GetPreferredSize(child_constraints);
    dependency |= ps.size_dependency;
    sizes.push_back(RowChild{ps.min_w, ps.min_h, ps.max_w, ps.max_h, ps.pref_w, ps.pref_h,
                             uint32_t(child->GetGravity())});
  }

  if (out) {
    RowSize size = MeasureRow(s, sizes);
    out->min_w = size.min_w;
    out->min_h = size.min_h;
    out->max_w = size.max_w;
    out->max_h = size.max_h;
    out->pref_w = size.pref_w;
    out->pref_h = size.pref_h;
    // The six sizes are replaced, but the dependency flags are added to those already in out, so a
    // child whose size depends on its constraints makes the box's answer depend on them too.
    out->size_dependency |= dependency;
    return;
  }

  RowPlacement placement = ArrangeRow(s, inner, sizes);
  for (size_t i = 0; i < visited.size(); ++i) visited[i]->SetRect(placement.rects[i]);
  // The new overflow must be stored before the scroll is clamped again. If it drops from 50 to 20
  // while the scroll is 40, StoreScroll pulls the scroll back to 20.
  overflow_ = placement.overflow;
  StoreScroll(scroll_);
}

PreferredSize LayoutBox::ComputeContentSize(const SizeConstraints& constraints) {
  PreferredSize size;
  size.max_w = size.max_h = kUnboundedSize;
  ValidateLayout(constraints, &size);
  return size;
}

void LayoutBox::OnUpdate() {
  // Passes the full outer size, because ValidateLayout takes off the inset itself. It does nothing
  // unless the layout is dirty.
  ValidateLayout(SizeConstraints{GetRect().w, GetRect().h}, nullptr);
}

void LayoutBox::OnResized(int, int) {
  // Marking first is what makes the call below lay out; with a clear bit it would return without
  // moving the children.
  MarkLayoutDirty(InvalidationMode::Target);
  ValidateLayout(SizeConstraints{GetRect().w, GetRect().h}, nullptr);
}

void LayoutBox::GetChildOffset(int& x, int& y) const {
  // The offset is negative because scrolling forward moves the content back: a scroll of 30 shifts
  // the children by -30 along the axis.
  x = axis_ == Axis::X ? -scroll_ : 0;
  y = axis_ == Axis::X ? 0 : -scroll_;
}

void LayoutBox::ScrollTo(int x, int y) { SetOverflowScroll(axis_ == Axis::X ? x : y); }

ScrollState LayoutBox::GetScrollState() const {
  ScrollState state;
  if (axis_ == Axis::X) {
    state.max_x = overflow_;
    state.x = scroll_;
  } else {
    state.max_y = overflow_;
    state.y = scroll_;
  }
  return state;
}

bool LayoutBox::OnEvent(const Event& event) {
  if (event.type == EventType::Wheel && event.modifierkeys == kModifierNone) {
    int before = scroll_;
    // The vertical wheel delta moves the box along its own axis, so it scrolls rows sideways too.
    SetOverflowScroll(scroll_ + event.delta_y * GetPixelsPerWheelLine());
    // At either end the clamped scroll stays the same and the event is reported as not handled.
    return scroll_ != before;
  }
  return Element::OnEvent(event);
}

void LayoutBox::OnPaintChildren(const PaintParams& params) {
  Rect inner = GetInnerRect();
  if (inner.w <= 0 || inner.h <= 0) return;
  graphics::Renderer* renderer = graphics::GetRenderer();
  Rect previous_clip;
  bool clipped = overflow_ > 0 && renderer;
  if (clipped) {
    // Content is cut exactly at an edge beyond which more content lies;
    // elsewhere children may draw a little outside (shadows, focus).
    const int grow = 100;
    // Starts 100 pixels larger on each side; the sides with hidden content are then moved back to
    // the inner edge. For a row with inner x 0 and width 200, scrolled to the middle, x goes from
    // -100 to 0 and the width from 400 to 200, while the vertical margin stays.
    Rect clip(inner.x - grow, inner.y - grow, inner.w + 2 * grow, inner.h + 2 * grow);
    bool at_start = scroll_ == 0, at_end = scroll_ == overflow_;
    if (axis_ == Axis::X) {
      if (!at_start) clip.x += grow, clip.w -= grow;
      if (!at_end) clip.w -= grow;
    } else {
      if (!at_start) clip.y += grow, clip.h -= grow;
      if (!at_end) clip.h -= grow;
    }
    previous_clip = renderer->SetLocalClipRect(clip, true);
  }
  Element::OnPaintChildren(params);
  if (overflow_ > 0 && (settings_ & kFadeoutBit)) {
    if (Skin* skin = GetSkin()) {
      NameId fade_x = axis_ == Axis::X ? NameId("Layout.fadeout_x") : NameId();
      NameId fade_y = axis_ == Axis::X ? NameId() : NameId("Layout.fadeout_y");
      // The same two distances are passed for both axes; the default NameId marks the axis the box
      // does not scroll along.
      skin->PaintEdgeFadeout(inner, fade_x, fade_y, scroll_, scroll_, overflow_ - scroll_, overflow_ - scroll_);
    }
  }
  // Tests the same flag as the code that set the clip, so the previous clip is put back exactly
  // when it was replaced.
  if (clipped) renderer->SetLocalClipRect(previous_clip, false);
}

void LayoutBox::LoadFromNode(InflateArgs& args) {
  parsing::ParseNode* node = args.node;
  if (parsing::ParseNode* spacing = node->GetNode("spacing")) {
    static const DimensionConverter unscaled;
    // Without a skin a default converter is used; it is static so that the reference stays valid.
    const DimensionConverter& dimensions = GetSkin() ? GetSkin()->GetDimensionConverter() : unscaled;
    SetSpacing(dimensions.GetPxFromValue(&spacing->FollowReference()->value(), kLayoutUnset));
  }
  SetGravity(Gravity::All);
  if (node->GetNode("size")) {
    std::string size = node->GetValueString("size", "");
    // An unknown word gives Preferred, while a missing "size" leaves the field as it was, which is
    // Gravity in a new box.
    SetLayoutSize(size == "gravity" ? LayoutSize::Gravity
                  : size == "available" ? LayoutSize::Available
                                        : LayoutSize::Preferred);
  }
  if (node->GetNode("position")) {
    SetLayoutPosition(LayoutPosition(ReadSidePosition(node->GetValueString("position", ""), 3)));
  }
  if (node->GetNode("overflow")) {
    SetLayoutOverflow(node->GetValueString("overflow", "") == "scroll" ? LayoutOverflow::Scroll
                                                                      : LayoutOverflow::Clip);
  }
  if (node->GetNode("distribution")) {
    std::string d = node->GetValueString("distribution", "");
    SetLayoutDistribution(d == "available" ? LayoutDistribution::Available
                          : d == "gravity" ? LayoutDistribution::Gravity
                                           : LayoutDistribution::Preferred);
  }
  if (node->GetNode("distribution-position")) {
    SetLayoutDistributionPosition(
        LayoutDistributionPosition(ReadSidePosition(node->GetValueString("distribution-position", ""), 0)));
  }
  // The base loads last, so whatever it sets comes after the defaults chosen above.
  Element::LoadFromNode(args);
}

void LayoutBox::RegisterInflater() { RegisterWidgetInflater<LayoutBox>("LayoutBox", ValueType::Null, false); }

}  // namespace vlq::elements
