#include "calvora/base/logging.h"
#include "calvora/cpu/guest_cpu.h"

namespace cvr::cpu {

namespace frontend {
// Weak: defined only where the PowerPC frontend is linked in (the test-runner
// program); a weak reference does not pull it into binaries without it.
std::unique_ptr<TranslationService> CreatePPCTranslationService(GuestCpu* cpu)
    __attribute__((weak));
}  // namespace frontend

std::unique_ptr<TranslationService> CreateDefaultFrontend(GuestCpu* cpu) {
  if (frontend::CreatePPCTranslationService) return frontend::CreatePPCTranslationService(cpu);
  LogPrintf(LogLevel::Error, "GuestCpu::Prepare: no PowerPC frontend is built in yet");
  return nullptr;
}

}  // namespace cvr::cpu
