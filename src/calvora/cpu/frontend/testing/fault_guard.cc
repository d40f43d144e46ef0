#include "calvora/cpu/frontend/testing/fault_guard.h"

#include <ucontext.h>

#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/memory/signal_chain.h"

namespace cvr::cpu::test {
namespace {

constexpr int kGuardedSignals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE, SIGTRAP};
constexpr int kSignalCount = sizeof(kGuardedSignals) / sizeof(kGuardedSignals[0]);

FaultGuard* g_guard = nullptr;
struct sigaction g_previous[kSignalCount];
// The jump target of the case now running on this thread, if any.
thread_local sigjmp_buf* t_env = nullptr;

int SignalIndex(int sig) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kGuardedSignals[i] == sig) return i;
  }
  return -1;
}

}  // namespace

const char* GuardedFaultName(GuardedFault fault) {
  switch (fault) {
    case GuardedFault::kNone:
      return "NONE";
    case GuardedFault::kIllegalInstruction:
      return "ILLEGAL INSTRUCTION";
    case GuardedFault::kAccessViolation:
      return "ACCESS VIOLATION";
    case GuardedFault::kBusError:
      return "BUS ERROR";
    case GuardedFault::kArithmetic:
      return "ARITHMETIC FAULT";
    case GuardedFault::kBreakpoint:
      return "BREAKPOINT";
  }
  return "UNKNOWN FAULT";
}

GuardedFault FaultGuard::FaultForSignal(int sig) {
  switch (sig) {
    case SIGILL:
      return GuardedFault::kIllegalInstruction;
    case SIGSEGV:
      return GuardedFault::kAccessViolation;
    case SIGBUS:
      return GuardedFault::kBusError;
    case SIGFPE:
      return GuardedFault::kArithmetic;
    case SIGTRAP:
      return GuardedFault::kBreakpoint;
    default:
      return GuardedFault::kNone;
  }
}

FaultGuard::FaultGuard() {
  if (g_guard) {
    FatalExit("FaultGuard made while another one exists");
  }
  g_guard = this;
  // A case whose recursion runs out of host stack fails like any other
  // fault: the handler runs on the alternate stack.
  EnsureAltSignalStack();
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &FaultGuard::OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(kGuardedSignals[i], &action, &g_previous[i]);
  }
}

FaultGuard::~FaultGuard() {
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kGuardedSignals[i], &g_previous[i], nullptr);
  }
  t_env = nullptr;
  g_guard = nullptr;
}

void FaultGuard::Arm(sigjmp_buf* env) { t_env = env; }

void FaultGuard::Disarm() { t_env = nullptr; }

void FaultGuard::OnSignal(int sig, siginfo_t* info, void* ucontext) {
  sigjmp_buf* env = t_env;
  // Only faults the processor raised on a guarded thread are taken; a
  // signal sent by kill or raise is not a fault of the case.
  if (env == nullptr || g_guard == nullptr || !IsSynchronousFault(info)) {
    ChainSignal(g_previous[SignalIndex(sig)], sig, info, ucontext);
    return;
  }
  bool access = sig == SIGSEGV || sig == SIGBUS;
  g_guard->last_fault_address_ = access ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  g_guard->last_instruction_address_ =
      ucontext ? static_cast<uintptr_t>(
                     static_cast<ucontext_t*>(ucontext)->uc_mcontext.gregs[REG_RIP])
               : 0;
  t_env = nullptr;
  siglongjmp(*env, sig);
}

}  // namespace cvr::cpu::test
