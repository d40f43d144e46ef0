/*
 * Checks what a backend leaves behind and how its frames unwind. The first test creates and
 * destroys whole machines and compares open descriptors and unwind registrations. The second
 * places a small hand-assembled function, enters it through the entry thunk and examines the
 * backtrace taken from a helper it calls.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <xbyak/xbyak.h>

#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_backend_test_fixture.h"
#include "calvora/cpu/backend/x64/x64_code_cache.h"
#include "calvora/cpu/backend/x64/x64_unwind_for_tests.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::backend::x64 {
namespace {

// A guest machine with its backend, as each test case of the runner gets.
struct Machine {
  Machine() {
    EXPECT_EQ(memory.MapAddressSpace(), 0);
    cpu = std::make_unique<GuestCpu>(&memory);
    backend = std::make_unique<X64Backend>(cpu.get());
    EXPECT_TRUE(backend->Initialize());
  }
  // Declaration order matters: members are destroyed in reverse, so the backend goes before the
  // CPU and memory it uses.
  GuestMemory memory;
  std::unique_ptr<GuestCpu> cpu;
  std::unique_ptr<X64Backend> backend;
};

// The warm-up machine lets anything opened once per process be open before the baseline is
// counted.
TEST(X64BackendLifetimeTest, RepeatedBackendsLeakNoDescriptorsOrRegistrations) {
  { Machine warm_up; }
  int descriptors = OpenDescriptors();
  for (int i = 0; i < 50; ++i) {
    uintptr_t thunk;
    {
      Machine machine;
      ASSERT_NE(machine.backend->x64_code_cache(), nullptr);
      thunk = reinterpret_cast<uintptr_t>(machine.backend->enter_guest_thunk());
      ASSERT_TRUE(HasUnwindEntry(thunk));
    }
    // The address is only looked up, not called, after its cache is gone; a leftover registration
    // would still cover it.
    ASSERT_FALSE(HasUnwindEntry(thunk)) << i;
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

std::vector<TracedFrame>* g_frames = nullptr;

__attribute__((ms_abi, noinline)) void BacktraceHelper() {
  *g_frames = Backtrace();
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
}

// The test expects this function as a separate frame, so it must neither be inlined nor end in a
// jump to the thunk.
__attribute__((noinline)) void EnterThroughThunk(X64Backend* backend, void* code,
                                                 GuestContext* context) {
  backend->enter_guest_thunk()(code, context, 0);
  asm volatile("" ::: "memory");
}

// Through a function placed as the emitter places one (its frame allocated
// first) and the entry thunk, up to the host function that entered.
using X64BackendUnwindTest = testing::BackendTest;

TEST_F(X64BackendUnwindTest, BacktraceFromHelperReachesTheCallerOfTheEntryThunk) {
  // On entry rsp is 8 off a 16-byte boundary; 104 + 8 = 112 is a multiple of 16, so the stack is
  // aligned at the call, and the frame has room for the 32-byte home area of the Microsoft
  // convention.
  constexpr uint32_t kFrame = 104;
  Xbyak::CodeGenerator code(4096, Xbyak::DontSetProtectRWE);
  code.sub(code.rsp, kFrame);
  code.mov(code.rax, reinterpret_cast<uintptr_t>(&BacktraceHelper));
  code.call(code.rax);
  code.add(code.rsp, kFrame);
  code.ret();
  code.ready(Xbyak::CodeArray::PROTECT_RW);
  void* placed = backend_->x64_code_cache()->InstallCode(0, code.getCode(), code.getSize(), kFrame,
                                                         nullptr);
  ASSERT_NE(placed, nullptr);

  alignas(64) static GuestContext context;
  std::memset(&context, 0, sizeof(context));
  std::vector<TracedFrame> frames;
  g_frames = &frames;
  EnterThroughThunk(backend_.get(), placed, &context);
  g_frames = nullptr;

  size_t i = FindFrame(frames, reinterpret_cast<uintptr_t>(placed));
  // Both bounds are asserted first because entries i - 1, i + 1 and i + 2 are read below.
  ASSERT_LT(i + 2, frames.size()) << "generated frame not in the backtrace";
  ASSERT_GT(i, 0u);
  EXPECT_EQ(frames[i - 1].function, reinterpret_cast<uintptr_t>(&BacktraceHelper));
  EXPECT_EQ(frames[i + 1].function, reinterpret_cast<uintptr_t>(backend_->enter_guest_thunk()));
  EXPECT_EQ(frames[i + 2].function, reinterpret_cast<uintptr_t>(&EnterThroughThunk));
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
