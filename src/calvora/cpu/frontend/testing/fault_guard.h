#pragma once

#include <array>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <ctime>

namespace cvr::cpu::test {

// The ways a test case can end other than by returning.
enum class GuardedFault {
  kNone,
  kIllegalInstruction,  // SIGILL
  kAccessViolation,     // SIGSEGV
  kBusError,            // SIGBUS
  kArithmetic,          // SIGFPE
  kBreakpoint,          // SIGTRAP
  kTimeout,             // still running at the end of its time limit
  kInterrupted,         // SIGINT while it ran
};

// Short description of a fault for the report, e.g. "ACCESS VIOLATION".
const char* GuardedFaultName(GuardedFault fault);

// Catches the synchronous host faults of code run through Run and turns them
// into a result, so that one faulting case does not end the whole run; it
// also stops a case that runs past its time limit or is interrupted (SIGINT).
//
// The guard's signal handlers are installed when the guard is made, before
// any guest memory of a fixture exists. The fault dispatcher, installed with
// each fixture's guest memory, then finds them as the handlers before its own
// and chains to them for every fault none of its callbacks claims: the guard
// is the last resort, never a competitor of the dispatcher.
//
// A case is stopped from outside (time limit, SIGINT) only while it runs
// stoppable code, the generated code named by set_stoppable_code: that code
// holds no host lock and no half-made host object, so jumping out of it
// leaves nothing inconsistent behind. Host code (translation, builtins,
// helpers) is left to run on, with the stoppable code made not executable
// meanwhile: the moment the case goes back into it (a helper returning, the
// first call of the case's function), the fetch faults and the case is
// stopped there. (A timer on the guard's thread also looks again every few
// milliseconds.) A case that returns after its limit still ends as
// kTimeout. One stuck in host code for the grace period after its limit
// cannot be stopped soundly, and ends the process with a fatal error
// instead of hanging it.
//
// Only one guard may exist at a time. Run is meant for the thread that made
// the guard; a fault outside Run (or on another thread) goes to whatever
// handled that signal before the guard was made. While the guard exists, a
// first SIGINT is the guard's (a second one acts as before the guard).
class FaultGuard {
 public:
  FaultGuard();
  ~FaultGuard();
  FaultGuard(const FaultGuard&) = delete;
  FaultGuard& operator=(const FaultGuard&) = delete;

  // Runs body; answers kNone when it returned normally in time, else what
  // ended it. The fault unwinds no C++ frames of body: objects body made on
  // its stack are abandoned, so body should only touch state that outlives
  // it (the fixture). After a jump out of body the host's floating-point
  // environment is put back as it was before body.
  template <typename Body>
  GuardedFault Run(Body&& body) {
    sigjmp_buf env;
    // A saved mask of 1 puts the signal mask back on the jump, so the signal
    // that was blocked while its handler ran is deliverable again.
    int code = sigsetjmp(env, 1);
    if (code == 0) {
      Arm(&env);
      body();
      return Disarm();
    }
    Disarm();
    std::fesetenv(&host_fp_environment_);
    return FaultForJump(code);
  }

  // A case runs for at most `limit` of wall time (zero: no limit); one in
  // host code is given `grace` more to reach stoppable code.
  void set_time_limit(std::chrono::nanoseconds limit, std::chrono::nanoseconds grace);
  // Host addresses [begin, end) where a case may be stopped from outside:
  // whole pages mapped read, write and execute, as the code cache is. No
  // other thread may run them while a case of the guard runs.
  void set_stoppable_code(uintptr_t begin, uintptr_t end);

  // Whether the running case has passed its time limit.
  bool time_expired() const { return time_expired_.load(); }
  // Whether SIGINT arrived since the guard was made.
  bool interrupt_requested() const { return interrupt_requested_.load(); }

  // Of the last fault caught: the host address accessed (access and bus
  // faults only, else 0), the host instruction that faulted (or where the
  // case was stopped) and the general registers there, in encoding order
  // (rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8 to r15).
  uintptr_t last_fault_address() const { return last_fault_address_; }
  uintptr_t last_instruction_address() const { return last_instruction_address_; }
  const std::array<uint64_t, 16>& last_registers() const { return last_registers_; }

  static GuardedFault FaultForJump(int code);

 private:
  void Arm(sigjmp_buf* env);
  GuardedFault Disarm();
  void StartTimer(int64_t nanoseconds);
  // Takes execute access from the stoppable code until the case comes back
  // into it (a stop waits, jump code `code`), and gives it back.
  void FenceStoppableCode(int code);
  void UnfenceStoppableCode();
  bool InStoppableCode(uintptr_t address) const {
    return address - stoppable_begin_ < stoppable_end_ - stoppable_begin_;
  }
  void RecordContext(void* ucontext);
  static void OnSignal(int sig, siginfo_t* info, void* ucontext);
  static void OnTimer(int sig, siginfo_t* info, void* ucontext);
  static void OnInterrupt(int sig, siginfo_t* info, void* ucontext);

  uintptr_t last_fault_address_ = 0;
  uintptr_t last_instruction_address_ = 0;
  std::array<uint64_t, 16> last_registers_ = {};
  std::fenv_t host_fp_environment_;

  timer_t timer_ = {};
  bool has_timer_ = false;
  int64_t limit_ns_ = 0;
  int64_t grace_ns_ = 0;
  // Monotonic time at which the running case's limit ends.
  std::atomic<int64_t> deadline_ns_{0};
  std::atomic<bool> time_expired_{false};
  std::atomic<bool> interrupt_requested_{false};
  std::atomic<uintptr_t> stoppable_begin_{0};
  std::atomic<uintptr_t> stoppable_end_{0};
  // The jump code of the stop that waits for the case to come back into
  // the fenced stoppable code; 0 while the code is executable.
  std::atomic<int> fenced_stop_{0};
};

}  // namespace cvr::cpu::test
