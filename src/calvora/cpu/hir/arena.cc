#include "calvora/cpu/hir/arena.h"

#include <cstdint>

namespace cvr::cpu::hir {

void* ArenaAllocAligned(ChunkArena* arena, size_t size, size_t alignment) {
  // Over-allocate by the alignment slack, whatever the arena's own alignment,
  // and hand the unused part back.
  size_t slack = alignment - 1;
  uint8_t* p = static_cast<uint8_t*>(arena->Alloc(size + slack));
  uintptr_t raw = reinterpret_cast<uintptr_t>(p);
  uintptr_t aligned = (raw + slack) & ~uintptr_t(slack);
  size_t unused = slack - (aligned - raw);
  if (unused) arena->ReleaseTail(unused);
  return reinterpret_cast<void*>(aligned);
}

char* ArenaCopyText(ChunkArena* arena, const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(arena->Alloc(n));
  std::memcpy(copy, text, n);
  return copy;
}

}  // namespace cvr::cpu::hir
