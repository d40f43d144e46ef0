/*
 * Implements overlap, union and clipping of rectangles, with empty ones handled first and edges
 * compared in 64 bits.
 */
#include "vlq/rect.h"

#include <algorithm>
#include <limits>

namespace vlq {

namespace {
// Caps only the upper end; Union passes positive sizes.
int32_t SaturatedSize(int64_t size) {
  return int32_t(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}
}  // namespace

bool Rect::Intersects(const Rect& other) const {
  if (IsEmpty() || other.IsEmpty()) return false;
  // Strict comparisons: rectangles that merely share an edge do not intersect.
  return x < other.Right() && other.x < Right() && y < other.Bottom() && other.y < Bottom();
}

Rect Rect::Union(const Rect& other) const {
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  int32_t left = std::min(x, other.x);
  int32_t top = std::min(y, other.y);
  int64_t right = std::max(Right(), other.Right());
  int64_t bottom = std::max(Bottom(), other.Bottom());
  // Far apart rectangles can span more than an int32_t holds, so the size is capped.
  return Rect(left, top, SaturatedSize(right - left), SaturatedSize(bottom - top));
}

Rect Rect::Clip(const Rect& other) const {
  if (!Intersects(other)) return Rect();
  int32_t left = std::max(x, other.x);
  int32_t top = std::max(y, other.y);
  int64_t right = std::min(Right(), other.Right());
  int64_t bottom = std::min(Bottom(), other.Bottom());
  // No cap needed: an overlap is never larger than either input.
  return Rect(left, top, int32_t(right - left), int32_t(bottom - top));
}

}  // namespace vlq
