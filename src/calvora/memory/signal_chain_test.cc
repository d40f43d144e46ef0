#include "calvora/memory/signal_chain.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "calvora/memory/fault_dispatcher.h"

namespace cvr {
namespace {

// Our own handler for one signal that takes nothing and chains, as the
// fault dispatcher and the runner's guard do.
struct sigaction g_saved[NSIG];

void ChainingHandler(int sig, siginfo_t* info, void* ucontext) {
  ChainSignal(g_saved[sig], sig, info, ucontext);
}

void SetDisposition(int sig, void (*disposition)(int), int flags = 0) {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = disposition;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void InstallChainingHandler(int sig) {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = ChainingHandler;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, &g_saved[sig]);
}

void NoAccessStore() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}
void Ud2() { asm volatile("ud2"); }
void Int3() { asm volatile("int3"); }
void ReadPastEndOfFile() {
  int fd = memfd_create("signal_chain_test", 0);
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  volatile char value = *static_cast<volatile char*>(page);
  (void)value;
}
void RaiseSegv() { raise(SIGSEGV); }

struct UnhandledCase {
  const char* label;
  int sig;
  void (*previous)(int);  // SIG_DFL or SIG_IGN
  int previous_flags;     // SA_SIGINFO may come with either
  void (*trigger)();
  bool survives;
};

// A fault nobody takes ends the process with its signal, whether the action
// before ours was the default or "ignore" (the faulting instruction would
// otherwise run again forever); int3 leaves the instruction pointer past
// itself, so re-running cannot be what ends it. Only a sent signal can be
// ignored.
const UnhandledCase kUnhandledCases[] = {
    {"segv, default", SIGSEGV, SIG_DFL, 0, &NoAccessStore, false},
    {"segv, ignored", SIGSEGV, SIG_IGN, 0, &NoAccessStore, false},
    {"segv, ignored with siginfo flag", SIGSEGV, SIG_IGN, SA_SIGINFO, &NoAccessStore, false},
    {"ill, ignored", SIGILL, SIG_IGN, 0, &Ud2, false},
    {"ill, default with siginfo flag", SIGILL, SIG_DFL, SA_SIGINFO, &Ud2, false},
    {"bus, default", SIGBUS, SIG_DFL, 0, &ReadPastEndOfFile, false},
    {"trap, default", SIGTRAP, SIG_DFL, 0, &Int3, false},
    {"trap, ignored", SIGTRAP, SIG_IGN, 0, &Int3, false},
    {"sent segv, default", SIGSEGV, SIG_DFL, 0, &RaiseSegv, false},
    {"sent segv, ignored", SIGSEGV, SIG_IGN, 0, &RaiseSegv, true},
    {"sent segv, ignored with siginfo flag", SIGSEGV, SIG_IGN, SA_SIGINFO, &RaiseSegv, true},
};

void PrintTo(const UnhandledCase& c, std::ostream* out) { *out << c.label; }

class SignalChainDeathTest : public ::testing::TestWithParam<UnhandledCase> {};

TEST_P(SignalChainDeathTest, UnhandledSignalEndsTheProcessOrIsIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const UnhandledCase& c = GetParam();
  auto body = [&] {
    SetDisposition(c.sig, c.previous, c.previous_flags);
    InstallChainingHandler(c.sig);
    c.trigger();
    _exit(0);
  };
  if (c.survives) {
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
  } else {
    EXPECT_EXIT(body(), ::testing::KilledBySignal(c.sig), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Dispositions, SignalChainDeathTest,
                         ::testing::ValuesIn(kUnhandledCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

bool Decline(HostFault*, void*) { return false; }

// The dispatcher chains through the same path: a fault its callbacks all
// decline ends the process even when the signal was ignored before.
TEST(SignalChainDeathTest, DispatcherDeclinedFaultEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetDisposition(SIGSEGV, SIG_IGN);
        FaultDispatcher::Install(Decline, nullptr);
        NoAccessStore();
        _exit(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

void ExitFromHandler(int) { std::exit(3); }

// A program that ends from inside a handler on the alternate stack (as a
// fatal error found there does) ends with its exit code: the stack it still
// runs on is not taken away under it on the way out.
TEST(SignalChainDeathTest, ExitFromAHandlerOnTheAlternateStackKeepsItsCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        EnsureAltSignalStack();
        SetDisposition(SIGUSR1, ExitFromHandler, SA_ONSTACK);
        raise(SIGUSR1);
        _exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

volatile sig_atomic_t g_plain_calls = 0;
volatile sig_atomic_t g_info_signo = 0;
volatile sig_atomic_t g_blocked_inside = 0;

void PlainHandler(int sig) {
  g_plain_calls = g_plain_calls + 1;
  sigset_t now;
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  g_blocked_inside = sigismember(&now, SIGUSR2) && sigismember(&now, sig);
}

void InfoHandler(int, siginfo_t* info, void*) { g_info_signo = info->si_signo; }

// Earlier handlers are called with the signal's arguments and their own
// mask, once, and the disposition stays ours.
TEST(SignalChainTest, EarlierHandlersAreCalled) {
  struct sigaction saved;
  sigaction(SIGUSR1, nullptr, &saved);

  struct sigaction plain;
  std::memset(&plain, 0, sizeof(plain));
  plain.sa_handler = PlainHandler;
  sigemptyset(&plain.sa_mask);
  sigaddset(&plain.sa_mask, SIGUSR2);
  sigaction(SIGUSR1, &plain, nullptr);
  InstallChainingHandler(SIGUSR1);
  raise(SIGUSR1);
  EXPECT_EQ(g_plain_calls, 1);
  EXPECT_EQ(g_blocked_inside, 1);
  sigset_t after;
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  EXPECT_FALSE(sigismember(&after, SIGUSR2));

  struct sigaction info;
  std::memset(&info, 0, sizeof(info));
  info.sa_sigaction = InfoHandler;
  info.sa_flags = SA_SIGINFO;
  sigemptyset(&info.sa_mask);
  sigaction(SIGUSR1, &info, nullptr);
  InstallChainingHandler(SIGUSR1);
  raise(SIGUSR1);
  EXPECT_EQ(g_info_signo, SIGUSR1);

  struct sigaction current;
  sigaction(SIGUSR1, nullptr, &current);
  EXPECT_EQ(current.sa_sigaction, ChainingHandler);
  sigaction(SIGUSR1, &saved, nullptr);
}

}  // namespace
}  // namespace cvr
