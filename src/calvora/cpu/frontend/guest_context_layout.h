#pragma once

#include <cstddef>
#include <cstdint>

#include "calvora/cpu/guest_context.h"

namespace cvr::cpu::frontend {

// Where the translator and the code generator find things in a GuestContext.
// The frontend owns one instance per translation service.
struct GuestContextLayout {
  // Size of the whole context in bytes; context promotion keeps one table
  // entry per byte.
  uint64_t context_size = sizeof(GuestContext);
  // Offset of the back pointer to the owning guest thread.
  uint64_t thread_offset = offsetof(GuestContext, thread);
  // Offset of the 32-bit guest thread id that trace code reads.
  uint64_t thread_id_offset = offsetof(GuestContext, thread_id);
};

}  // namespace cvr::cpu::frontend
