#include "calvora/memory/signal_chain.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cstring>

namespace cvr {
namespace {

// Room for the handlers and what they call (MMIO callbacks included); the
// pages are only backed once used. The lowest page stays without access,
// so overflowing this stack faults instead of writing below it.
constexpr size_t kAltStackSize = 1024 * 1024;
constexpr size_t kAltStackGuard = 64 * 1024;

class AltSignalStack {
 public:
  AltSignalStack() {
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) return;
    mprotect(memory, kAltStackGuard, PROT_NONE);
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
      munmap(memory, kAltStackSize);
      return;
    }
    memory_ = memory;
  }
  ~AltSignalStack() {
    if (!memory_) return;
    // Only ours is taken down; someone may have set another since. A thread
    // that ends from inside a handler (exit called there) still runs on it:
    // then it is left as it is, or the handler's frames would vanish.
    stack_t current;
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_ONSTACK)) return;
    if (current.ss_sp == memory_) {
      stack_t disable;
      std::memset(&disable, 0, sizeof(disable));
      disable.ss_flags = SS_DISABLE;
      sigaltstack(&disable, nullptr);
    }
    munmap(memory_, kAltStackSize);
  }
  AltSignalStack(const AltSignalStack&) = delete;
  AltSignalStack& operator=(const AltSignalStack&) = delete;

 private:
  void* memory_ = nullptr;
};

}  // namespace

void EnsureAltSignalStack() { thread_local AltSignalStack stack; }

void ChainSignal(const struct sigaction& previous, int sig, siginfo_t* info, void* ucontext) {
  // SIG_DFL and SIG_IGN are values of the one handler field, whatever the
  // flags say (SA_SIGINFO may be set with either).
  const bool is_default = previous.sa_handler == SIG_DFL;
  const bool is_ignore = previous.sa_handler == SIG_IGN;
  const bool has_info = (previous.sa_flags & SA_SIGINFO) != 0;
  const bool is_handler = !is_default && !is_ignore;
  if (is_handler) {
    // Run it as the kernel would have: with its own mask added, and the
    // signal itself blocked unless it asked otherwise.
    sigset_t mask = previous.sa_mask;
    if (!(previous.sa_flags & SA_NODEFER)) sigaddset(&mask, sig);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &mask, &saved);
    if (has_info) {
      previous.sa_sigaction(sig, info, ucontext);
    } else {
      previous.sa_handler(sig);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return;
  }
  if (is_ignore && !IsSynchronousFault(info)) return;

  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof(fallback));
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
}

}  // namespace cvr
