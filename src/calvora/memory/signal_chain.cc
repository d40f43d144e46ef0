#include "calvora/memory/signal_chain.h"

#include <pthread.h>

#include <cstring>

namespace cvr {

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
