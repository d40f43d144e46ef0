#pragma once

#include <list>

namespace vlq::graphics {

// Hands out horizontal spans of a fixed width, best fit first.
class SpaceAllocator {
 public:
  struct Span {
    int x;
    int width;
  };

  explicit SpaceAllocator(int width) : width_(width), available_(width) {}
  SpaceAllocator(const SpaceAllocator&) = delete;
  SpaceAllocator& operator=(const SpaceAllocator&) = delete;

  // A span of exactly width pixels, or null when no free span is as wide.
  Span* AllocateSpace(int width);
  void FreeSpace(Span* span);

  // Whether some free span is at least width wide.
  bool HasSpace(int width) const;
  bool IsAllAvailable() const { return used_.empty(); }
  int available() const { return available_; }
  const std::list<Span>& free_spans() const { return free_; }

 private:
  void StartFresh();

  int width_;
  int available_;
  std::list<Span> free_;  // In x order.
  std::list<Span> used_;
};

}  // namespace vlq::graphics
