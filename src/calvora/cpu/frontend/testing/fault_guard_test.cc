#include "calvora/cpu/frontend/testing/fault_guard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <cstring>

#include "calvora/cpu/frontend/testing/host_faults_for_tests.h"
#include "calvora/memory/fault_dispatcher.h"

namespace cvr::cpu::test {
namespace {

void NullStore() { StoreWordTo(0); }

// A read past the end of a mapped file raises SIGBUS.
void ReadPastEndOfFile() {
  int fd = memfd_create("fault_guard_test", 0);
  ASSERT_GE(fd, 0);
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  ASSERT_NE(page, MAP_FAILED);
  volatile char value = *static_cast<volatile char*>(page);
  (void)value;
}

struct FaultCase {
  const char* label;
  void (*body)();
  GuardedFault expected;
};

const FaultCase kFaultCases[] = {
    {"ud2", &ExecuteIllegalInstruction, GuardedFault::kIllegalInstruction},
    {"null store", &NullStore, GuardedFault::kAccessViolation},
    {"divide by zero", &DivideByZero, GuardedFault::kArithmetic},
    {"int3", &Breakpoint, GuardedFault::kBreakpoint},
    {"read past end of file", &ReadPastEndOfFile, GuardedFault::kBusError},
};

TEST(FaultGuardTest, EachFaultIsCaughtAndNamed) {
  FaultGuard guard;
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(guard.Run(c.body), c.expected);
  }
}

// The signal is blocked while its handler runs; jumping out must unblock it
// again, or the second fault of the same kind kills the process.
TEST(FaultGuardTest, SameFaultTwiceInARowIsCaughtBothTimes) {
  FaultGuard guard;
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(guard.Run(c.body), c.expected);
    EXPECT_EQ(guard.Run(c.body), c.expected);
  }
}

TEST(FaultGuardTest, NormalReturnAnswersNoneAndRunsBody) {
  FaultGuard guard;
  int calls = 0;
  EXPECT_EQ(guard.Run([&] { ++calls; }), GuardedFault::kNone);
  EXPECT_EQ(calls, 1);
}

// A null access must report address 0, not fall back to the instruction.
TEST(FaultGuardTest, AccessFaultRecordsTheAddressAccessedAndTheInstruction) {
  FaultGuard guard;
  EXPECT_EQ(guard.Run([] { StoreWordTo(0x40); }), GuardedFault::kAccessViolation);
  EXPECT_EQ(guard.last_fault_address(), 0x40u);
  EXPECT_NE(guard.last_instruction_address(), 0u);

  EXPECT_EQ(guard.Run(&NullStore), GuardedFault::kAccessViolation);
  EXPECT_EQ(guard.last_fault_address(), 0u);

  EXPECT_EQ(guard.Run(&DivideByZero), GuardedFault::kArithmetic);
  EXPECT_EQ(guard.last_fault_address(), 0u);
  EXPECT_NE(guard.last_instruction_address(), 0u);
}

// A handler that was there before the guard (as the fault dispatcher's is
// not, but a chained one may be) keeps its signals after the guard goes.
TEST(FaultGuardTest, PreviousHandlersComeBackAfterTheGuard) {
  struct sigaction before;
  sigaction(SIGSEGV, nullptr, &before);
  {
    FaultGuard guard;
    struct sigaction during;
    sigaction(SIGSEGV, nullptr, &during);
    EXPECT_TRUE(during.sa_flags & SA_SIGINFO);
  }
  struct sigaction after;
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  EXPECT_EQ(after.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
}

// The host's floating-point environment comes back after a jump out of a
// case, whatever the case's code left in it.
TEST(FaultGuardTest, FloatingPointEnvironmentIsPutBackAfterAFault) {
  FaultGuard guard;
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(guard.Run([] {
              std::fesetround(FE_UPWARD);
              ExecuteIllegalInstruction();
            }),
            GuardedFault::kIllegalInstruction);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// A page of stoppable code that spins for ever ("jmp ."), standing in for
// generated code; given a host function, it calls that on every turn.
class SpinningCode {
 public:
  explicit SpinningCode(void (*each_turn)() = nullptr) {
    page_ = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page_ == MAP_FAILED) return;
    auto* code = static_cast<uint8_t*>(page_);
    if (each_turn) {
      // sub rsp, 8 (the call's stack alignment); then mov rax, each_turn;
      // call rax; jmp back to the mov.
      const uint8_t head[] = {0x48, 0x83, 0xEC, 0x08, 0x48, 0xB8};
      const uint8_t tail[] = {0xFF, 0xD0, 0xEB, 0xF2};
      std::memcpy(code, head, sizeof(head));
      std::memcpy(code + sizeof(head), &each_turn, sizeof(each_turn));
      std::memcpy(code + sizeof(head) + sizeof(each_turn), tail, sizeof(tail));
    } else {
      code[0] = 0xEB;
      code[1] = 0xFE;
    }
    // As the code cache is mapped.
    mprotect(page_, kSize, PROT_READ | PROT_WRITE | PROT_EXEC);
  }
  ~SpinningCode() {
    if (page_ != MAP_FAILED) munmap(page_, kSize);
  }
  bool ok() const { return page_ != MAP_FAILED; }
  uintptr_t begin() const { return reinterpret_cast<uintptr_t>(page_); }
  uintptr_t end() const { return begin() + kSize; }
  void Spin() const { reinterpret_cast<void (*)()>(page_)(); }

 private:
  static constexpr size_t kSize = 4096;
  void* page_;
};

using std::chrono::milliseconds;

// Host code that runs until the guard has seen the limit pass.
void SpinInHostCodePastTheLimit(const FaultGuard& guard) {
  while (!guard.time_expired()) {
  }
}

TEST(FaultGuardTest, CaseInStoppableCodeIsStoppedAtItsLimitAndTheNextRuns) {
  SpinningCode code;
  ASSERT_TRUE(code.ok());
  FaultGuard guard;
  guard.set_time_limit(milliseconds(20), milliseconds(60000));
  guard.set_stoppable_code(code.begin(), code.end());
  EXPECT_EQ(guard.Run([&] { code.Spin(); }), GuardedFault::kTimeout);
  EXPECT_EQ(guard.last_instruction_address(), code.begin());
  // Stopped once, the guard has nothing left pending for the next case.
  int calls = 0;
  EXPECT_EQ(guard.Run([&] { ++calls; }), GuardedFault::kNone);
  EXPECT_EQ(calls, 1);
}

// Host code is never jumped out of: the case runs on until it is back in
// stoppable code, or returns, and then ends as a timeout all the same.
TEST(FaultGuardTest, CaseInHostCodeAtItsLimitIsStoppedOnlyInStoppableCode) {
  SpinningCode code;
  ASSERT_TRUE(code.ok());
  FaultGuard guard;
  guard.set_time_limit(milliseconds(20), milliseconds(60000));
  guard.set_stoppable_code(code.begin(), code.end());
  bool host_code_finished = false;
  EXPECT_EQ(guard.Run([&] {
              SpinInHostCodePastTheLimit(guard);
              host_code_finished = true;
              code.Spin();
            }),
            GuardedFault::kTimeout);
  EXPECT_TRUE(host_code_finished);

  host_code_finished = false;
  EXPECT_EQ(guard.Run([&] {
              SpinInHostCodePastTheLimit(guard);
              host_code_finished = true;
            }),
            GuardedFault::kTimeout);
  EXPECT_TRUE(host_code_finished);
}

void SleepBriefly() { usleep(1000); }

// A case that keeps calling host code that blocks is stopped as it comes
// back into stoppable code, although the timer's signal comes as each
// system call ends, in host code; the code runs again in the next case.
TEST(FaultGuardTest, CaseThatKeepsCallingBlockingHostCodeIsStoppedOnItsWayBack) {
  SpinningCode code(&SleepBriefly);
  ASSERT_TRUE(code.ok());
  FaultGuard guard;
  guard.set_time_limit(milliseconds(20), milliseconds(60000));
  guard.set_stoppable_code(code.begin(), code.end());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(guard.Run([&] { code.Spin(); }), GuardedFault::kTimeout);
    EXPECT_GE(guard.last_instruction_address(), code.begin());
    EXPECT_LT(guard.last_instruction_address(), code.end());
  }
}

// Host code that cannot be left soundly ends the process rather than hang it.
TEST(FaultGuardDeathTest, CaseStuckInHostCodePastTheGraceEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FaultGuard guard;
        guard.set_time_limit(milliseconds(10), milliseconds(10));
        guard.Run([] {
          for (;;) {
          }
        });
      },
      ::testing::ExitedWithCode(1), "TEST FAILED \\(TIMEOUT\\): the case is stuck in host code");
}

// SIGINT stops a case in stoppable code at once; one in host code runs on
// and returns; either way the guard remembers it. In a child process, as the
// guard leaves SIGINT to its earlier action after the first.
TEST(FaultGuardDeathTest, InterruptStopsACaseInStoppableCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SpinningCode code;
        FaultGuard guard;
        guard.set_stoppable_code(code.begin(), code.end());
        bool before = guard.interrupt_requested();
        GuardedFault in_host = guard.Run([] { raise(SIGINT); });
        GuardedFault in_code = guard.Run([&] { code.Spin(); });
        _exit(!before && in_host == GuardedFault::kNone &&
                      in_code == GuardedFault::kInterrupted && guard.interrupt_requested()
                  ? 0
                  : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// SIGINT stops a case that keeps calling blocking host code too.
TEST(FaultGuardDeathTest, InterruptStopsACaseThatKeepsCallingBlockingHostCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SpinningCode code(&SleepBriefly);
        FaultGuard guard;
        guard.set_stoppable_code(code.begin(), code.end());
        GuardedFault fault = guard.Run([&] {
          raise(SIGINT);
          code.Spin();
        });
        _exit(fault == GuardedFault::kInterrupted ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

bool DeclineFault(HostFault*, void*) { return false; }

// Running out of host stack is a failed case, not the end of the run: the
// fault's handler needs the alternate stack, both the guard's alone and the
// dispatcher's above it (which the kernel then calls). In a child process,
// since a missing alternate stack kills the process.
TEST(FaultGuardDeathTest, StackOverflowIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool with_dispatcher : {false, true}) {
    SCOPED_TRACE(with_dispatcher ? "under the dispatcher" : "guard alone");
    EXPECT_EXIT(
        {
          FaultGuard guard;
          if (with_dispatcher) FaultDispatcher::Install(DeclineFault, nullptr);
          GuardedFault fault = guard.Run(&OverflowStack);
          // Caught twice in a row: the alternate stack is free again.
          GuardedFault again = guard.Run(&OverflowStack);
          _exit(fault == GuardedFault::kAccessViolation && again == fault ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace cvr::cpu::test
