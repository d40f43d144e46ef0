#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace cvr {

// Bump allocator over chunks; records are never freed one by one. Rewind
// drops everything at once and keeps the chunks for reuse.
class ChunkArena {
 public:
  // Records come out 16-byte aligned, except in a packed arena, whose bytes
  // lie back to back so that CopyAllTo reads them as an array.
  static constexpr size_t kDefaultAlignment = 16;
  static constexpr size_t kPacked = 1;
  // A chunk switch happens when less than the request plus this is left.
  static constexpr size_t kReserve = 4096;

  explicit ChunkArena(size_t chunk_size, size_t alignment = kDefaultAlignment);
  ~ChunkArena();
  ChunkArena(const ChunkArena&) = delete;
  ChunkArena& operator=(const ChunkArena&) = delete;

  // Not zeroed. A request larger than a chunk gets a chunk of its own.
  void* Alloc(size_t length);
  template <typename T>
  T* AllocType() {
    static_assert(alignof(T) <= kDefaultAlignment);
    return static_cast<T*>(Alloc(sizeof(T)));
  }

  // Back to the first chunk with nothing used; earlier records become garbage.
  void Rewind();
  void Reset() { Rewind(); }

  // Gives the last `bytes` of the most recent allocation back (never more
  // than that allocation).
  void ReleaseTail(size_t bytes);

  // Copies every byte allocated so far, chunk by chunk, into `out` as
  // records of T (a packed arena of T-sized allocations).
  template <typename T>
  void CopyAllTo(std::vector<T>* out) const {
    static_assert(std::is_trivially_copyable_v<T>);
    out->resize(total_used() / sizeof(T));
    auto* dest = reinterpret_cast<uint8_t*>(out->data());
    size_t room = out->size() * sizeof(T);
    for (const Chunk* c = head_; c; c = c->next) {
      size_t n = c->used < room ? c->used : room;
      if (n) std::memcpy(dest, c->data, n);
      dest += n;
      room -= n;
      if (c == current_) break;
    }
  }

  // Bytes allocated since the last rewind (padding included).
  size_t total_used() const;
  size_t chunk_count() const;
  size_t chunk_size() const { return chunk_size_; }

 private:
  struct Chunk {
    Chunk* next;
    size_t capacity;
    uint8_t* data;
    size_t used;
  };
  Chunk* NewChunk(size_t capacity);

  size_t chunk_size_;
  size_t alignment_;
  Chunk* head_ = nullptr;
  Chunk* current_ = nullptr;
  size_t last_offset_ = 0;  // where the most recent allocation starts
};

}  // namespace cvr
