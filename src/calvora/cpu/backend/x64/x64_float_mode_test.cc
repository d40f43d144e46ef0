// The host's float mode around generated code: vector float runs in
// non-Java mode, everything else (scalar floats, host calls, the host after
// the code returns) in the mode it had.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <cstdint>
#include <initializer_list>

#include "calvora/cpu/backend/x64/x64_float_mode.h"
#include "calvora/cpu/backend/x64/x64_test_harness.h"
#include "calvora/cpu/backend/x64/x64_vector_test_values.h"
#include "calvora/memory/mmio.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIRBuilder;
using hir::HIROpcode;
using hir::HIRValue;
using testing::InstructionHarness;
using testing::Reg;
using testing::V;
using testing::Values;
using testing::W;
using T = hir::HIRTypeCode;

constexpr uint32_t kDenormal = 0x00012345;
constexpr uint32_t kDaz = 0x0040;
constexpr uint32_t kFtz = 0x8000;
constexpr uint16_t kF32Lanes = 4;  // element type of vector_add

// dest (a fresh value in `reg`) = opcode(sources) with `flags`.
HIRValue* Append(HIRBuilder& b, HIROpcode opcode, uint16_t flags, T type, int reg,
                 std::initializer_list<HIRValue*> sources) {
  HIRValue* dest = InstructionHarness::NewRegisterValue(b, type, reg);
  hir::HIRInstruction* instr = b.AppendInstruction(opcode, flags, dest);
  int slot = 1;
  for (HIRValue* source : sources) instr->SetSrc(slot++, source);
  return dest;
}

// The vector result goes to v[4] of the context; the scalar one is the
// harness's result.
constexpr size_t kVectorResultOffset = offsetof(GuestContext, v) + 4 * sizeof(vec128_s);

class FloatModeTest : public testing::HaswellSettingTest {};

// A denormal vector lane is zero; the scalar adds keep theirs, before the
// vector run, after it and after a block boundary it falls through.
TEST_P(FloatModeTest, ScalarFloatCodeKeepsDenormalsAroundVectorCode) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  const vec128_s denormals = W(kDenormal, kDenormal, 0x80000001, 1);
  auto result = harness.Run(
      {V(denormals, 0), Reg(T::F32, kDenormal, 1)}, [&](HIRBuilder& b, const Values& s) {
        HIRValue* before = Append(b, HIROpcode::Add, 0, T::F32, 2, {s[1], s[1]});
        HIRValue* sum = Append(b, HIROpcode::VectorAdd, kF32Lanes, T::V128, 3, {s[0], s[0]});
        b.StoreContext(kVectorResultOffset, sum);
        HIRValue* after = Append(b, HIROpcode::Add, 0, T::F32, 4, {before, s[1]});
        b.StartBlock();
        return Append(b, HIROpcode::Add, 0, T::F32, 5, {after, s[1]});
      });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->u32[0], 4 * kDenormal);
  testing::ExpectWords(harness.context().v[4], W(0, 0, 0x80000000, 0));
}

// Both ways into a block, the branch and the fall-through from vector code,
// arrive in IEEE mode, and its own vector code switches again.
TEST_P(FloatModeTest, BlocksStartInIeeeModeOnEveryPath) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  for (uint8_t skip : {0, 1}) {
    SCOPED_TRACE(skip);
    auto result = harness.Run(
        {V(W(kDenormal, 0, 0, 0), 0), Reg(T::F32, kDenormal, 1), Reg(T::I8, skip, 0)},
        [&](HIRBuilder& b, const Values& s) {
          hir::HIRLabel* join = b.CreateLabel();
          b.BranchTrue(s[2], join);
          b.StartBlock();
          Append(b, HIROpcode::VectorAdd, kF32Lanes, T::V128, 2, {s[0], s[0]});
          b.PlaceLabel(join, b.StartBlock());
          HIRValue* sum = Append(b, HIROpcode::VectorAdd, kF32Lanes, T::V128, 3, {s[0], s[0]});
          b.StoreContext(kVectorResultOffset, sum);
          return Append(b, HIROpcode::Add, 0, T::F32, 4, {s[1], s[1]});
        });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->u32[0], 2 * kDenormal);
    EXPECT_EQ(harness.context().v[4].u32[0], 0u);
  }
}

// The select of a float by a condition byte compares the byte as the bit
// pattern of a float: a denormal, which must not count as zero there.
TEST_P(FloatModeTest, FloatSelectAfterVectorCodeSeesItsConditionByte) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  auto result = harness.Run(
      {V(W(kDenormal, 0, 0, 0), 0), Reg(T::F32, 0x3F800000, 1), Reg(T::F32, 0x40000000, 2),
       Reg(T::I8, 1, 0)},
      [&](HIRBuilder& b, const Values& s) {
        HIRValue* sum = Append(b, HIROpcode::VectorAdd, kF32Lanes, T::V128, 3, {s[0], s[0]});
        b.StoreContext(kVectorResultOffset, sum);
        return Append(b, HIROpcode::Select, 0, T::F32, 4, {s[3], s[1], s[2]});
      });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->u32[0], 0x3F800000u);
  EXPECT_EQ(harness.context().v[4].u32[0], 0u);
}

uint32_t device_mxcsr = 0;
__attribute__((ms_abi)) uint32_t ReadMxcsr(GuestContext*, void*, uint32_t) {
  device_mxcsr = _mm_getcsr();
  return 0;
}

// A host call in the middle of a vector run is made in IEEE mode, and the
// run goes on in non-Java mode after it.
TEST_P(FloatModeTest, HostCallsInsideVectorRunsSeeIeeeMode) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  MMIOMapping device{0x7FC00000, 0xFFFF0000, 0x10000, nullptr, &ReadMxcsr, nullptr};
  device_mxcsr = ~0u;
  auto result = harness.Run({V(W(kDenormal, 1, 0, 0), 0)}, [&](HIRBuilder& b, const Values& s) {
    HIRValue* first = Append(b, HIROpcode::VectorAdd, kF32Lanes, T::V128, 1, {s[0], s[0]});
    HIRValue* read = InstructionHarness::NewRegisterValue(b, T::I32, 0);
    hir::HIRInstruction* load = b.AppendInstruction(HIROpcode::LoadMmio, 0, read);
    load->src1.mmio = &device;
    load->src2.offset = 0x7FC00010;
    return Append(b, HIROpcode::VectorAdd, kF32Lanes, T::V128, 2, {first, s[0]});
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(device_mxcsr & (kDaz | kFtz), 0u);
  testing::ExpectWords(*result, W(0, 0, 0, 0));
}

// Generated code rounds to nearest whatever the host's mode is, and the
// host has its own mode back afterwards, after vector code too.
TEST_P(FloatModeTest, HostModeIsRestoredAndNotInherited) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  const uint32_t host = _mm_getcsr();
  const uint32_t toward_zero = (host & ~0x6000u) | 0x6000;
  _mm_setcsr(toward_zero);
  // 1 + 3 * 2^-25 is 1 + 2^-23 to nearest, 1 toward zero.
  auto result = harness.Run({V(W(kDenormal, 0, 0, 0), 0), Reg(T::F32, 0x3F800000, 1),
                             Reg(T::F32, 0x33C00000, 2)},
                            [&](HIRBuilder& b, const Values& s) {
                              HIRValue* rounded =
                                  Append(b, HIROpcode::Add, 0, T::F32, 4, {s[1], s[2]});
                              HIRValue* sum = Append(b, HIROpcode::VectorAdd, kF32Lanes,
                                                     T::V128, 3, {s[0], s[0]});
                              b.StoreContext(kVectorResultOffset, sum);
                              return rounded;
                            });
  const uint32_t after = _mm_getcsr();
  _mm_setcsr(host);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->u32[0], 0x3F800001u);
  EXPECT_EQ(harness.context().v[4].u32[0], 0u);
  EXPECT_EQ(after & ~0x3Fu, toward_zero & ~0x3Fu);  // the exception flags aside
}

INSTANTIATE_TEST_SUITE_P(Flags, FloatModeTest, ::testing::Bool(), testing::HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
