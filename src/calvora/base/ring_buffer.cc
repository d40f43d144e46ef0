/*
 * Moves bytes in and out of a fixed ring, splitting a copy in two where it crosses the end of the
 * storage. Read goes through ReadRange and AdvanceRead, while Write does its own split. Neither
 * checks how full the ring is, so callers must compare with used_space() or free_space() first.
 */
#include "calvora/base/ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace cvr {

size_t RingBuffer::free_space() const {
  // Equal offsets would give 0 below, although the whole ring is free.
  if (empty()) return capacity_;
  // With capacity 16, read offset 5 and write offset 12: (5 + 16 - 12) % 16 = 9.
  return (read_offset_ + capacity_ - write_offset_) % capacity_;
}

RingBuffer::Range RingBuffer::ReadRange(size_t n) const {
  n = std::min(n, capacity_);
  size_t first = std::min(n, capacity_ - read_offset_);
  return Range{buffer_ + read_offset_, first, buffer_, n - first};
}

void RingBuffer::AdvanceRead(size_t n) {
  read_offset_ = (read_offset_ + std::min(n, capacity_)) % capacity_;
}

size_t RingBuffer::Read(void* destination, size_t n) {
  Range range = ReadRange(n);
  auto* out = static_cast<uint8_t*>(destination);
  std::memcpy(out, range.first, range.first_length);
  if (range.second_length) std::memcpy(out + range.first_length, range.second, range.second_length);
  size_t total = range.first_length + range.second_length;
  AdvanceRead(total);
  return total;
}

size_t RingBuffer::Write(const void* source, size_t n) {
  n = std::min(n, capacity_);
  auto* in = static_cast<const uint8_t*>(source);
  size_t first = std::min(n, capacity_ - write_offset_);
  std::memcpy(buffer_ + write_offset_, in, first);
  if (n > first) std::memcpy(buffer_, in + first, n - first);
  write_offset_ = (write_offset_ + n) % capacity_;
  return n;
}

}  // namespace cvr
