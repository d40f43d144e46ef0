/*
 * Builds small HIR functions, runs them through the instruction harness and judges control flow by
 * the bytes they leave in the result area. A path that reaches a store leaves its mark there,
 * while the harness's fill byte shows that the store was never reached. One table of conditions
 * with their expected truth drives the branch and conditional return tests, and the call and trap
 * tests use cases of their own. The fixture builds a new harness for every test, and the suite
 * runs under both values of a boolean setting.
 */
#include <gtest/gtest.h>

#include "calvora/cpu/backend/x64/x64_test_harness.h"
#include "calvora/cpu/function.h"

namespace cvr::cpu::backend::x64 {
namespace {

using namespace testing;  // the harness
using T = hir::HIRTypeCode;

// The marks must differ from each other and from kResultFill, which stands for "no store ran".
constexpr uint8_t kFellThrough = 1;
constexpr uint8_t kJumped = 2;

// Writes the first result byte, read back as u8[0]. A later mark overwrites an earlier one, so the
// last store reached decides what a test sees.
void StoreMark(HIRBuilder& b, uint8_t mark) {
  b.StoreContext(InstructionHarness::kResultOffset,
                 InstructionHarness::NewConstant(b, T::I8, Bits(mark)));
}

// what names the case in a failure message; truth is whether the generated code should take cond
// as non-zero.
struct ConditionCase {
  const char* what;
  TestOperand cond;
  bool truth;
};

// Integers count every bit of their width, floats every bit of the whole
// register, so -0.0 is true.
const ConditionCase kConditions[] = {
    {"I8 zero", Reg(T::I8, 0, 0), false},
    {"I8 top bit", Reg(T::I8, 0x80, 1), true},
    {"I16 top bit", Reg(T::I16, 0x8000, 2), true},
    {"I16 zero", Reg(T::I16, 0, 2), false},
    {"I32 top bit", Reg(T::I32, 0x80000000, 3), true},
    {"I32 zero", Reg(T::I32, 0, 3), false},
    {"I64 high half", Reg(T::I64, 0x100000000ull, 4), true},
    {"I64 zero", Reg(T::I64, 0, 4), false},
    {"F32 -0.0", Reg(T::F32, F32Bits(-0.0f), 0), true},
    {"F32 +0.0", Reg(T::F32, F32Bits(0.0f), 1), false},
    {"F64 +0.0", Reg(T::F64, F64Bits(0.0), 9), false},
};

class ControlSequenceTest : public HaswellSettingTest {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<InstructionHarness>(GetParam());
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can use
    // harness_ without checking it.
    ASSERT_TRUE(harness_->ready());
  }
  // The mark a conditional jump over one store leaves.
  std::optional<uint8_t> RunBranch(const TestOperand& cond, bool on_true) {
    auto result = harness_->Run({cond}, [&](HIRBuilder& b, const Values& s) {
      hir::HIRLabel* taken = b.CreateLabel();
      hir::HIRLabel* end = b.CreateLabel();
      if (on_true) {
        b.BranchTrue(s[0], taken);
      } else {
        b.BranchFalse(s[0], taken);
      }
      StoreMark(b, kFellThrough);
      // Without this jump the fall-through path would run on into the second store, and every case
      // would end as kJumped.
      b.Branch(end);
      b.PlaceLabel(taken);
      StoreMark(b, kJumped);
      b.PlaceLabel(end);
      return nullptr;
    });
    // An empty result equals neither mark, so a failed run also fails the caller's comparison.
    if (!result) return std::nullopt;
    return result->u8[0];
  }
  std::unique_ptr<InstructionHarness> harness_;
};

TEST_P(ControlSequenceTest, BranchesTestTheWholeCondition) {
  // Each condition is tried in both directions, so a branch that is always or never taken fails
  // one of the two. For "I8 top bit", BranchTrue must give kJumped and BranchFalse kFellThrough.
  for (const ConditionCase& c : kConditions) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunBranch(c.cond, true), c.truth ? kJumped : kFellThrough);
    EXPECT_EQ(RunBranch(c.cond, false), c.truth ? kFellThrough : kJumped);
  }
}

// What else the condition's register holds: bits above an integer's width
// do not count, the upper lanes of a float's register do.
TEST_P(ControlSequenceTest, ConditionRegisterBeyondTheValue) {
  // wide fills the register, then the condition reads it as cond_type. 0xFFFFFFFFFFFFFF00 has a
  // zero low byte, so as I8 it is false despite the 56 bits set above. 0x100000000 in a vector
  // sets bit 32, just beyond an F32's own bits, and still makes that condition true.
  const struct {
    T wide_type;
    vec128_s wide;
    T cond_type;
    bool truth;
  } cases[] = {
      {T::I64, Bits(0xFFFFFFFFFFFFFF00ull), T::I8, false},
      {T::I64, Bits(0xFFFFFFFFFFFF0000ull), T::I16, false},
      {T::I64, Bits(0x100000000ull), T::I32, false},
      {T::V128, Bits(0, 1), T::F64, true},
      {T::V128, Bits(0x100000000ull), T::F32, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.cond_type));
    auto result = harness_->Run({Reg(c.wide_type, c.wide, 2)}, [&](HIRBuilder& b, const Values&) {
      // The condition is the same register, seen at its own type.
      HIRValue* cond = InstructionHarness::NewRegisterValue(b, c.cond_type, 2);
      hir::HIRLabel* taken = b.CreateLabel();
      // The label stands after the only store, so a taken branch shows as the fill byte and not as
      // kJumped.
      b.BranchTrue(cond, taken);
      StoreMark(b, kFellThrough);
      b.PlaceLabel(taken);
      return nullptr;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->u8[0], c.truth ? testing::kResultFill : kFellThrough);
  }
}

TEST_P(ControlSequenceTest, ReturnTrueLeavesOnlyWhenTrue) {
  for (const ConditionCase& c : kConditions) {
    SCOPED_TRACE(c.what);
    // A taken return skips the store and leaves the fill byte; a false condition goes on to write
    // the mark.
    auto result = harness_->Run({c.cond}, [](HIRBuilder& b, const Values& s) {
      b.ReturnTrue(s[0]);
      StoreMark(b, kFellThrough);
      return nullptr;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->u8[0], c.truth ? testing::kResultFill : kFellThrough);
  }
}

// A constant condition is not folded for return_true; it still decides.
TEST_P(ControlSequenceTest, ReturnTrueOnConstantCondition) {
  // 0x100 has a zero low byte, so a test narrowed to eight bits would wrongly find it false.
  for (uint64_t value : {0ull, 0x100ull, 1ull}) {
    SCOPED_TRACE(value);
    auto result = harness_->Run({Const(T::I32, value)}, [](HIRBuilder& b, const Values& s) {
      b.ReturnTrue(s[0]);
      StoreMark(b, kFellThrough);
      return nullptr;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->u8[0], value ? testing::kResultFill : kFellThrough);
  }
}

// A return with code after it jumps to the epilog; the last one falls in.
TEST_P(ControlSequenceTest, ReturnInsideTheFunctionLeaves) {
  // The first mark is written before the return. If that return fell through, the second store
  // would turn 1 into 2.
  auto result = harness_->Run({}, [](HIRBuilder& b, const Values&) {
    StoreMark(b, kFellThrough);
    b.Return();
    StoreMark(b, kJumped);
    b.Return();
    return nullptr;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->u8[0], kFellThrough);
}

// An indirect branch to the address the function was entered with is its
// return, with or without a condition in front of it.
TEST_P(ControlSequenceTest, IndirectCallToReturnAddressReturns) {
  // The target sits in register 3, away from register 0 that both guard conditions below use.
  TestOperand target = Reg(T::I64, InstructionHarness::kReturnAddress, 3);
  auto plain = harness_->Run({target}, [](HIRBuilder& b, const Values& s) {
    b.CallIndirect(s[0], hir::kHIRCallReturnCheck);
    StoreMark(b, kFellThrough);
    return nullptr;
  });
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->u8[0], testing::kResultFill);

  // These are positions in kConditions: 0 is the false "I8 zero", 8 the true "F32 -0.0".
  // Reordering the table changes what is covered here, and both outcomes should stay represented.
  for (const ConditionCase& c : {kConditions[0], kConditions[8]}) {
    SCOPED_TRACE(c.what);
    auto guarded = harness_->Run({c.cond, target}, [](HIRBuilder& b, const Values& s) {
      b.CallIndirectTrue(s[0], s[1], hir::kHIRCallReturnCheck);
      StoreMark(b, kFellThrough);
      return nullptr;
    });
    ASSERT_TRUE(guarded.has_value());
    EXPECT_EQ(guarded->u8[0], c.truth ? testing::kResultFill : kFellThrough);
  }
}

// Traps the guest code goes on after: a trap to the host helper (which
// breaks only under a debugger), the ignored type 25, and a false guard in
// front of a breakpoint.
TEST_P(ControlSequenceTest, TrapsThatContinue) {
  // The first two conditions, 1 and -1.0, are non-zero, so their traps are reached; the last two
  // are zero and must be jumped over. A breakpoint hit by mistake would stop the test process
  // instead of failing an expectation.
  const struct {
    const char* what;
    HIROpcode op;
    uint16_t type;
    TestOperand cond;
  } cases[] = {
      {"trap_true type 0", HIROpcode::TrapTrue, 0, Reg(T::I32, 1, 0)},
      {"trap_true type 25", HIROpcode::TrapTrue, 25, Reg(T::F64, F64Bits(-1.0), 4)},
      {"trap_true not taken", HIROpcode::TrapTrue, 7, Reg(T::I16, 0, 1)},
      {"debug_break_true not taken", HIROpcode::DebugBreakTrue, 0, Reg(T::F32, 0, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = harness_->Run({c.cond}, [&](HIRBuilder& b, const Values& s) {
      // The type travels as the instruction's flags, which is where TrapTrueBody reads it.
      b.AppendInstruction(c.op, c.type)->SetSrc1(s[0]);
      StoreMark(b, kFellThrough);
      return nullptr;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->u8[0], kFellThrough);
  }
}

// Guest calls to translated code: the caller goes on after the call, a
// tail call leaves with the callee, a false guard skips the call.
TEST_P(ControlSequenceTest, CallsReturnIntoTheCaller) {
  constexpr uint8_t kCalleeMark = 0x22;
  // The callee marks the second result byte, so its store and the caller's are seen separately. It
  // is compiled once and shared by all the cases.
  X64Function* callee = harness_->Compile({}, [](HIRBuilder& b, const Values&) {
    b.StoreContext(InstructionHarness::kResultOffset + 1,
                   InstructionHarness::NewConstant(b, T::I8, Bits(kCalleeMark)));
    return nullptr;
  });
  ASSERT_NE(callee, nullptr);
  // The last two columns are the bytes expected in u8[0] and u8[1]. A tail call never comes back
  // to the caller's store, so u8[0] keeps the fill; a skipped call leaves the fill in u8[1]. The
  // condition 1 << 40 has its low 32 bits clear, so a 32-bit test would miss it.
  const struct {
    const char* what;
    bool guarded;
    TestOperand cond;
    uint16_t flags;
    uint8_t caller_mark, callee_mark;
  } cases[] = {
      {"call", false, {}, 0, kFellThrough, kCalleeMark},
      {"tail call", false, {}, hir::kHIRCallTail, testing::kResultFill, kCalleeMark},
      {"call_true taken", true, Reg(T::I64, 1ull << 40, 1), 0, kFellThrough, kCalleeMark},
      {"call_true skipped", true, Reg(T::F32, 0, 3), 0, kFellThrough, testing::kResultFill},
      {"tail call_true taken", true, Reg(T::F64, F64Bits(-0.0), 3), hir::kHIRCallTail,
       testing::kResultFill, kCalleeMark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TestOperand> sources;
    // An unguarded case has no sources, so s[0] may be read only in the guarded arm below.
    if (c.guarded) sources.push_back(c.cond);
    auto result = harness_->Run(sources, [&](HIRBuilder& b, const Values& s) {
      if (c.guarded) {
        b.CallTrue(s[0], callee, c.flags);
      } else {
        b.Call(callee, c.flags);
      }
      StoreMark(b, kFellThrough);
      return nullptr;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->u8[0], c.caller_mark);
    EXPECT_EQ(result->u8[1], c.callee_mark);
  }
}

// Filled in by RecordBuiltin, which receives its address as arg0.
struct BuiltinSeen {
  int calls = 0;
  GuestContext* context = nullptr;
  void* arg1 = nullptr;
};

// The attribute selects the Microsoft x64 convention, with the arguments in rcx, rdx and r8, and
// it has to match the generated call. Under the System V convention the function would read other
// registers.
__attribute__((ms_abi)) void RecordBuiltin(GuestContext* context, void* arg0, void* arg1) {
  auto* seen = static_cast<BuiltinSeen*>(arg0);
  ++seen->calls;
  seen->context = context;
  seen->arg1 = arg1;
}

TEST_P(ControlSequenceTest, ExternCallRunsTheBuiltinAndGoesOn) {
  BuiltinSeen seen;
  BuiltinFunction builtin(nullptr, 0xFFFF0000);
  // seen is passed by address, so it has to outlive the run. 0x1234 is only a recognizable
  // pattern: RecordBuiltin stores it and never dereferences it.
  builtin.SetupBuiltin(&RecordBuiltin, &seen, reinterpret_cast<void*>(uintptr_t{0x1234}));
  auto result = harness_->Run({}, [&](HIRBuilder& b, const Values&) {
    b.CallExtern(&builtin);
    StoreMark(b, kFellThrough);
    return nullptr;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->u8[0], kFellThrough);
  EXPECT_EQ(seen.calls, 1);
  // The builtin must get the harness's own context object, not a copy, so the addresses are
  // compared.
  EXPECT_EQ(seen.context, &harness_->context());
  EXPECT_EQ(seen.arg1, reinterpret_cast<void*>(uintptr_t{0x1234}));
}

// Annotations, hints and fences emit no effect of their own.
TEST_P(ControlSequenceTest, AnnotationsAndFencesRunThrough) {
  // The prefetch gets the harness's scratch address as its base. The mark comes after all five
  // instructions, so it appears only if none of them stops or diverts the flow.
  auto result = harness_->Run({Reg(T::I64, harness_->scratch_address(), 0)},
                              [](HIRBuilder& b, const Values& s) {
                                b.Comment("nothing to see");
                                b.AppendInstruction(HIROpcode::Nop, 0);
                                b.SourceOffset(0x82000010);
                                b.Prefetch(s[0], 32);
                                b.MemoryBarrier();
                                StoreMark(b, kFellThrough);
                                return nullptr;
                              });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->u8[0], kFellThrough);
}

// Bool() supplies false and true, so each test runs twice, with the value reaching the harness
// constructor through GetParam().
INSTANTIATE_TEST_SUITE_P(Flags, ControlSequenceTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
