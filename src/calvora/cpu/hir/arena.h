#pragma once

#include <cstddef>
#include <cstring>

#include "calvora/cpu/chunk_arena.h"

namespace cvr::cpu::hir {

// The arena aligns only as the running total of lengths allows, and texts
// of odd length are allocated between records; every record is placed on
// its own alignment here.
void* ArenaAllocAligned(ChunkArena* arena, size_t size, size_t alignment);

// A zero-filled record of type T.
template <typename T>
T* ArenaNew(ChunkArena* arena) {
  void* p = ArenaAllocAligned(arena, sizeof(T), alignof(T));
  std::memset(p, 0, sizeof(T));
  return static_cast<T*>(p);
}

// A copy of text with its terminator.
char* ArenaCopyText(ChunkArena* arena, const char* text);

}  // namespace cvr::cpu::hir
