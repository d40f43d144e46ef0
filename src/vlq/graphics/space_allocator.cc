/*
 * Divides a fixed width into free and used spans. Allocation cuts from the left end of the
 * tightest free span, and freeing puts the span back in x order and merges neighbours that touch.
 * Both live in linked lists, so a returned pointer stays valid until its span is freed.
 */
#include "vlq/graphics/space_allocator.h"

namespace vlq::graphics {

void SpaceAllocator::StartFresh() {
  if (free_.empty() && used_.empty() && width_ > 0) free_.push_back({0, width_});
}

bool SpaceAllocator::HasSpace(int width) const {
  // The full-width span is not created until the first allocation, so an untouched allocator
  // answers from the width itself.
  if (free_.empty() && used_.empty()) return width <= width_;
  for (const Span& span : free_) {
    if (span.width >= width) return true;
  }
  return false;
}

SpaceAllocator::Span* SpaceAllocator::AllocateSpace(int width) {
  if (width <= 0) return nullptr;
  StartFresh();
  auto best = free_.end();
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->width == width) {
      best = it;
      break;
    }
    // With free widths 10 and 6, a request for 5 takes the 6 and leaves 1.
    if (it->width > width && (best == free_.end() || it->width < best->width)) best = it;
  }
  if (best == free_.end()) return nullptr;
  used_.push_back({best->x, width});
  best->x += width;
  best->width -= width;
  if (best->width == 0) free_.erase(best);
  available_ -= width;
  return &used_.back();
}

void SpaceAllocator::FreeSpace(Span* span) {
  auto used = used_.begin();
  while (used != used_.end() && &*used != span) ++used;
  // A pointer that is not in the used list, null included, changes nothing.
  if (used == used_.end()) return;
  Span freed = *used;
  used_.erase(used);
  available_ += freed.width;

  auto next = free_.begin();
  while (next != free_.end() && next->x < freed.x) ++next;
  if (next != free_.begin() && std::prev(next)->x + std::prev(next)->width == freed.x) {
    std::prev(next)->width += freed.width;
  } else if (next != free_.end() && freed.x + freed.width == next->x) {
    next->x = freed.x;
    next->width += freed.width;
  } else {
    free_.insert(next, freed);
  }
  // The step above joins one side at most. Freeing 4 to 8 between free spans 0 to 4 and 8 to 12
  // first gives 0 to 8, and this pass joins the rest.
  for (auto it = free_.begin(); it != free_.end();) {
    auto after = std::next(it);
    if (after != free_.end() && it->x + it->width == after->x) {
      it->width += after->width;
      free_.erase(after);
    } else {
      it = after;
    }
  }
}

}  // namespace vlq::graphics
