/*
 * Keeps a set of disjoint rectangles by cutting each newcomer before storing it. IncludeRect looks
 * for an overlap, has AddExcludingRects split the newcomer around it, and includes the pieces in
 * turn; a piece that meets nothing goes to AddRect, which joins it to a neighbour sharing a full
 * edge.
 */
#include "vlq/util/rect_region.h"

namespace vlq::util {

namespace {

bool Extends(const Rect& q, const Rect& r) {
  if (q.x == r.x && q.w == r.w && (q.Bottom() == r.y || q.y == r.Bottom())) return true;
  return q.y == r.y && q.h == r.h && (q.Right() == r.x || r.Right() == q.x);
}

}  // namespace

// The index must be in range. The last rectangle fills the gap, so indexes held across this call
// may name another rectangle.
void RectRegion::RemoveRect(size_t index) {
  rects_[index] = rects_.back();
  rects_.pop_back();
}

bool RectRegion::AddRect(const Rect& r, bool merge) {
  if (merge) {
    for (size_t i = rects_.size(); i-- > 0;) {
      if (Extends(rects_[i], r)) {
        Rect joined = rects_[i].Union(r);
        RemoveRect(i);
        // The joined rectangle may now match another neighbour, so it is added anew. Each merge
        // removes one entry, which ends the recursion.
        return AddRect(joined, merge);
      }
    }
  }
  rects_.push_back(r);
  return true;
}

bool RectRegion::IncludeRect(const Rect& r) {
  for (const Rect& q : rects_) {
    if (!q.Intersects(r)) continue;
    RectRegion parts;
    if (!parts.AddExcludingRects(r, q)) return false;
    for (const Rect& part : parts.rects_) {
      // A piece may still overlap a later rectangle. The nested calls can reallocate rects_, so q
      // must not be read from here on.
      if (!IncludeRect(part)) return false;
    }
    return true;
  }
  return AddRect(r, true);
}

bool RectRegion::AddExcludingRects(const Rect& r, const Rect& e) {
  Rect i = r.Clip(e);
  if (r.y < i.y) rects_.push_back(Rect(r.x, r.y, r.w, i.y - r.y));
  if (r.x < i.x) rects_.push_back(Rect(r.x, i.y, i.x - r.x, i.h));
  if (i.Right() < r.Right()) rects_.push_back(Rect(i.x + i.w, i.y, int32_t(r.Right() - i.Right()), i.h));
  if (i.Bottom() < r.Bottom()) rects_.push_back(Rect(r.x, i.y + i.h, r.w, int32_t(r.Bottom() - i.Bottom())));
  return true;
}

}  // namespace vlq::util
