#include "calvora/cpu/chunk_arena.h"

#include <cstdlib>

namespace cvr {

ChunkArena::ChunkArena(size_t chunk_size) : chunk_size_(chunk_size) {}

ChunkArena::~ChunkArena() {
  for (Chunk* c = head_; c;) {
    Chunk* next = c->next;
    std::free(c->data);
    delete c;
    c = next;
  }
}

void* ChunkArena::Alloc(size_t length) {
  // Placeholder: 16-byte alignment, no rewind yet.
  length = (length + 15) & ~size_t(15);
  if (!current_ || current_->capacity - current_->used < length) {
    Chunk* c = new Chunk{nullptr, length > chunk_size_ ? length : chunk_size_, nullptr, 0};
    c->data = static_cast<uint8_t*>(std::aligned_alloc(16, (c->capacity + 15) & ~size_t(15)));
    if (current_) current_->next = c; else head_ = c;
    current_ = c;
  }
  void* p = current_->data + current_->used;
  current_->used += length;
  return p;
}

}  // namespace cvr
