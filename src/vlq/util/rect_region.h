#pragma once

#include <cstddef>
#include <vector>

#include "vlq/rect.h"

namespace vlq::util {

// Rectangles in insertion order. Included rectangles never overlap, and
// neighbours of matching edges merge, so every covered pixel is drawn once.
class RectRegion {
 public:
  // Appends r, first merging it with a rectangle it extends exactly when
  // asked to.
  bool AddRect(const Rect& r, bool merge);
  // Adds the parts of r that no rectangle covers yet.
  bool IncludeRect(const Rect& r);
  // Appends the up to four parts of r outside e, without merging.
  bool AddExcludingRects(const Rect& r, const Rect& e);

  void RemoveRect(size_t index);
  void RemoveAll() { rects_.clear(); }
  size_t GetNumRects() const { return rects_.size(); }
  const Rect& GetRect(size_t index) const { return rects_[index]; }
  const std::vector<Rect>& rects() const { return rects_; }

 private:
  std::vector<Rect> rects_;
};

}  // namespace vlq::util
