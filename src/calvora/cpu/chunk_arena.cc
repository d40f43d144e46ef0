/*
 * Hands out memory by moving an offset through the current chunk of a linked list. Alloc steps to
 * the next chunk when room runs short, and Rewind returns to the first. Chunks past current_ are
 * leftovers whose used counts are stale until Alloc enters them.
 */
#include "calvora/cpu/chunk_arena.h"

#include <algorithm>
#include <cstdlib>

namespace cvr {

ChunkArena::ChunkArena(size_t chunk_size, size_t alignment)
    : chunk_size_(chunk_size), alignment_(alignment ? alignment : 1) {}

ChunkArena::~ChunkArena() {
  Rewind();
  for (Chunk* c = head_; c;) {
    Chunk* next = c->next;
    std::free(c->data);
    delete c;
    c = next;
  }
}

ChunkArena::Chunk* ChunkArena::NewChunk(size_t capacity) {
  const size_t align = std::max<size_t>(alignment_, 16);
  auto* c = new Chunk{nullptr, capacity, nullptr, 0};
  // aligned_alloc wants a multiple of the alignment; the mask rounds up correctly only for powers
  // of two.
  c->data = static_cast<uint8_t*>(std::aligned_alloc(align, (capacity + align - 1) & ~(align - 1)));
  return c;
}

void* ChunkArena::Alloc(size_t length) {
  const size_t needed = length + kReserve;
  if (!current_) {
    if (!head_) head_ = NewChunk(std::max(chunk_size_, needed));
    current_ = head_;
    current_->used = 0;
  }
  size_t offset = (current_->used + alignment_ - 1) / alignment_ * alignment_;
  // With 8192 bytes and 4000 used, a request for 200 needs 4296 but finds 4192, so it moves on.
  // The first test keeps the subtraction from wrapping.
  if (current_->capacity < offset || current_->capacity - offset < needed) {
    // Reuse the next chunk when it is large enough, else put a fresh one in
    // front of it.
    Chunk* next = current_->next;
    if (!next || next->capacity < needed) {
      Chunk* fresh = NewChunk(std::max(chunk_size_, needed));
      fresh->next = next;
      current_->next = fresh;
      next = fresh;
    }
    current_ = next;
    current_->used = 0;
    offset = 0;
  }
  last_offset_ = offset;
  current_->used = offset + length;
  return current_->data + offset;
}

void ChunkArena::Rewind() {
  current_ = head_;
  if (head_) head_->used = 0;
  last_offset_ = 0;
}

void ChunkArena::ReleaseTail(size_t bytes) {
  if (!current_) return;
  // Repeated calls share one limit: after 30 of 100 bytes are returned, 70 remain releasable.
  size_t last_length = current_->used - last_offset_;
  current_->used -= std::min(bytes, last_length);
}

size_t ChunkArena::total_used() const {
  size_t total = 0;
  for (const Chunk* c = head_; c; c = c->next) {
    total += c->used;
    if (c == current_) break;
  }
  return current_ ? total : 0;
}

size_t ChunkArena::chunk_count() const {
  size_t n = 0;
  for (const Chunk* c = head_; c; c = c->next) ++n;
  return n;
}

}  // namespace cvr
