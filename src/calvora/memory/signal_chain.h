#pragma once

#include <signal.h>

namespace cvr {

// Passes a signal that our handler did not take to the action that was
// installed before it (as saved by sigaction when ours went in):
// - a handler (with or without SA_SIGINFO) is called with the signal's
//   arguments, under the previous action's mask;
// - SIG_IGN ignores a signal that was sent (kill, raise), but a fault the
//   processor raised cannot be ignored: returning would re-run the faulting
//   instruction forever, so it is treated as SIG_DFL;
// - SIG_DFL is put back and the signal raised again unblocked, so the
//   process ends with that signal. (Returning instead would not do for
//   every fault: after int3 the instruction pointer is already past it.)
// Safe to call from a signal handler.
void ChainSignal(const struct sigaction& previous, int sig, siginfo_t* info, void* ucontext);

// Whether a signal was raised by the processor (a fault) rather than sent.
inline bool IsSynchronousFault(const siginfo_t* info) {
  return info != nullptr && info->si_code > 0;
}

// Gives the calling thread an alternate signal stack unless it has one, so
// that a handler installed with SA_ONSTACK still runs when the fault is the
// thread's own stack running out (runaway recursion in generated code).
// The stack is the thread's until it ends.
void EnsureAltSignalStack();

}  // namespace cvr
