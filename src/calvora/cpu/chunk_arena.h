#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cvr {

// Bump allocator over fixed-size chunks; records are never freed one by one.
class ChunkArena {
 public:
  explicit ChunkArena(size_t chunk_size);
  ~ChunkArena();
  ChunkArena(const ChunkArena&) = delete;
  ChunkArena& operator=(const ChunkArena&) = delete;

  void* Alloc(size_t length);
  template <typename T>
  T* AllocType() { return static_cast<T*>(Alloc(sizeof(T))); }

 private:
  struct Chunk {
    Chunk* next;
    size_t capacity;
    uint8_t* data;
    size_t used;
  };
  size_t chunk_size_;
  Chunk* head_ = nullptr;
  Chunk* current_ = nullptr;
};

}  // namespace cvr
