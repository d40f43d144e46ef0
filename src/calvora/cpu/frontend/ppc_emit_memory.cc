#include "calvora/cpu/frontend/ppc_emit.h"

#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {

// The load, store, reservation and cache emitters bind here as they are written.
void RegisterMemoryEmitters() {}

}  // namespace cvr::cpu::frontend
