#pragma once

#include <cstdint>

namespace vlq {

// An integer rectangle; empty when w <= 0 or h <= 0. Edge sums are taken in
// 64 bits so rectangles near the int limits compare correctly.
struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;

  constexpr Rect() = default;
  constexpr Rect(int32_t x, int32_t y, int32_t w, int32_t h) : x(x), y(y), w(w), h(h) {}

  bool IsEmpty() const { return w <= 0 || h <= 0; }
  int64_t Right() const { return int64_t(x) + w; }
  int64_t Bottom() const { return int64_t(y) + h; }

  bool Intersects(const Rect& other) const;
  // The smallest rectangle covering both; an empty side gives the other.
  Rect Union(const Rect& other) const;
  // The overlap, or all zero when the two do not intersect.
  Rect Clip(const Rect& other) const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vlq
