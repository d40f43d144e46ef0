#pragma once

#include <cstdint>

namespace cvr::cpu {
class Function;
struct GuestContext;
}  // namespace cvr::cpu

namespace cvr::cpu::backend::x64 {

// Host routines that generated code calls directly (context in rcx).

// The host code of the guest function at the address, translating it on
// first use; for an address without code, the backend's failure stub.
__attribute__((ms_abi)) void* HostResolveFunction(GuestContext* context, uint64_t guest_address);
// Logs "Trap!"; breaks only under a debugger with `break_on_debugbreak`.
__attribute__((ms_abi)) uint64_t HostTrap(GuestContext* context, uint64_t argument);
// Logs the guest string at r3 (at most 4096 committed readable bytes).
__attribute__((ms_abi)) uint64_t HostDebugPrint(GuestContext* context, uint64_t argument);
__attribute__((ms_abi)) uint64_t HostUndefinedExtern(GuestContext* context, Function* function);
// The guest thread's clock value.
__attribute__((ms_abi)) uint64_t EmulateLoadClock(GuestContext* context);

}  // namespace cvr::cpu::backend::x64
