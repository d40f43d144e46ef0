#include <dirent.h>
#include <unwind.h>

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <xbyak/xbyak.h>

#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_code_cache.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/memory/memory.h"

// Not in a public header of the unwinder, but exported by it.
extern "C" const void* _Unwind_Find_FDE(void* pc, struct dwarf_eh_bases* bases);
struct dwarf_eh_bases {
  void* tbase;
  void* dbase;
  void* func;
};

namespace cvr::cpu::backend::x64 {
namespace {

bool HasUnwindEntry(const void* pc) {
  dwarf_eh_bases bases;
  return _Unwind_Find_FDE(const_cast<void*>(pc), &bases) != nullptr;
}

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count;
}

// A guest machine with its backend, as each test case of the runner gets.
struct Machine {
  Machine() {
    EXPECT_EQ(memory.MapAddressSpace(), 0);
    cpu = std::make_unique<GuestCpu>(&memory);
    backend = std::make_unique<X64Backend>(cpu.get());
    EXPECT_TRUE(backend->Initialize());
  }
  GuestMemory memory;
  std::unique_ptr<GuestCpu> cpu;
  std::unique_ptr<X64Backend> backend;
};

TEST(X64BackendLifetimeTest, RepeatedBackendsLeakNoDescriptorsOrRegistrations) {
  { Machine warm_up; }
  int descriptors = OpenDescriptors();
  for (int i = 0; i < 50; ++i) {
    const void* thunk;
    {
      Machine machine;
      ASSERT_NE(machine.backend->x64_code_cache(), nullptr);
      thunk = reinterpret_cast<const void*>(machine.backend->enter_guest_thunk());
      ASSERT_TRUE(HasUnwindEntry(thunk));
    }
    ASSERT_FALSE(HasUnwindEntry(thunk)) << i;
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// The start of each frame's function, from a helper that generated code
// calls.
std::vector<uintptr_t>* g_frames = nullptr;

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void*) {
  g_frames->push_back(reinterpret_cast<uintptr_t>(_Unwind_FindEnclosingFunction(
      reinterpret_cast<void*>(_Unwind_GetIP(context) - 1))));
  return g_frames->size() < 64 ? _URC_NO_REASON : _URC_END_OF_STACK;
}

__attribute__((ms_abi, noinline)) void BacktraceHelper() {
  _Unwind_Backtrace(CollectFrame, nullptr);
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
}

__attribute__((noinline)) void EnterThroughThunk(X64Backend* backend, void* code,
                                                 GuestContext* context) {
  backend->enter_guest_thunk()(code, context, 0);
  asm volatile("" ::: "memory");
}

// Through a function placed as the emitter places one (its frame allocated
// first) and the entry thunk, up to the host function that entered.
TEST(X64BackendLifetimeTest, BacktraceFromHelperReachesTheCallerOfTheEntryThunk) {
  Machine machine;
  constexpr uint32_t kFrame = 104;
  Xbyak::CodeGenerator code(4096, Xbyak::DontSetProtectRWE);
  code.sub(code.rsp, kFrame);
  code.mov(code.rax, reinterpret_cast<uintptr_t>(&BacktraceHelper));
  code.call(code.rax);
  code.add(code.rsp, kFrame);
  code.ret();
  code.ready(Xbyak::CodeArray::PROTECT_RW);
  void* placed = machine.backend->x64_code_cache()->InstallCode(0, code.getCode(), code.getSize(),
                                                                kFrame, nullptr);
  ASSERT_NE(placed, nullptr);

  alignas(64) static GuestContext context;
  std::memset(&context, 0, sizeof(context));
  std::vector<uintptr_t> frames;
  g_frames = &frames;
  EnterThroughThunk(machine.backend.get(), placed, &context);
  g_frames = nullptr;

  size_t i = 0;
  while (i < frames.size() && frames[i] != reinterpret_cast<uintptr_t>(placed)) ++i;
  ASSERT_LT(i + 2, frames.size()) << "generated frame not in the backtrace";
  EXPECT_EQ(frames[i - 1], reinterpret_cast<uintptr_t>(&BacktraceHelper));
  EXPECT_EQ(frames[i + 1], reinterpret_cast<uintptr_t>(machine.backend->enter_guest_thunk()));
  EXPECT_EQ(frames[i + 2], reinterpret_cast<uintptr_t>(&EnterThroughThunk));
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
