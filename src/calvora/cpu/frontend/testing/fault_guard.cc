#include "calvora/cpu/frontend/testing/fault_guard.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/memory/signal_chain.h"

namespace cvr::cpu::test {
namespace {

constexpr int kGuardedSignals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE, SIGTRAP};
constexpr int kSignalCount = sizeof(kGuardedSignals) / sizeof(kGuardedSignals[0]);
// The signal of the guard's timer, sent to the guard's thread alone.
constexpr int kTimerSignal = SIGALRM;

// What sigsetjmp answers for a stop from outside; faults answer their
// signal's number, which is always smaller.
constexpr int kJumpTimeout = 0x1000;
constexpr int kJumpInterrupted = 0x1001;

// How soon a case in host code is looked at again.
constexpr int64_t kRetryNanoseconds = 10'000'000;
// How soon the timer looks at a case after SIGINT.
constexpr int64_t kInterruptNanoseconds = 1'000'000;

FaultGuard* g_guard = nullptr;
struct sigaction g_previous[kSignalCount];
struct sigaction g_previous_timer;
struct sigaction g_previous_interrupt;
// The jump target of the case now running on this thread, if any.
thread_local sigjmp_buf* t_env = nullptr;

int SignalIndex(int sig) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kGuardedSignals[i] == sig) return i;
  }
  return -1;
}

int64_t MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Install(int sig, void (*handler)(int, siginfo_t*, void*), const sigset_t& mask,
             int extra_flags, struct sigaction* previous) {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | extra_flags;
  action.sa_mask = mask;
  sigaction(sig, &action, previous);
}

uintptr_t InstructionOf(void* ucontext) {
  return ucontext ? static_cast<uintptr_t>(
                        static_cast<ucontext_t*>(ucontext)->uc_mcontext.gregs[REG_RIP])
                  : 0;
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
    case GuardedFault::kTimeout:
      return "TIMEOUT";
    case GuardedFault::kInterrupted:
      return "INTERRUPTED";
  }
  return "UNKNOWN FAULT";
}

GuardedFault FaultGuard::FaultForJump(int code) {
  switch (code) {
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
    case kJumpTimeout:
      return GuardedFault::kTimeout;
    case kJumpInterrupted:
      return GuardedFault::kInterrupted;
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
  sigset_t none;
  sigemptyset(&none);
  for (int i = 0; i < kSignalCount; ++i) {
    Install(kGuardedSignals[i], &FaultGuard::OnSignal, none, 0, &g_previous[i]);
  }

  // The timer and SIGINT handlers never run inside each other: both may jump.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, kTimerSignal);
  sigaddset(&stops, SIGINT);
  sigevent event;
  std::memset(&event, 0, sizeof(event));
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = kTimerSignal;
  event.sigev_value.sival_ptr = this;
  event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  has_timer_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
  if (!has_timer_) {
    LogPrintf(LogLevel::Warning, "No timer for the per-case time limit: cases run unlimited");
  }
  // Host code the timer finds running goes on: its system calls restart.
  Install(kTimerSignal, &FaultGuard::OnTimer, stops, SA_RESTART, &g_previous_timer);
  Install(SIGINT, &FaultGuard::OnInterrupt, stops, SA_RESTART, &g_previous_interrupt);
}

FaultGuard::~FaultGuard() {
  if (has_timer_) timer_delete(timer_);
  sigaction(kTimerSignal, &g_previous_timer, nullptr);
  sigaction(SIGINT, &g_previous_interrupt, nullptr);
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kGuardedSignals[i], &g_previous[i], nullptr);
  }
  t_env = nullptr;
  g_guard = nullptr;
}

void FaultGuard::set_time_limit(std::chrono::nanoseconds limit, std::chrono::nanoseconds grace) {
  limit_ns_ = limit.count();
  grace_ns_ = grace.count();
}

void FaultGuard::set_stoppable_code(uintptr_t begin, uintptr_t end) {
  stoppable_begin_ = begin;
  stoppable_end_ = end;
}

void FaultGuard::StartTimer(int64_t nanoseconds) {
  if (!has_timer_) return;
  itimerspec when = {};
  when.it_value.tv_sec = nanoseconds / 1'000'000'000;
  when.it_value.tv_nsec = nanoseconds % 1'000'000'000;
  // A zero time would disarm the timer.
  if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
  timer_settime(timer_, 0, &when, nullptr);
}

void FaultGuard::Arm(sigjmp_buf* env) {
  std::fegetenv(&host_fp_environment_);
  time_expired_ = false;
  deadline_ns_ = limit_ns_ > 0 ? MonotonicNanoseconds() + limit_ns_ : INT64_MAX;
  t_env = env;
  if (limit_ns_ > 0) StartTimer(limit_ns_);
  // A SIGINT between cases is looked at as soon as the next one runs.
  if (interrupt_requested_) StartTimer(kInterruptNanoseconds);
}

GuardedFault FaultGuard::Disarm() {
  t_env = nullptr;
  if (has_timer_) {
    itimerspec off = {};
    timer_settime(timer_, 0, &off, nullptr);
  }
  UnfenceStoppableCode();
  return time_expired_ ? GuardedFault::kTimeout : GuardedFault::kNone;
}

void FaultGuard::FenceStoppableCode(int code) {
  const uintptr_t begin = stoppable_begin_;
  const uintptr_t end = stoppable_end_;
  if (begin >= end || fenced_stop_.exchange(code) != 0) return;
  if (mprotect(reinterpret_cast<void*>(begin), end - begin, PROT_READ | PROT_WRITE) != 0) {
    // Looking again on the timer is all that is left.
    UnfenceStoppableCode();
  }
}

void FaultGuard::UnfenceStoppableCode() {
  if (fenced_stop_.exchange(0) == 0) return;
  const uintptr_t begin = stoppable_begin_;
  mprotect(reinterpret_cast<void*>(begin), stoppable_end_ - begin,
           PROT_READ | PROT_WRITE | PROT_EXEC);
}

void FaultGuard::RecordContext(void* ucontext) {
  last_instruction_address_ = InstructionOf(ucontext);
  last_registers_ = {};
  if (ucontext == nullptr) return;
  const greg_t* gregs = static_cast<ucontext_t*>(ucontext)->uc_mcontext.gregs;
  const int order[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
                         REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
                         REG_R12, REG_R13, REG_R14, REG_R15};
  for (int i = 0; i < 16; ++i) last_registers_[i] = static_cast<uint64_t>(gregs[order[i]]);
}

void FaultGuard::OnSignal(int sig, siginfo_t* info, void* ucontext) {
  sigjmp_buf* env = t_env;
  // Only faults the processor raised on a guarded thread are taken; a
  // signal sent by kill or raise is not a fault of the case.
  if (env == nullptr || g_guard == nullptr || !IsSynchronousFault(info)) {
    ChainSignal(g_previous[SignalIndex(sig)], sig, info, ucontext);
    return;
  }
  FaultGuard* guard = g_guard;
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  int code = sig;
  if (sig == SIGSEGV && guard->fenced_stop_ != 0 && guard->InStoppableCode(address) &&
      guard->InStoppableCode(InstructionOf(ucontext))) {
    // Back from host code into the fenced stoppable code: the stop that
    // waited for it.
    code = guard->fenced_stop_;
    guard->UnfenceStoppableCode();
    guard->last_fault_address_ = 0;
  } else {
    bool access = sig == SIGSEGV || sig == SIGBUS;
    guard->last_fault_address_ = access ? address : 0;
  }
  guard->RecordContext(ucontext);
  t_env = nullptr;
  siglongjmp(*env, code);
}

void FaultGuard::OnTimer(int sig, siginfo_t* info, void* ucontext) {
  FaultGuard* guard = g_guard;
  if (guard == nullptr || info == nullptr || info->si_code != SI_TIMER ||
      info->si_value.sival_ptr != guard) {
    ChainSignal(g_previous_timer, sig, info, ucontext);
    return;
  }
  sigjmp_buf* env = t_env;
  if (env == nullptr) return;  // the case has ended meanwhile
  int64_t now = MonotonicNanoseconds();
  int64_t deadline = guard->deadline_ns_;
  int code;
  if (guard->interrupt_requested_) {
    code = kJumpInterrupted;
  } else if (now >= deadline) {
    guard->time_expired_ = true;
    code = kJumpTimeout;
  } else {
    guard->StartTimer(deadline - now);
    return;
  }
  uintptr_t at = InstructionOf(ucontext);
  if (guard->InStoppableCode(at)) {
    guard->UnfenceStoppableCode();
    guard->last_fault_address_ = 0;
    guard->RecordContext(ucontext);
    t_env = nullptr;
    siglongjmp(*env, code);
  }
  // Stopped where it next enters stoppable code. Sampling alone would not
  // do: a case that keeps calling host code that blocks (a builtin that
  // logs) takes the timer's signal on the way out of the system call,
  // always in host code.
  guard->FenceStoppableCode(code);
  if (code == kJumpTimeout && now - deadline >= guard->grace_ns_) {
    FatalExit("    TEST FAILED (TIMEOUT): the case is stuck in host code at %.16llX, which "
              "cannot be stopped soundly; the run ends here",
              static_cast<unsigned long long>(at));
  }
  guard->StartTimer(kRetryNanoseconds);
}

void FaultGuard::OnInterrupt(int sig, siginfo_t* info, void* ucontext) {
  FaultGuard* guard = g_guard;
  if (guard == nullptr || guard->interrupt_requested_) {
    ChainSignal(g_previous_interrupt, sig, info, ucontext);
    return;
  }
  guard->interrupt_requested_ = true;
  // A second SIGINT ends the program as it would without the guard.
  sigaction(SIGINT, &g_previous_interrupt, nullptr);
  // The running case (if any) is stopped by the timer, on the guard's
  // thread, where stopping it is sound.
  guard->StartTimer(kInterruptNanoseconds);
}

}  // namespace cvr::cpu::test
