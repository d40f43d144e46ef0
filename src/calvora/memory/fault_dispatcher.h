#pragma once

#include <cstdint>

#include "calvora/base/vec128.h"

namespace cvr {

// Registers of a faulting host thread, copied out of the signal context.
// General registers are in encoding order: rax, rcx, rdx, rbx, rsp, rbp,
// rsi, rdi, r8 to r15.
struct HostContext {
  uint64_t rip;
  uint32_t eflags;
  uint64_t int_registers[16];
  vec128_s xmm_registers[16];
};

enum class HostFaultKind : uint32_t {
  kAccessViolation = 1,
  kIllegalInstruction = 2,
};

// What the faulting instruction did at the fault address.
enum class HostAccess : uint32_t {
  kUnknown = 0,  // the host did not tell (not a page fault)
  kRead = 1,
  kWrite = 2,
  kExecute = 3,  // an instruction fetch
};

struct HostFault {
  HostFaultKind kind;
  HostContext* context;
  // Host address of the access (access violations only, else 0).
  uint64_t fault_address;
  // Access violations only, else kUnknown.
  HostAccess access;
};

// The process-wide hook into the host's fault signals (SIGSEGV, SIGBUS,
// SIGILL). Callbacks are offered access violations (SIGSEGV) and illegal
// instructions (SIGILL) in registration order; a bus error is never offered
// (no callback can serve a page whose backing failed). The first
// that answers true has the (possibly changed) instruction pointer and
// general registers written back and execution resumes. A fault no callback
// takes goes to whatever handled the signal before the dispatcher.
class FaultDispatcher {
 public:
  using Callback = bool (*)(HostFault* fault, void* data);
  static constexpr int kMaxCallbacks = 8;

  // Installs the signal handlers with the first callback. A ninth callback
  // is ignored.
  static void Install(Callback callback, void* data);
  // Removes the pair; the handlers go with the last callback.
  static void Uninstall(Callback callback, void* data);
  // Number of callbacks registered now.
  static int callback_count();
};

}  // namespace cvr
