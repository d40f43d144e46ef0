#include "calvora/base/logging.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/guest_cpu.h"

namespace cvr::cpu {

namespace backend::x64 {
// Weak: defined only where the x64 backend is linked in; a weak reference
// does not pull it into binaries without it.
std::unique_ptr<Backend> CreateX64Backend(GuestCpu* cpu) __attribute__((weak));
}  // namespace backend::x64

std::unique_ptr<backend::Backend> CreateDefaultBackend(GuestCpu* cpu, const std::string& name) {
  if ((name == "x64" || name == "any") && backend::x64::CreateX64Backend) {
    return backend::x64::CreateX64Backend(cpu);
  }
  LogPrintf(LogLevel::Error, "GuestCpu::Prepare: no backend for cpu %s is built in",
            name.c_str());
  return nullptr;
}

}  // namespace cvr::cpu
