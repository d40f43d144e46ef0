#include "calvora/cpu/frontend/ppc_emit.h"

#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {

// The branch, condition-register, trap and system-register emitters bind here as they are written.
void RegisterControlEmitters() {}

}  // namespace cvr::cpu::frontend
