#include "calvora/cpu/frontend/ppc_emit.h"

#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {

// The floating-point emitters bind here as they are written.
void RegisterFloatEmitters() {}

}  // namespace cvr::cpu::frontend
