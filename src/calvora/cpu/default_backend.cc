#include "calvora/base/logging.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/guest_cpu.h"

namespace cvr::cpu {

// The x64 backend is not built in yet.
std::unique_ptr<backend::Backend> CreateDefaultBackend(GuestCpu* cpu, const std::string& name) {
  (void)cpu;
  LogPrintf(LogLevel::Error, "GuestCpu::Prepare: no backend for cpu %s is built in yet",
            name.c_str());
  return nullptr;
}

}  // namespace cvr::cpu
