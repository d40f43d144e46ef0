#include "calvora/memory/fault_dispatcher.h"

#include <signal.h>
#include <ucontext.h>

#include <cstring>

#include "calvora/memory/signal_chain.h"

namespace cvr {
namespace {

struct Slot {
  FaultDispatcher::Callback callback;
  void* data;
};

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL};
constexpr int kSignalCount = 3;

// Filled and emptied during set-up and tear-down only; read by the handler.
Slot g_slots[FaultDispatcher::kMaxCallbacks];
bool g_installed = false;
// Whether our handler is in the signal's chain, and what was there before.
bool g_chained[kSignalCount] = {};
struct sigaction g_previous[kSignalCount];

// Context register indices in our order: rax, rcx, rdx, rbx, rsp, rbp, rsi,
// rdi, r8 to r15.
constexpr int kGregOrder[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
                                REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
                                REG_R12, REG_R13, REG_R14, REG_R15};

// The x86-64 page-fault trap and the bits of its error code.
constexpr greg_t kPageFaultTrap = 14;
constexpr greg_t kPageFaultWrite = 0x2;
constexpr greg_t kPageFaultFetch = 0x10;
// The longest x86-64 instruction: a fetch fault lies within it.
constexpr uint64_t kMaxInstructionLength = 15;

HostAccess AccessOf(const greg_t* gregs, uint64_t fault_address) {
  if (gregs[REG_TRAPNO] == kPageFaultTrap) {
    const greg_t error = gregs[REG_ERR];
    if (error & kPageFaultFetch) return HostAccess::kExecute;
    return (error & kPageFaultWrite) ? HostAccess::kWrite : HostAccess::kRead;
  }
  // Without the error code, a fault inside the faulting instruction's own
  // bytes can only be its fetch.
  const uint64_t rip = uint64_t(gregs[REG_RIP]);
  if (fault_address >= rip && fault_address - rip < kMaxInstructionLength) {
    return HostAccess::kExecute;
  }
  return HostAccess::kUnknown;
}

int SignalIndex(int sig) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == sig) return i;
  }
  return -1;
}

void OnSignal(int sig, siginfo_t* info, void* ucontext_raw) {
  // A bus error means the backing of a page failed (a file or shared memory
  // with nothing behind the page), not that its protection refused the
  // access: no callback can serve it, and one that retries the access
  // because the page is writable would loop. It goes straight on.
  if (sig == SIGBUS) {
    ChainSignal(g_previous[SignalIndex(sig)], sig, info, ucontext_raw);
    return;
  }
  auto* uc = static_cast<ucontext_t*>(ucontext_raw);
  HostContext context;
  std::memset(&context, 0, sizeof(context));
  greg_t* gregs = uc->uc_mcontext.gregs;
  context.rip = uint64_t(gregs[REG_RIP]);
  context.eflags = uint32_t(gregs[REG_EFL]);
  for (int i = 0; i < 16; ++i) context.int_registers[i] = uint64_t(gregs[kGregOrder[i]]);
  if (uc->uc_mcontext.fpregs) {
    for (int i = 0; i < 16; ++i) {
      std::memcpy(&context.xmm_registers[i], &uc->uc_mcontext.fpregs->_xmm[i], 16);
    }
  }

  HostFault fault;
  fault.context = &context;
  if (sig == SIGILL) {
    fault.kind = HostFaultKind::kIllegalInstruction;
    fault.fault_address = 0;
    fault.access = HostAccess::kUnknown;
  } else {
    fault.kind = HostFaultKind::kAccessViolation;
    fault.fault_address = reinterpret_cast<uint64_t>(info->si_addr);
    fault.access = AccessOf(gregs, fault.fault_address);
  }

  for (const Slot& slot : g_slots) {
    if (!slot.callback) break;
    if (slot.callback(&fault, slot.data)) {
      gregs[REG_RIP] = greg_t(context.rip);
      for (int i = 0; i < 16; ++i) gregs[kGregOrder[i]] = greg_t(context.int_registers[i]);
      return;
    }
  }
  ChainSignal(g_previous[SignalIndex(sig)], sig, info, ucontext_raw);
}

void InstallHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = OnSignal;
  // On the alternate stack, so that running out of stack is a fault like
  // any other instead of the end of the process.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  EnsureAltSignalStack();
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    if (!g_chained[i]) sigaction(kSignals[i], &action, &g_previous[i]);
    g_chained[i] = true;
  }
  g_installed = true;
}

void RemoveHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    // A handler installed after ours stays, and it may chain to us: then we
    // stay in the chain below it (with no callbacks we only pass faults on)
    // and are not installed a second time above it, which would make the
    // two chain to each other forever.
    struct sigaction current;
    sigaction(kSignals[i], nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnSignal) {
      sigaction(kSignals[i], &g_previous[i], nullptr);
      g_chained[i] = false;
    }
  }
  g_installed = false;
}

}  // namespace

void FaultDispatcher::Install(Callback callback, void* data) {
  for (Slot& slot : g_slots) {
    if (!slot.callback) {
      if (!g_installed) InstallHandlers();
      slot.data = data;
      slot.callback = callback;
      return;
    }
  }
}

void FaultDispatcher::Uninstall(Callback callback, void* data) {
  for (int i = 0; i < kMaxCallbacks; ++i) {
    if (g_slots[i].callback == callback && g_slots[i].data == data) {
      for (int j = i; j + 1 < kMaxCallbacks; ++j) g_slots[j] = g_slots[j + 1];
      g_slots[kMaxCallbacks - 1] = Slot{nullptr, nullptr};
      break;
    }
  }
  if (g_installed && !g_slots[0].callback) RemoveHandlers();
}

int FaultDispatcher::callback_count() {
  int count = 0;
  while (count < kMaxCallbacks && g_slots[count].callback) ++count;
  return count;
}

}  // namespace cvr
