/*
 * Computes the size and the child rectangles of a row or column from plain numbers, without
 * touching any element. Children are first turned so that the main axis is x, which lets one set
 * of formulas serve both directions, and results are turned back at the end. Measuring adds
 * lengths and takes the largest thickness. Arranging starts from preferred lengths, shares out
 * missing or extra room child by child, and reports what still sticks out as overflow.
 */
#include "vlq/elements/layout_box_arrange.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vlq::elements {

namespace {

// Exchanges the width and height of each of min, max and pref.
template <class T>
void SwapAxes(T& size) {
  // Swapping is its own inverse, so the same helper turns a child's sizes into row terms and a
  // RowSize back.
  std::swap(size.min_w, size.min_h);
  std::swap(size.max_w, size.max_h);
  std::swap(size.pref_w, size.pref_h);
}

// A child's answer turned so that the axis is x.
RowChild Rotated(const RowChild& c, int32_t axis) {
  if (axis == 0) return c;
  RowChild r = c;
  SwapAxes(r);
  uint32_t g = c.gravity;
  // Gravity has to turn along with the sizes: top and bottom (4 + 8 = 12) in a column become left
  // and right (1 + 2 = 3), so later tests can read left and right as "along the axis".
  r.gravity = ((g & kGravityTop) ? kGravityLeft : 0) | ((g & kGravityBottom) ? kGravityRight : 0) |
              ((g & kGravityLeft) ? kGravityTop : 0) | ((g & kGravityRight) ? kGravityBottom : 0);
  return r;
}

bool Both(uint32_t gravity, uint32_t a, uint32_t b) { return (gravity & a) && (gravity & b); }

// Expects a rotated child. With Preferred distribution no child grows.
bool Grows(const RowSettings& s, const RowChild& c) {
  return s.distribution == LayoutDistribution::Available ||
         (s.distribution == LayoutDistribution::Gravity && Both(c.gravity, kGravityLeft, kGravityRight));
}

// The part of amount that falls to a child with this much room: room 50 of a sum of 100 with
// amount 40 gives 20. The sum must not be 0, which the callers check first. The cap at room keeps
// a child from passing its minimum or maximum.
int32_t Share(int32_t room, int32_t sum, int32_t amount) {
  // Single-precision arithmetic, as every layout of the toolkit does it, so
  // rows come out alike everywhere.
  int32_t share = int32_t(float(room) / float(sum) * float(amount));
  return std::min(share, room);
}

int32_t Trailing(const RowSettings& s, size_t i, size_t count) { return i + 1 < count ? s.spacing : 0; }

struct Sums {
  int32_t total = 0, shrinkable = 0, growable = 0;
};

Sums Sum(const RowSettings& s, int32_t length, const std::vector<RowChild>& rotated) {
  Sums sums;
  for (size_t i = 0; i < rotated.size(); ++i) {
    const RowChild& c = rotated[i];
    sums.total += c.pref_w + Trailing(s, i, rotated.size());
    sums.shrinkable += c.pref_w - c.min_w;
    // The maximum is cut to the box length, so a child with preferred 100 and maximum 10000 in a
    // box of 300 counts as 200 of growth. ArrangeRow must use the same formula for room, or its
    // running sum would drift.
    if (Grows(s, c)) sums.growable += std::min(c.max_w, length) - c.pref_w;
  }
  return sums;
}

std::vector<RowChild> RotateAll(const RowSettings& s, const std::vector<RowChild>& children) {
  std::vector<RowChild> rotated;
  rotated.reserve(children.size());
  for (const RowChild& c : children) rotated.push_back(Rotated(c, s.axis));
  return rotated;
}

}  // namespace

RowSize MeasureRow(const RowSettings& s, const std::vector<RowChild>& children) {
  std::vector<RowChild> rotated = RotateAll(s, children);
  RowSize out;
  for (size_t i = 0; i < rotated.size(); ++i) {
    const RowChild& c = rotated[i];
    int32_t trailing = Trailing(s, i, rotated.size());
    out.min_h = std::max(out.min_h, c.min_h);
    out.pref_h = std::max(out.pref_h, c.pref_h);
    out.min_w += c.min_w + trailing;
    out.pref_w += c.pref_w + trailing;
    out.max_w += c.max_w + trailing;
    int32_t thickness;
    switch (s.size) {
      case LayoutSize::Gravity:
        // Only a child held at both cross edges lets the row grow to that child's maximum. With
        // preferred 20 and maximum 100 it contributes 100, any other child 20.
        thickness = Both(c.gravity, kGravityTop, kGravityBottom) ? c.max_h : std::min(c.pref_h, c.max_h);
        break;
      case LayoutSize::Available:
        thickness = c.max_h;
        break;
      default:
        thickness = std::min(c.pref_h, c.max_h);
        break;
    }
    out.max_h = std::max(out.max_h, std::min(thickness, c.max_h));
  }
  if (s.axis != 0) SwapAxes(out);
  return out;
}

RowPlacement ArrangeRow(const RowSettings& s, const Rect& inner, const std::vector<RowChild>& children) {
  std::vector<RowChild> rotated = RotateAll(s, children);
  const int32_t length = s.axis == 0 ? inner.w : inner.h;
  const int32_t thickness_room = s.axis == 0 ? inner.h : inner.w;
  int32_t along0 = s.axis == 0 ? inner.x : inner.y;
  const int32_t cross0 = s.axis == 0 ? inner.y : inner.x;

  Sums sums = Sum(s, length, rotated);
  // At most one of missing and extra is above 0, so a row either shrinks or grows.
  int32_t missing = std::max(0, sums.total - length);
  int32_t extra = std::max(0, length - sums.total);
  // Growth has not been handed out yet, so its total is predicted to find the start. With length
  // 300, total 100 and growable 80, a centered row will be 180 long and starts at (300 - 180) / 2
  // = 60. A row that is too long keeps the inner start, so its beginning shows at scroll 0.
  if (extra > 0 && s.distribution_position != LayoutDistributionPosition::LeftTop) {
    int32_t t = sums.total;
    if (s.distribution != LayoutDistribution::Preferred) t += std::min(extra, sums.growable);
    along0 += s.distribution_position == LayoutDistributionPosition::Center ? (length - t) / 2 : length - t;
  }

  RowPlacement placement;
  placement.rects.reserve(rotated.size());
  int32_t used = 0;
  for (size_t i = 0; i < rotated.size(); ++i) {
    const RowChild& c = rotated[i];
    int32_t len = c.pref_w;
    if (missing > 0 && sums.shrinkable > 0) {
      int32_t room = c.pref_w - c.min_w;
      int32_t share = room > 0 ? Share(room, sums.shrinkable, missing) : 0;
      // Taking each child's room and share off the running totals passes rounding losses on to
      // later children. Two children with preferred 100 and minimum 50 in a length of 160 miss 40:
      // the first gives 50 / 100 * 40 = 20, the second 50 / 50 * 20 = 20, and both end at 80.
      sums.shrinkable -= room;
      len -= share;
      missing -= share;
    } else if (extra > 0 && sums.growable > 0 && Grows(s, c)) {
      int32_t room = std::min(c.max_w, length) - c.pref_w;
      int32_t share = room > 0 ? Share(room, sums.growable, extra) : 0;
      len = c.pref_w + share;
      sums.growable -= room;
      extra -= share;
    }
    int32_t thick;
    switch (s.size) {
      case LayoutSize::Gravity:
        thick = Both(c.gravity, kGravityTop, kGravityBottom) ? thickness_room : std::min(c.pref_h, thickness_room);
        break;
      case LayoutSize::Preferred:
        thick = std::min(c.pref_h, thickness_room);
        break;
      case LayoutSize::Available:
        thick = std::min(c.max_h, thickness_room);
        break;
      default:
        thick = 0;
        break;
    }
    // Gravity and Preferred have not looked at the maximum yet. A filling child with maximum 30 in
    // a room of 40 ends at 30, and Center then places it 5 in.
    thick = std::min(thick, c.max_h);
    int32_t cross;
    switch (s.position) {
      case LayoutPosition::Center:
        cross = cross0 + (thickness_room - thick) / 2;
        break;
      case LayoutPosition::RightBottom:
        cross = cross0 + thickness_room - thick;
        break;
      case LayoutPosition::Gravity:
        if (Both(c.gravity, kGravityTop, kGravityBottom)) {
          cross = cross0 + (thickness_room - thick) / 2;
        } else if (c.gravity & kGravityBottom) {
          cross = cross0 + thickness_room - thick;
        } else {
          cross = cross0;
        }
        break;
      default:
        cross = cross0;
        break;
    }
    int32_t along = along0 + used;
    used += len + Trailing(s, i, rotated.size());
    placement.rects.push_back(s.axis == 0 ? Rect(along, cross, len, thick) : Rect(cross, along, thick, len));
  }
  // Something remains when the children reach their minimums first: minimums of 200 in a length of
  // 160 give an overflow of 40.
  placement.overflow = std::max(0, used - length);
  return placement;
}

}  // namespace vlq::elements
