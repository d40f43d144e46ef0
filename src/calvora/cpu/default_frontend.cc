#include "calvora/base/logging.h"
#include "calvora/cpu/guest_cpu.h"

namespace cvr::cpu {

// The PowerPC frontend is not built in yet.
std::unique_ptr<TranslationService> CreateDefaultFrontend(GuestCpu* cpu) {
  (void)cpu;
  LogPrintf(LogLevel::Error, "GuestCpu::Prepare: no PowerPC frontend is built in yet");
  return nullptr;
}

}  // namespace cvr::cpu
