#pragma once

#include <csetjmp>
#include <csignal>
#include <cstdint>

namespace cvr::cpu::test {

// The synchronous host faults a test case can end with.
enum class GuardedFault {
  kNone,
  kIllegalInstruction,  // SIGILL
  kAccessViolation,     // SIGSEGV
  kBusError,            // SIGBUS
  kArithmetic,          // SIGFPE
  kBreakpoint,          // SIGTRAP
};

// Short description of a fault for the report, e.g. "ACCESS VIOLATION".
const char* GuardedFaultName(GuardedFault fault);

// Catches the synchronous host faults of code run through Run and turns them
// into a result, so that one faulting case does not end the whole run.
//
// The guard's signal handlers are installed when the guard is made, before
// any guest memory of a fixture exists. The fault dispatcher, installed with
// each fixture's guest memory, then finds them as the handlers before its own
// and chains to them for every fault none of its callbacks claims: the guard
// is the last resort, never a competitor of the dispatcher.
//
// Only one guard may exist at a time. Run is meant for the thread that made
// the guard; a fault outside Run (or on another thread) goes to whatever
// handled that signal before the guard was made.
class FaultGuard {
 public:
  FaultGuard();
  ~FaultGuard();
  FaultGuard(const FaultGuard&) = delete;
  FaultGuard& operator=(const FaultGuard&) = delete;

  // Runs body; answers kNone when it returned normally, else the fault that
  // ended it. The fault unwinds no C++ frames of body: objects body made on
  // its stack are abandoned, so body should only touch state that outlives
  // it (the fixture).
  template <typename Body>
  GuardedFault Run(Body&& body) {
    sigjmp_buf env;
    // A saved mask of 1 puts the signal mask back on the jump, so the signal
    // that was blocked while its handler ran is deliverable again.
    int sig = sigsetjmp(env, 1);
    if (sig == 0) {
      Arm(&env);
      body();
      Disarm();
      return GuardedFault::kNone;
    }
    Disarm();
    return FaultForSignal(sig);
  }

  // Of the last fault caught: the host address accessed (access and bus
  // faults only, else 0) and the host instruction that faulted.
  uintptr_t last_fault_address() const { return last_fault_address_; }
  uintptr_t last_instruction_address() const { return last_instruction_address_; }

  static GuardedFault FaultForSignal(int sig);

 private:
  void Arm(sigjmp_buf* env);
  void Disarm();
  static void OnSignal(int sig, siginfo_t* info, void* ucontext);

  uintptr_t last_fault_address_ = 0;
  uintptr_t last_instruction_address_ = 0;
};

}  // namespace cvr::cpu::test
