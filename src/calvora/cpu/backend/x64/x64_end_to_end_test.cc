// HIR built by hand for a few guest addresses runs through the real passes,
// the x64 backend, GuestCpu::ObtainFunction and Function::Invoke.

#include <execinfo.h>
#include <pthread.h>
#include <setjmp.h>
#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calvora/cpu/backend/assembler.h"
#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_code_cache.h"
#include "calvora/cpu/compiler/passes/compiler_pass.h"
#include "calvora/cpu/compiler/passes/pass_pipeline.h"
#include "calvora/cpu/fake_cpu_parts.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/guest_thread.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/runner_utils.h"
#include "calvora/cpu/stack_walker.h"
#include "calvora/memory/fault_dispatcher.h"
#include "calvora/memory/memory.h"

DECLARE_bool(enable_haswell_instructions);

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIRBuilder;
using hir::HIRTypeCode;
using hir::HIRValue;

constexpr uint32_t kCodeLow = 0x80000000;
constexpr uint32_t kCodeHigh = 0x80010000;
constexpr uint32_t kReturnAddress = 0xBCBCBCBC;
constexpr uint32_t kNoModuleAddress = 0x70000000;
constexpr uint32_t kNoModuleInTable = 0x90000000;  // in the table, no slot committed
// Declared slots end at kDeclaredEnd; the rest of their page holds zeros.
constexpr uint32_t kDeclaredLow = 0x90100000;
constexpr uint32_t kDeclaredEnd = 0x90100010;

size_t R(int n) { return offsetof(GuestContext, r) + 8 * n; }

class TestService;
using Recipe = std::function<void(HIRBuilder& b, TestService& service)>;

// Owns the test's code range; its functions come from the backend.
class TestModule : public Module {
 public:
  explicit TestModule(GuestCpu* cpu) : Module(cpu) {}
  const std::string& ModuleName() const override { return name_; }
  bool OwnsAddress(uint32_t address) const override {
    return address >= kCodeLow && address < kCodeHigh;
  }

 protected:
  std::unique_ptr<Function> MakeFunction(uint32_t address) override {
    return cpu_->backend()->MakeGuestFunction(this, address);
  }

 private:
  std::string name_ = "test";
};

// What the builtin saw.
struct BuiltinCall {
  int calls = 0;
  void* arg0 = nullptr;
  void* arg1 = nullptr;
  uintptr_t frame_mod16 = 99;
  int generated_frames = 0;        // backtrace frames inside the code cache
  bool host_frames_after = false;  // and host frames beyond them
};

__attribute__((ms_abi)) __attribute__((noinline)) void RecordBuiltin(GuestContext* context,
                                                                     void* arg0, void* arg1) {
  auto* seen = static_cast<BuiltinCall*>(arg0);
  ++seen->calls;
  seen->arg0 = arg0;
  seen->arg1 = arg1;
  // The saved frame pointer lies 8 below the entry rsp, which is 8 mod 16
  // after a call from an aligned frame.
  seen->frame_mod16 = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) % 16;
  // The host unwinder walks through CallHostThunk, the function and
  // EnterGuestThunk back into the test.
  void* frames[64];
  int count = backtrace(frames, 64);
  for (int i = 0; i < count; ++i) {
    auto ip = reinterpret_cast<uintptr_t>(frames[i]);
    bool generated = ip - X64CodeCache::kGeneratedCodeBase < X64CodeCache::kGeneratedCodeSize;
    if (generated) ++seen->generated_frames;
    if (!generated && seen->generated_frames > 0) seen->host_frames_after = true;
  }
  context->r[30] += 1;
}

// Translates the addresses it has recipes for.
class TestService : public TranslationService {
 public:
  TestService(GuestCpu* cpu, std::map<uint32_t, Recipe>* recipes, BuiltinCall* builtin_call)
      : TranslationService(cpu), recipes_(recipes), builtin_call_(builtin_call) {}

  bool DefineGlobalLockBuiltins() override {
    builtin = cpu_->AddBuiltin("RecordBuiltin", &RecordBuiltin, builtin_call_,
                               reinterpret_cast<void*>(uintptr_t{0x1234}));
    unbound = cpu_->AddBuiltin("Unbound", nullptr, nullptr, nullptr);
    return builtin != nullptr && unbound != nullptr;
  }

  bool TranslateFunction(GuestFunction* function, TranslationFlags flags) override {
    auto it = recipes_->find(function->address());
    if (it == recipes_->end()) return false;
    ++translations[function->address()];
    if (flags & 0x40) {
      // A trace block with counters for 16 guest instructions.
      trace_blocks.emplace_back(sizeof(FunctionTraceData) / 8 + 16, 0);
      auto* trace = reinterpret_cast<FunctionTraceData*>(trace_blocks.back().data());
      trace->start_address = function->address();
      trace->end_address = function->address() + 15 * 4;
      function->set_trace_data(trace);
    }
    HIRBuilder builder;
    it->second(builder, *this);
    compiler::PassRunner runner(cpu_);
    compiler::AddStandardPasses(&runner, cpu_->backend()->target_description(), true);
    if (!runner.Compile(&builder)) return false;
    std::unique_ptr<Assembler> assembler = cpu_->backend()->MakeAssembler();
    assembler->Initialize();
    assembler->Reset();
    return assembler->Assemble(function, &builder, flags, NewFunctionListings());
  }

  // The function object of a guest address of the test module.
  Function* FunctionAt(uint32_t address) { return cpu_->RegisterInOwningModule(address); }

  BuiltinFunction* builtin = nullptr;
  BuiltinFunction* unbound = nullptr;  // no handler
  std::map<uint32_t, int> translations;
  std::vector<std::vector<uint64_t>> trace_blocks;

 private:
  std::map<uint32_t, Recipe>* recipes_;
  BuiltinCall* builtin_call_;
};

void AddToRegister(HIRBuilder& b, int reg, int64_t amount) {
  HIRValue* v = b.LoadContext(R(reg), HIRTypeCode::I64);
  b.StoreContext(R(reg), b.Add(v, b.LoadConstantInt64(amount)));
}

// call_indirect to lr with the return check: leaves when lr is the
// function's own return address.
void ReturnThroughLr(HIRBuilder& b) {
  b.CallIndirect(b.LoadContext(offsetof(GuestContext, lr), HIRTypeCode::I64),
                 hir::kHIRCallReturnCheck);
}

void SetRegister(HIRBuilder& b, int reg, int64_t value) {
  b.StoreContext(R(reg), b.LoadConstantInt64(value));
}

class EndToEndTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    FLAGS_enable_haswell_instructions = GetParam();
    ASSERT_EQ(memory_.MapAddressSpace(), 0);
    GuestCpuFactories factories;
    factories.make_frontend = [this](GuestCpu* cpu) -> std::unique_ptr<TranslationService> {
      auto service = std::make_unique<TestService>(cpu, &recipes_, &builtin_call_);
      service_ = service.get();
      return service;
    };
    factories.make_stack_walker = [](CodeCache*) -> StackWalkerPtr {
      return std::make_unique<cpu::testing::FakeStackWalker>();
    };
    GuestCpu::SetFactoriesForTesting(std::move(factories));
    cpu_ = std::make_unique<GuestCpu>(&memory_);
    ASSERT_TRUE(cpu_->Prepare());
    ASSERT_TRUE(cpu_->AttachModule(std::make_unique<TestModule>(cpu_.get())));
    cpu_->backend()->DeclareCodeRange(kCodeLow, kCodeHigh);
    thread_ = std::make_unique<GuestThread>(cpu_.get(), 0x100, 0x7FFF0000, 0x10000, 0x80000000,
                                            0x7FFF0000, 0x7FFEF000);
  }
  void TearDown() override {
    thread_.reset();
    cpu_.reset();
    GuestCpu::ResetFactories();
    FLAGS_enable_haswell_instructions = true;
  }

  // Obtains and runs the function; false when it cannot be obtained.
  bool Run(uint32_t address) {
    Function* function = cpu_->ObtainFunction(address);
    if (!function) return false;
    return function->Invoke(thread_.get(), kReturnAddress);
  }
  GuestContext* context() { return thread_->context(); }
  uint32_t Slot(uint32_t address) { return *reinterpret_cast<uint32_t*>(uintptr_t{address}); }
  uint32_t CodeOf(uint32_t address) {
    auto* function = dynamic_cast<GuestFunction*>(cpu_->ObtainFunction(address));
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function->CodeStart()));
  }

  std::map<uint32_t, Recipe> recipes_;
  BuiltinCall builtin_call_;
  TestService* service_ = nullptr;
  GuestMemory memory_;
  std::unique_ptr<GuestCpu> cpu_;
  std::unique_ptr<GuestThread> thread_;
};

// The callee has no code when the caller is translated: the call goes
// through its slot and LateBindThunk, which translates it; afterwards the
// slot holds the callee's code. (A call ends its block, and the code after
// it is the caller's epilog.)
TEST_P(EndToEndTest, CallBindsLateAndReturnsIntoTheCaller) {
  recipes_[0x80000000] = [](HIRBuilder& b, TestService& s) {
    AddToRegister(b, 3, 1);
    b.Call(s.FunctionAt(0x80000100));
  };
  recipes_[0x80000100] = [](HIRBuilder& b, TestService&) {
    AddToRegister(b, 3, 10);
    b.Return();
  };
  context()->r[3] = 5;
  ASSERT_TRUE(Run(0x80000000));
  EXPECT_EQ(context()->r[3], 16u);
  EXPECT_EQ(Slot(0x80000100), CodeOf(0x80000100));
  ASSERT_TRUE(Run(0x80000000));
  EXPECT_EQ(context()->r[3], 27u);
  EXPECT_EQ(service_->translations[0x80000100], 1);
}

// A 32-bit-mode target is the low word of its register: a register whose
// high word is set (a sign-extended address at or above 0x80000000) calls
// the function at its low word, whichever host register holds it; the
// return check compares the low words too.
TEST_P(EndToEndTest, IndirectCallTargetIsTheLowWordOfItsRegister) {
  recipes_[0x80000000] = [](HIRBuilder& b, TestService&) {
    b.CallIndirect(b.LoadContext(R(3), HIRTypeCode::I64));
    ReturnThroughLr(b);
  };
  recipes_[0x80000100] = [](HIRBuilder& b, TestService&) {
    AddToRegister(b, 4, 10);
    b.Return();
  };
  context()->r[3] = 0xFFFFFFFF80000100ull;
  context()->lr = 0xFFFFFFFF00000000ull | kReturnAddress;
  ASSERT_TRUE(Run(0x80000000));
  EXPECT_EQ(context()->r[4], 10u);
  ASSERT_TRUE(Run(0x80000000));  // now through the bound slot
  EXPECT_EQ(context()->r[4], 20u);
}

// A tail call leaves the frame and hands the callee the caller's own
// return address: the callee's return check finds it there and leaves.
// (Through a plain call the callee would get 0 and call lr, which no
// module owns.)
TEST_P(EndToEndTest, TailCallHandsOnTheCallersReturnAddress) {
  recipes_[0x80000200] = [](HIRBuilder& b, TestService& s) {
    SetRegister(b, 6, 1);
    b.Call(s.FunctionAt(0x80000300), hir::kHIRCallTail);
  };
  recipes_[0x80000300] = [](HIRBuilder& b, TestService&) {
    SetRegister(b, 7, 2);
    ReturnThroughLr(b);
  };
  context()->lr = kReturnAddress;
  ASSERT_TRUE(Run(0x80000200));
  EXPECT_EQ(context()->r[6], 1u);
  EXPECT_EQ(context()->r[7], 2u);
}

// An indirect call to the function's own return address is a return.
TEST_P(EndToEndTest, ReturnCheckLeavesInsteadOfCalling) {
  recipes_[0x80000400] = [](HIRBuilder& b, TestService&) {
    SetRegister(b, 8, 5);
    ReturnThroughLr(b);
  };
  context()->lr = kReturnAddress;
  ASSERT_TRUE(Run(0x80000400));
  EXPECT_EQ(context()->r[8], 5u);
}

// Builtins run through CallHostThunk with their two arguments, on an
// aligned stack whatever the caller's frame size.
TEST_P(EndToEndTest, BuiltinRunsThroughCallHostThunkFromFramesOfEverySize) {
  const std::vector<std::vector<HIRTypeCode>> frames = {
      {}, {HIRTypeCode::I8}, {HIRTypeCode::I8, HIRTypeCode::V128, HIRTypeCode::I64}};
  uint32_t address = 0x80000500;
  for (const auto& locals : frames) {
    recipes_[address] = [locals](HIRBuilder& b, TestService& s) {
      for (HIRTypeCode type : locals) b.AllocLocal(type);
      b.CallExtern(s.builtin);
    };
    builtin_call_ = BuiltinCall();
    ASSERT_TRUE(Run(address));
    EXPECT_EQ(builtin_call_.calls, 1);
    EXPECT_EQ(builtin_call_.arg0, &builtin_call_);
    EXPECT_EQ(builtin_call_.arg1, reinterpret_cast<void*>(uintptr_t{0x1234}));
    EXPECT_EQ(builtin_call_.frame_mod16, 0u) << locals.size() << " locals";
    EXPECT_EQ(builtin_call_.generated_frames, 3);  // thunk, function, entry thunk
    EXPECT_TRUE(builtin_call_.host_frames_after);
    address += 0x10;
  }
  EXPECT_EQ(context()->r[30], 3u);
}

// A builtin without a handler is an undefined extern: logged, and the
// guest goes on.
TEST_P(EndToEndTest, UndefinedExternIsLoggedAndSkipped) {
  recipes_[0x80000580] = [](HIRBuilder& b, TestService& s) {
    SetRegister(b, 12, 4);
    b.CallExtern(s.unbound);
  };
  ::testing::internal::CaptureStderr();
  bool ran = Run(0x80000580);
  std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ran);
  EXPECT_EQ(context()->r[12], 4u);
  char expected[64];
  std::snprintf(expected, sizeof(expected), "undefined extern call to %.8X Unbound",
                service_->unbound->address());
  EXPECT_NE(log.find(expected), std::string::npos) << log;
}

TEST_P(EndToEndTest, LoadClockReadsTheThreadClock) {
  recipes_[0x80000600] = [](HIRBuilder& b, TestService&) {
    b.StoreContext(R(10), b.LoadClock());
    b.Return();
  };
  ASSERT_TRUE(Run(0x80000600));
  EXPECT_EQ(context()->r[10], CurrentThreadClock().total_ticks);
}

// Trap type 0 logs and carries on (no debugger is attached): the function
// returns.
TEST_P(EndToEndTest, TrapLogsAndGoesOn) {
  recipes_[0x80000700] = [](HIRBuilder& b, TestService&) {
    SetRegister(b, 9, 3);
    b.Trap(0);
  };
  ::testing::internal::CaptureStderr();
  bool ran = Run(0x80000700);
  std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ran);
  EXPECT_EQ(context()->r[9], 3u);
  EXPECT_NE(log.find("Trap!"), std::string::npos) << log;
}

// Eight values live at once need more registers than the five the
// allocator has: some go through frame locals, from rsp+104 (0x68). The
// machine-code listing shows it.
TEST_P(EndToEndTest, SpilledValuesSurvive) {
  recipes_[0x80000800] = [](HIRBuilder& b, TestService&) {
    b.SourceOffset(0x80000800);
    HIRValue* v[8];
    for (int i = 0; i < 8; ++i) v[i] = b.LoadContext(R(i + 11), HIRTypeCode::I64);
    HIRValue* sum = v[7];
    for (int i = 6; i >= 0; --i) sum = b.Add(b.Add(sum, v[i]), v[i]);
    b.StoreContext(R(20), sum);
    b.Return();
  };
  uint64_t expected = 0;
  for (int i = 0; i < 8; ++i) {
    context()->r[i + 11] = uint64_t{1} << (4 * i);
    expected += (i == 7 ? 1 : 2) * (uint64_t{1} << (4 * i));
  }
  cpu_->set_translation_flags(0x10);
  ASSERT_TRUE(Run(0x80000800));
  EXPECT_EQ(context()->r[20], expected);
  auto* function = dynamic_cast<GuestFunction*>(cpu_->ObtainFunction(0x80000800));
  ASSERT_TRUE(function->listings() && function->listings()->machine_code);
  std::string listing = function->listings()->machine_code;
  // The prolog comes before the first entry; its lines start with blanks.
  EXPECT_EQ(listing.rfind("         ", 0), 0u) << listing;
  EXPECT_NE(listing.find("\n80000800 A"), std::string::npos) << listing;
  EXPECT_NE(listing.find("[rsp + 0x68]"), std::string::npos) << listing;
}

// Trace flags: each call counts, keeps the caller's return address in a
// ring of four and marks the thread (id 0x100: bit 0, the id's low six
// bits, not bit 256 beyond the mask); each guest instruction counts.
TEST_P(EndToEndTest, TraceCodeCountsCallsAndInstructions) {
  recipes_[0x80000C00] = [](HIRBuilder& b, TestService&) {
    b.SourceOffset(0x80000C00);
    AddToRegister(b, 3, 1);
    b.SourceOffset(0x80000C08);
    AddToRegister(b, 3, 1);
    b.Return();
  };
  cpu_->set_translation_flags(0xC0);
  ASSERT_TRUE(Run(0x80000C00));
  ASSERT_TRUE(Run(0x80000C00));
  auto* function = dynamic_cast<GuestFunction*>(cpu_->ObtainFunction(0x80000C00));
  const FunctionTraceData* trace = function->trace_data();
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->call_count, 2u);
  EXPECT_EQ(trace->thread_mask, 1u);
  EXPECT_EQ(trace->recent_return_addresses[0], 0u);
  EXPECT_EQ(trace->recent_return_addresses[1], kReturnAddress);
  EXPECT_EQ(trace->recent_return_addresses[2], kReturnAddress);
  EXPECT_EQ(trace->recent_return_addresses[3], 0u);
  const auto* counters = reinterpret_cast<const uint64_t*>(trace + 1);
  EXPECT_EQ(counters[0], 2u);
  EXPECT_EQ(counters[1], 0u);
  EXPECT_EQ(counters[2], 2u);
  EXPECT_EQ(context()->r[3], 4u);
}

TEST_P(EndToEndTest, FunctionThatCannotBeTranslatedIsNotObtained) {
  EXPECT_EQ(cpu_->ObtainFunction(0x80000900), nullptr);  // no recipe
}

// A call to an address no module owns stops on the failure stub's ud2
// with a log line, instead of jumping to nothing: with the target in a
// register, and as a constant (what the frontend emits for such a target),
// inside the table's range where no slot is committed, as a constant and in
// a register, and in a register to a zero slot next to a declared range.
TEST_P(EndToEndTest, CallToAnAddressNoModuleOwnsStopsTheCase) {
  GTEST_FLAG_SET(death_test_style, "fast");
  recipes_[0x80000A00] = [](HIRBuilder& b, TestService&) {
    b.CallIndirect(b.LoadContext(R(3), HIRTypeCode::I64));
  };
  recipes_[0x80000B00] = [](HIRBuilder& b, TestService&) {
    b.CallIndirect(b.LoadConstantUint64(kNoModuleAddress), hir::kHIRCallTail);
  };
  recipes_[0x80000C00] = [](HIRBuilder& b, TestService&) {
    b.CallIndirect(b.LoadConstantUint64(kNoModuleInTable));
  };
  recipes_[0x80000D00] = [](HIRBuilder& b, TestService&) {
    b.CallIndirectTrue(b.LoadContext(R(4), HIRTypeCode::I8),
                       b.LoadConstantUint64(kNoModuleInTable), hir::kHIRCallTail);
  };
  recipes_[0x80000E00] = [](HIRBuilder& b, TestService&) {
    b.CallIndirect(b.LoadContext(R(5), HIRTypeCode::I64));
  };
  recipes_[0x80000F00] = [](HIRBuilder& b, TestService&) {
    b.CallIndirect(b.LoadContext(R(6), HIRTypeCode::I64));
  };
  cpu_->backend()->DeclareCodeRange(kDeclaredLow, kDeclaredEnd);
  context()->r[3] = kNoModuleAddress;
  context()->r[4] = 1;
  context()->r[5] = kDeclaredEnd + 0x100;
  context()->r[6] = kNoModuleInTable;
  EXPECT_DEATH(Run(0x80000A00), "HostResolveFunction: no code for 70000000");
  EXPECT_DEATH(Run(0x80000B00), "HostResolveFunction: no code for 70000000");
  EXPECT_DEATH(Run(0x80000C00), "HostResolveFunction: no code for 90000000");
  EXPECT_DEATH(Run(0x80000D00), "HostResolveFunction: no code for 90000000");
  EXPECT_DEATH(Run(0x80000E00), "HostResolveFunction: no code for 90100110");
  EXPECT_DEATH(Run(0x80000F00), "HostResolveFunction: no code for 90000000");
}

// What a fault handler saw of the stack of a fault in generated code.
struct FaultWalk {
  StackWalker* walker = nullptr;
  uint64_t frames[64] = {};
  size_t count = 0;
  uint64_t rip = 0;
};
sigjmp_buf g_fault_jump;

bool WalkFromFault(HostFault* fault, void* data) {
  if (fault->kind != HostFaultKind::kAccessViolation) return false;
  auto* walk = static_cast<FaultWalk*>(data);
  walk->rip = fault->context->rip;
  walk->count = walk->walker->WalkThreadStack(pthread_self(), walk->frames, 0, 64,
                                              fault->context, nullptr);
  siglongjmp(g_fault_jump, 1);
}

// Answers the address its caller goes on at after the call.
__attribute__((noinline)) void InvokeForWalk(Function* function, GuestThread* thread,
                                             uint64_t* caller_resumes_at) {
  *caller_resumes_at = reinterpret_cast<uint64_t>(__builtin_return_address(0));
  function->Invoke(thread, kReturnAddress);
  asm volatile("" ::: "memory");  // keeps the call from becoming a tail call
}

// A walk from a fault inside generated code, made by the fault's handler on
// the faulting thread, starts at the faulting instruction in the guest
// function and goes on through the entry thunk to the host code that
// entered it, up to this test.
TEST_P(EndToEndTest, WalkFromAFaultInGeneratedCodeFindsTheGuestFunctionAndItsCaller) {
  recipes_[0x80001000] = [](HIRBuilder& b, TestService&) {
    b.SourceOffset(0x80001000);
    SetRegister(b, 3, 1);
    b.SourceOffset(0x80001004);
    // Nothing is committed at 0x50000000.
    b.StoreContext(R(4), b.Load(b.LoadConstantUint64(0x50000000), HIRTypeCode::I32));
    b.Return();
  };
  Function* function = cpu_->ObtainFunction(0x80001000);
  ASSERT_NE(function, nullptr);
  auto walker = StackWalker::Create(cpu_->backend()->code_cache());
  ASSERT_NE(walker, nullptr);
  FaultWalk walk;
  walk.walker = walker.get();
  FaultDispatcher::Install(&WalkFromFault, &walk);
  uint64_t caller_resumes_at = 0;
  const bool faulted = sigsetjmp(g_fault_jump, 1) != 0;
  if (!faulted) InvokeForWalk(function, thread_.get(), &caller_resumes_at);
  FaultDispatcher::Uninstall(&WalkFromFault, &walk);
  ASSERT_TRUE(faulted);

  ASSERT_GE(walk.count, 3u);
  EXPECT_EQ(walk.frames[0], walk.rip);
  std::vector<StackFrame> frames(walk.count);
  ASSERT_TRUE(walker->DescribeFrames(walk.frames, frames.data(), walk.count));
  EXPECT_EQ(frames[0].type, StackFrameType::kGuest);
  EXPECT_EQ(frames[0].guest_function, function);
  EXPECT_EQ(frames[0].guest_address, 0x80001004u);
  // Then the entry thunk, generated code of no function, and then the host
  // function that called it.
  size_t host = 1;
  while (host < walk.count && frames[host].type == StackFrameType::kGuest) {
    EXPECT_EQ(frames[host].guest_function, nullptr) << host;
    ++host;
  }
  EXPECT_EQ(host, 2u);
  ASSERT_LT(host, walk.count);
  EXPECT_NE(std::find(walk.frames + host, walk.frames + walk.count, caller_resumes_at),
            walk.frames + walk.count);
}

INSTANTIATE_TEST_SUITE_P(Flags, EndToEndTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Haswell" : "Baseline"; });

}  // namespace
}  // namespace cvr::cpu::backend::x64
