#include "calvora/cpu/frontend/ppc_emit.h"

#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {

// The integer arithmetic, compare, logical, rotate and shift emitters bind here as they are written.
void RegisterIntegerEmitters() {}

}  // namespace cvr::cpu::frontend
