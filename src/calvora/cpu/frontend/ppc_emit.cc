#include "calvora/cpu/frontend/ppc_emit.h"

#include "calvora/base/logging.h"

namespace cvr::cpu::frontend {

int InstrEmitUnimplemented(const char* mnemonic) {
  LogPrintf(LogLevel::Error, "Unimplemented instruction: %s%s", "cvr::cpu::frontend::InstrEmit_",
            mnemonic);
  return 1;
}

}  // namespace cvr::cpu::frontend
