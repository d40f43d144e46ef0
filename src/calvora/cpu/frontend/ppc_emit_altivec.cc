#include "calvora/cpu/frontend/ppc_emit.h"

#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {

// The AltiVec and 128-register vector emitters bind here as they are written.
void RegisterAltivecEmitters() {}

}  // namespace cvr::cpu::frontend
