/*
 * Measures elements and places them. GetPreferredSize narrows the constraints by the layout
 * params, then answers from a one-entry cache or calls ComputePreferredSize, which adds the skin's
 * sizes to what ComputeContentSize gathers from the children. Placement runs downwards: SetRect
 * stores a rect relative to the parent and, when the size changed, OnResized moves or stretches
 * the children by gravity through their own SetRect. MarkLayoutDirty drops cached sizes up the
 * parent chain; without it, a change that affects measuring can leave the old size in use.
 */
#include <algorithm>

#include "vlq/element.h"
#include "vlq/skin.h"

namespace vlq {

namespace {

// The max is applied last, so it beats a larger min: 60 with min 70 and max 40 goes to 70, then to
// 40. An unbounded axis takes the max if there is one and ignores the min.
void ConstrainAxis(int32_t& available, int32_t min, int32_t max) {
  if (available == kUnboundedSize) {
    if (max != kLayoutUnset) available = max;
    return;
  }
  if (min != kLayoutUnset && available < min) available = min;
  if (max != kLayoutUnset && available > max) available = max;
}

void ReplaceIfSet(int32_t& value, int32_t param) {
  if (param != kLayoutUnset) value = param;
}

}  // namespace

SizeConstraints LayoutParams::ConstrainSizeConstraints(const SizeConstraints& constraints,
                                                       const LayoutParams& params) {
  SizeConstraints result = constraints;
  ConstrainAxis(result.available_w, params.min_w, params.max_w);
  ConstrainAxis(result.available_h, params.min_h, params.max_h);
  return result;
}

void Element::SetRect(const Rect& rect) {
  // An equal rect ends here, so it costs neither a repaint nor a walk over the children.
  if (rect == rect_) return;
  Rect old = rect_;
  rect_ = rect;
  // rect_ must already hold the new size, since OnResized subtracts the old one from it. A pure
  // move skips the children because their rects are relative to this element.
  if (old.w != rect.w || old.h != rect.h) OnResized(old.w, old.h);
  Invalidate();
}

void Element::Invalidate() {
  if (IsHidden() && !rect_.IsEmpty()) return;
  for (Element* e = this; e; e = e->parent_) e->OnInvalidated();
}

// Converts x and y in place. The walk stops at the element without a parent, so the root's own
// position is not added. RootToLocal subtracts the same terms and is the exact inverse while no
// rect or child offset changes in between.
void Element::LocalToRoot(int& x, int& y) const {
  for (const Element* e = this; e->parent_; e = e->parent_) {
    int ox, oy;
    e->parent_->GetChildOffset(ox, oy);
    x += e->rect_.x + ox;
    y += e->rect_.y + oy;
  }
}

void Element::RootToLocal(int& x, int& y) const {
  for (const Element* e = this; e->parent_; e = e->parent_) {
    int ox, oy;
    e->parent_->GetChildOffset(ox, oy);
    x -= e->rect_.x + ox;
    y -= e->rect_.y + oy;
  }
}

PreferredSize Element::GetPreferredSize(const SizeConstraints& in) {
  SizeConstraints constraints = layout_params_ ? LayoutParams::ConstrainSizeConstraints(in, *layout_params_) : in;
  // The cache is keyed by the narrowed constraints, so different requests that the layout params
  // clamp to the same values share an answer. A size without dependencies fits any constraints.
  if ((flags_ & kFlagPreferredSizeCached) &&
      (constraints == cached_constraints_ || cached_preferred_size_.size_dependency == kSizeDependencyNone))
    return cached_preferred_size_;
  // Set before the computation, so that a MarkLayoutDirty on this element during it clears the
  // flag again and the next call measures anew.
  flags_ |= kFlagPreferredSizeCached;
  cached_preferred_size_ = ComputePreferredSize(constraints);
  cached_constraints_ = constraints;
  if (const LayoutParams* lp = layout_params_) {
    PreferredSize& size = cached_preferred_size_;
    ReplaceIfSet(size.min_w, lp->min_w);
    ReplaceIfSet(size.min_h, lp->min_h);
    ReplaceIfSet(size.max_w, lp->max_w);
    ReplaceIfSet(size.max_h, lp->max_h);
    ReplaceIfSet(size.pref_w, lp->pref_w);
    ReplaceIfSet(size.pref_h, lp->pref_h);
    // Here the min wins, unlike in ConstrainAxis: max and preferred sizes below it are raised to
    // it.
    size.max_w = std::max(size.max_w, size.min_w);
    size.max_h = std::max(size.max_h, size.min_h);
    size.pref_w = std::max(size.pref_w, size.min_w);
    size.pref_h = std::max(size.pref_h, size.min_h);
  }
  return cached_preferred_size_;
}

void Element::SetLayoutParams(const LayoutParams& params) {
  if (!layout_params_) layout_params_ = new LayoutParams;
  *layout_params_ = params;
  flags_ &= ~kFlagPreferredSizeCached;
  MarkLayoutDirty(InvalidationMode::Recursive);
}

void Element::MarkLayoutDirty(InvalidationMode mode) {
  // The cache goes even for a Gone element, so it is measured afresh once it shows again. The walk
  // to the parents stops at a Gone element because ComputeContentSize leaves it out of its
  // parent's size.
  flags_ &= ~kFlagPreferredSizeCached;
  if (GetVisibility() == Visibility::Gone) return;
  Invalidate();
  if (mode == InvalidationMode::Recursive && parent_) parent_->MarkLayoutDirty(InvalidationMode::Recursive);
}

void Element::OnResized(int old_w, int old_h) { MoveChildrenByGravity(rect_.w - old_w, rect_.h - old_h); }

// A child held at both edges of an axis stretches by the full change, one held only at the right
// or bottom moves with that edge, and the others stay. The both-edges test has to come first, as
// such a child also has the Right or Bottom bit.
void Element::MoveChildrenByGravity(int dw, int dh, const Element* except) {
  auto it = children_.IterateForward();
  while (Element* child = it.GetAndStep()) {
    if (child == except || child->GetVisibility() == Visibility::Gone) continue;
    Rect r = child->rect_;
    Gravity g = child->gravity_;
    if (Has(g, Gravity::Left | Gravity::Right))
      r.w += dw;
    else if (Has(g, Gravity::Right))
      r.x += dw;
    if (Has(g, Gravity::Top | Gravity::Bottom))
      r.h += dh;
    else if (Has(g, Gravity::Bottom))
      r.y += dh;
    child->SetRect(r);
  }
}

// An axis with both gravity bits fills the inner rect; the other takes the preferred size, at the
// left or top unless only the far edge is set. With inner x 10 and width 80, a right-bound child
// preferring 30 lands at 10 + 80 - 30 = 60.
void Element::PlaceInflatedChild(Element* child) {
  if (child->GetVisibility() == Visibility::Gone) return;
  Rect inner = GetInnerRect();
  Rect r = inner;
  Gravity g = child->gravity_;
  bool fill_x = Has(g, Gravity::Left | Gravity::Right);
  bool fill_y = Has(g, Gravity::Top | Gravity::Bottom);
  if (!fill_x || !fill_y) {
    PreferredSize size = child->GetPreferredSize(SizeConstraints());
    if (!fill_x) {
      r.w = size.pref_w;
      if (Has(g, Gravity::Right)) r.x = inner.x + inner.w - size.pref_w;
    }
    if (!fill_y) {
      r.h = size.pref_h;
      if (Has(g, Gravity::Bottom)) r.y = inner.y + inner.h - size.pref_h;
    }
  }
  child->SetRect(r);
}

Rect Element::GetInnerRect() {
  Rect r(0, 0, rect_.w, rect_.h);
  if (SkinElement* skin = GetSkinBgElement()) {
    r.x += skin->padding_left;
    r.y += skin->padding_top;
    r.w -= skin->padding_left + skin->padding_right;
    r.h -= skin->padding_top + skin->padding_bottom;
  }
  return r;
}

// Children overlap rather than queue up, so each size is the largest among them, not the sum.
// Padding is taken off the constraints here but not added to the result; ComputePreferredSize does
// that.
PreferredSize Element::ComputeContentSize(const SizeConstraints& constraints) {
  PreferredSize result;
  SkinElement* skin = GetSkinBgElement();
  int pad_w = skin ? skin->padding_left + skin->padding_right : 0;
  int pad_h = skin ? skin->padding_top + skin->padding_bottom : 0;
  SizeConstraints inner = constraints;
  // The unbounded marker must pass through unchanged; less the padding it would read as an
  // ordinary size.
  if (inner.available_w != kUnboundedSize) inner.available_w -= pad_w;
  if (inner.available_h != kUnboundedSize) inner.available_h -= pad_h;

  bool right_only = Has(gravity_, Gravity::Right) && !Has(gravity_, Gravity::Left);
  bool bottom_only = Has(gravity_, Gravity::Bottom) && !Has(gravity_, Gravity::Top);
  bool first = true;
  for (Element* child = GetFirstChild(); child; child = child->GetNextSibling()) {
    if (child->GetVisibility() == Visibility::Gone) continue;
    if (first) {
      // An element bound only to the right or bottom takes its max from its children, so the large
      // default must first drop to 0. Without visible children the default stays.
      if (right_only) result.max_w = 0;
      if (bottom_only) result.max_h = 0;
      first = false;
    }
    PreferredSize size = child->GetPreferredSize(inner);
    result.min_w = std::max(result.min_w, size.min_w);
    result.min_h = std::max(result.min_h, size.min_h);
    result.pref_w = std::max(result.pref_w, size.pref_w);
    result.pref_h = std::max(result.pref_h, size.pref_h);
    if (right_only) result.max_w = std::max(result.max_w, size.max_w);
    if (bottom_only) result.max_h = std::max(result.max_h, size.max_h);
    // Dependencies add up, so the cache of this element misses on new constraints as soon as one
    // child's size depends on them.
    result.size_dependency |= size.size_dependency;
  }
  return result;
}

PreferredSize Element::ComputePreferredSize(const SizeConstraints& constraints) {
  PreferredSize size = ComputeContentSize(constraints);
  SkinElement* skin = GetSkinBgElement();
  if (!skin) return size;
  int pad_w = skin->padding_left + skin->padding_right;
  int pad_h = skin->padding_top + skin->padding_bottom;
  // Three cases: the skin's preferred size is final and takes no padding; content, or the lack of
  // an intrinsic size, adds the padding to min and preferred size; an intrinsic size serves only
  // when the content prefers 0.
  auto axis = [skin](int intrinsic, int bitmap_size, int preferred, int padding, int32_t& min, int32_t& pref) {
    // The expand margin lies on both sides of the bitmap: 24 pixels with an expand of 3 count as
    // 18.
    if (intrinsic == kSkinUnset && skin->bitmap) intrinsic = bitmap_size - 2 * skin->expand;
    if (preferred != kSkinUnset) {
      pref = preferred;
    } else if (pref != 0 || intrinsic == kSkinUnset) {
      min += padding;
      pref += padding;
    } else {
      pref = intrinsic;
    }
  };
  axis(skin->width, skin->bitmap ? skin->bitmap->width() : 0, skin->pref_width, pad_w, size.min_w, size.pref_w);
  axis(skin->height, skin->bitmap ? skin->bitmap->height() : 0, skin->pref_height, pad_h, size.min_h,
       size.pref_h);
  // Cut 5 and expand 1 give a floor of 8. The skin's own min replaces both this floor and the
  // content's min, even when it is smaller.
  int cut_min = 2 * (skin->cut - skin->expand);
  size.min_w = skin->min_width != kSkinUnset ? skin->min_width : std::max(size.min_w, cut_min);
  size.min_h = skin->min_height != kSkinUnset ? skin->min_height : std::max(size.min_h, cut_min);
  size.max_w = skin->max_width != kSkinUnset ? skin->max_width : size.max_w + pad_w;
  size.max_h = skin->max_height != kSkinUnset ? skin->max_height : size.max_h + pad_h;
  // Has to follow the min lines above, which may have raised the min past the preferred size.
  size.pref_w = std::max(size.pref_w, size.min_w);
  size.pref_h = std::max(size.pref_h, size.min_h);
  return size;
}

}  // namespace vlq
