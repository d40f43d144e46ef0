#pragma once

#include <cstddef>
#include <cstdint>

namespace cvr {

// Byte ring over storage that its owner provides. Empty when both offsets
// are equal, so a ring is never filled completely: one byte always stays free.
class RingBuffer {
 public:
  // Up to two pieces of unread bytes: the first from the read offset towards
  // the end of the storage, the second from the start of the storage.
  struct Range {
    const uint8_t* first;
    size_t first_length;
    const uint8_t* second;
    size_t second_length;
  };

  RingBuffer(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  size_t capacity() const { return capacity_; }
  size_t read_offset() const { return read_offset_; }
  size_t write_offset() const { return write_offset_; }
  bool empty() const { return read_offset_ == write_offset_; }
  size_t free_space() const;
  size_t used_space() const { return capacity_ - free_space(); }

  // Answers the next min(n, capacity) bytes without consuming them.
  Range ReadRange(size_t n) const;
  // Moves the read offset past n bytes, wrapping.
  void AdvanceRead(size_t n);
  // Each copies min(n, capacity) bytes, wrapping, advances its offset and
  // answers the count.
  size_t Read(void* destination, size_t n);
  size_t Write(const void* source, size_t n);

  // Puts both offsets at `offset` (for tests that start near the wrap).
  void ResetTo(size_t offset) { read_offset_ = write_offset_ = offset % capacity_; }

 private:
  uint8_t* buffer_;
  size_t capacity_;
  size_t read_offset_ = 0;
  size_t write_offset_ = 0;
};

}  // namespace cvr
