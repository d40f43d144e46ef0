#include "calvora/cpu/frontend/testing/fault_guard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
