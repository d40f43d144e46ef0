#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "calvora/cpu/backend/x64/x64_test_harness.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;
using testing::Const;
using testing::HaswellSettingName;
using testing::HaswellSettingTest;
using testing::InstructionHarness;
using testing::Reg;
using testing::TestOperand;
using T = hir::HIRTypeCode;

// Four guest words, word 0 first, each as the guest reads it.
vec128_s W(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  vec128_s v;
  v.u32[0] = w0;
  v.u32[1] = w1;
  v.u32[2] = w2;
  v.u32[3] = w3;
  return v;
}
vec128_s Splat(uint32_t w) { return W(w, w, w, w); }
uint32_t F(float f) { return std::bit_cast<uint32_t>(f); }
vec128_s Floats(float a, float b, float c, float d) { return W(F(a), F(b), F(c), F(d)); }

TestOperand V(vec128_s bits, int reg) { return Reg(T::V128, bits, reg); }
TestOperand VC(vec128_s bits) { return Const(T::V128, bits); }

constexpr uint32_t kQNaN = 0x7FC00000;  // the architecture's default NaN
constexpr uint32_t kNaN1 = 0x7F800001;  // signalling: quiets to 0x7FC00001
const float kInf = INFINITY;

// Guest bytes 0..15 in order, and 0x10..0x1F.
const vec128_s kBytes = W(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F);
const vec128_s kHigh = W(0x10111213, 0x14151617, 0x18191A1B, 0x1C1D1E1F);

constexpr uint16_t kSat = 0x800;
constexpr uint16_t kUns = 0x400;

struct VectorCase {
  const char* what;
  HIROpcode op;
  uint16_t flags;
  T dest_type;
  int dest_reg;
  std::vector<TestOperand> sources;
  vec128_s expected;
};

int Width(T type) {
  switch (type) {
    case T::I8: return 1;
    case T::I16: return 2;
    case T::I32:
    case T::F32: return 4;
    default: return 16;
  }
}

void RunCases(bool haswell, const std::vector<VectorCase>& cases) {
  InstructionHarness harness(haswell);
  ASSERT_TRUE(harness.ready());
  for (const VectorCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = harness.RunInstruction(c.op, c.flags, c.dest_type, c.dest_reg, c.sources);
    ASSERT_TRUE(result.has_value());
    const int width = Width(c.dest_type);
    if (width == 16) {
      EXPECT_EQ(result->u32[0], c.expected.u32[0]);
      EXPECT_EQ(result->u32[1], c.expected.u32[1]);
      EXPECT_EQ(result->u32[2], c.expected.u32[2]);
      EXPECT_EQ(result->u32[3], c.expected.u32[3]);
    } else {
      EXPECT_EQ(testing::Low(*result, width), c.expected.u64[0]);
      EXPECT_TRUE(testing::RestUntouched(*result, width));
    }
  }
}

// -- Element moves ------------------------------------------------------------------

const std::vector<VectorCase> kElementCases = {
    {"lvsl control of 3", HIROpcode::LoadVectorShl, 0, T::V128, 0, {Const(T::I8, 3)},
     W(0x03040506, 0x0708090A, 0x0B0C0D0E, 0x0F101112)},
    {"lvsr control of 3", HIROpcode::LoadVectorShr, 0, T::V128, 0, {Const(T::I8, 3)},
     W(0x0D0E0F10, 0x11121314, 0x15161718, 0x191A1B1C)},
    {"lvsr control of 0", HIROpcode::LoadVectorShr, 0, T::V128, 1, {Reg(T::I8, 0, 0)}, kHigh},
    {"lvsl register amount masked to 4 bits", HIROpcode::LoadVectorShl, 0, T::V128, 2,
     {Reg(T::I8, 0x13, 4)}, W(0x03040506, 0x0708090A, 0x0B0C0D0E, 0x0F101112)},
    {"extract byte 0", HIROpcode::Extract, 0, T::I8, 0, {V(kBytes, 0), Const(T::I8, 0)},
     testing::Bits(0x00)},
    {"extract byte 5", HIROpcode::Extract, 0, T::I8, 1, {V(kHigh, 0), Const(T::I8, 5)},
     testing::Bits(0x15)},
    {"extract byte by register", HIROpcode::Extract, 0, T::I8, 2,
     {V(kHigh, 1), Reg(T::I8, 14, 3)}, testing::Bits(0x1E)},
    {"extract halfword 2", HIROpcode::Extract, 0, T::I16, 0, {V(kBytes, 2), Const(T::I8, 2)},
     testing::Bits(0x0405)},
    {"extract halfword by register", HIROpcode::Extract, 0, T::I16, 4,
     {V(kBytes, 2), Reg(T::I8, 7, 4)}, testing::Bits(0x0E0F)},
    {"extract word 0", HIROpcode::Extract, 0, T::I32, 1, {V(kBytes, 2), Const(T::I8, 0)},
     testing::Bits(0x00010203)},
    {"extract word 2 of a constant", HIROpcode::Extract, 0, T::I32, 1,
     {VC(kHigh), Const(T::I8, 2)}, testing::Bits(0x18191A1B)},
    {"extract word by register", HIROpcode::Extract, 0, T::I32, 3,
     {V(kBytes, 5), Reg(T::I8, 3, 3)}, testing::Bits(0x0C0D0E0F)},
    {"insert byte 5", HIROpcode::Insert, 0, T::V128, 0,
     {V(kBytes, 0), Const(T::I8, 5), Reg(T::I8, 0xAA, 1)},
     W(0x00010203, 0x04AA0607, 0x08090A0B, 0x0C0D0E0F)},
    {"insert halfword 1 elsewhere", HIROpcode::Insert, 0, T::V128, 3,
     {V(kBytes, 0), Const(T::I8, 1), Reg(T::I16, 0xBEEF, 1)},
     W(0x0001BEEF, 0x04050607, 0x08090A0B, 0x0C0D0E0F)},
    {"insert word 3", HIROpcode::Insert, 0, T::V128, 1,
     {V(kBytes, 1), Const(T::I8, 3), Reg(T::I32, 0xCAFEF00D, 2)},
     W(0x00010203, 0x04050607, 0x08090A0B, 0xCAFEF00D)},
    {"splat byte", HIROpcode::Splat, 0, T::V128, 0, {Reg(T::I8, 0xAB, 0)}, Splat(0xABABABAB)},
    {"splat byte constant", HIROpcode::Splat, 0, T::V128, 0, {Const(T::I8, 0xF0)},
     Splat(0xF0F0F0F0)},
    {"splat halfword constant", HIROpcode::Splat, 0, T::V128, 2, {Const(T::I16, 0x8001)},
     Splat(0x80018001)},
    {"splat word", HIROpcode::Splat, 0, T::V128, 1, {Reg(T::I32, 0x12345678, 2)},
     Splat(0x12345678)},
    {"splat float", HIROpcode::Splat, 0, T::V128, 3, {Reg(T::F32, F(1.5f), 3)},
     Splat(F(1.5f))},
    {"splat float constant", HIROpcode::Splat, 0, T::V128, 3, {Const(T::F32, F(-2.0f))},
     Splat(F(-2.0f))},
    {"permute bytes from both tables", HIROpcode::Permute, 0, T::V128, 0,
     {V(W(0x1F000110, 0x0F0E1211, 0x03020100, 0x1A1B1C1D), 0), V(kBytes, 1), V(kHigh, 2)},
     W(0x1F000110, 0x0F0E1211, 0x03020100, 0x1A1B1C1D)},
    {"permute bytes into the control's register", HIROpcode::Permute, 0, T::V128, 0,
     {V(W(0x00112233, 0x04152637, 0x08090A0B, 0x1C1D1E1F), 0), V(Splat(0xAAAAAAAA), 1),
      V(Splat(0x55555555), 2)},
     W(0xAA55AA55, 0xAA55AA55, 0xAAAAAAAA, 0x55555555)},
    {"permute bytes with a zero second table", HIROpcode::Permute, 0, T::V128, 1,
     {V(W(0x05060708, 0x1F101112, 0x0F000E01, 0x13131313), 0), V(kHigh, 1), VC(Splat(0))},
     W(0x15161718, 0x00000000, 0x1F101E11, 0x00000000)},
    {"permute bytes of two zero tables", HIROpcode::Permute, 0, T::V128, 2,
     {V(kBytes, 0), VC(Splat(0)), VC(Splat(0))}, Splat(0)},
    {"permute bytes with a constant control and first table", HIROpcode::Permute, 0, T::V128,
     3, {VC(W(0x10000000, 0x00000000, 0x00000000, 0x0000001F)), VC(kBytes), V(kHigh, 2)},
     W(0x10000000, 0x00000000, 0x00000000, 0x0000001F)},
    {"permute halfwords", HIROpcode::Permute, 1, T::V128, 0,
     {V(W(0x00000008, 0x00010009, 0x0007000F, 0x000E0006), 0), V(kBytes, 1), V(kHigh, 2)},
     W(0x00011011, 0x02031213, 0x0E0F1E1F, 0x1C1D0C0D)},
    {"permute halfwords with constant tables", HIROpcode::Permute, 1, T::V128, 3,
     {V(W(0x00000008, 0x00010009, 0x0007000F, 0x000E0006), 0), VC(kBytes), VC(kHigh)},
     W(0x00011011, 0x02031213, 0x0E0F1E1F, 0x1C1D0C0D)},
    {"permute words: merge high", HIROpcode::Permute, 2, T::V128, 0,
     {Const(T::I32, 0x05010400), V(W(0xA0, 0xA1, 0xA2, 0xA3), 0), V(W(0xB0, 0xB1, 0xB2, 0xB3), 1)},
     W(0xA0, 0xB0, 0xA1, 0xB1)},
    {"permute words into the second table's register", HIROpcode::Permute, 2, T::V128, 1,
     {Const(T::I32, 0x07030602), V(W(0xA0, 0xA1, 0xA2, 0xA3), 0), V(W(0xB0, 0xB1, 0xB2, 0xB3), 1)},
     W(0xA2, 0xB2, 0xA3, 0xB3)},
    {"permute words of a constant table", HIROpcode::Permute, 2, T::V128, 2,
     {Const(T::I32, 0x03020107), VC(W(0xA0, 0xA1, 0xA2, 0xA3)), V(W(0xB0, 0xB1, 0xB2, 0xB3), 1)},
     W(0xB3, 0xA1, 0xA2, 0xA3)},
};

// -- Compares, add and subtract -----------------------------------------------------

const vec128_s kMixed = W(0xFF017F80, 0x00FF8000, 0x7FFFFFFF, 0x80000000);
const vec128_s kOnes = W(0x01010101, 0x00010001, 0x00000001, 0xFFFFFFFF);

const std::vector<VectorCase> kCompareCases = {
    {"eq bytes", HIROpcode::VectorCompareEq, 0, T::V128, 0,
     {V(W(0x01020304, 0, 0, 0), 0), V(W(0x01FF0304, 1, 0, 0), 1)},
     W(0xFF00FFFF, 0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFFFF)},
    {"sgt bytes of 0xFF and 1", HIROpcode::VectorCompareSgt, 0, T::V128, 0,
     {V(Splat(0xFF), 0), V(Splat(0x01), 1)}, Splat(0x00000000)},
    {"ugt bytes of 0xFF and 1", HIROpcode::VectorCompareUgt, 0, T::V128, 0,
     {V(Splat(0xFF), 0), V(Splat(0x01), 1)}, Splat(0x000000FF)},
    {"uge halfwords of equal elements", HIROpcode::VectorCompareUge, 1, T::V128, 2,
     {V(W(0x8000FFFF, 1, 2, 3), 0), V(W(0x8000FFFF, 2, 2, 2), 1)},
     W(0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF)},
    {"uge words, dest is src1", HIROpcode::VectorCompareUge, 2, T::V128, 0,
     {V(W(0x80000000, 1, 0, 5), 0), V(W(0x7FFFFFFF, 2, 0, 4), 1)},
     W(0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF)},
    {"sge words against a constant", HIROpcode::VectorCompareSge, 2, T::V128, 1,
     {V(W(5, 4, 0xFFFFFFFF, 6), 0), VC(Splat(5))}, W(0xFFFFFFFF, 0, 0, 0xFFFFFFFF)},
    {"float compares are false on NaN", HIROpcode::VectorCompareEq, 4, T::V128, 0,
     {V(W(kQNaN, F(1), F(2), kQNaN), 0), V(W(kQNaN, F(1), F(3), F(0)), 1)},
     W(0, 0xFFFFFFFF, 0, 0)},
    {"float sge", HIROpcode::VectorCompareSge, 4, T::V128, 2,
     {V(Floats(1, 2, -0.0f, 3), 0), V(Floats(1, 3, 0.0f, kInf), 1)},
     W(0xFFFFFFFF, 0, 0xFFFFFFFF, 0)},
    {"float sgt with NaN", HIROpcode::VectorCompareSgt, 4, T::V128, 2,
     {V(W(kQNaN, F(2), F(2), F(-1)), 0), V(Floats(1, 1, 2, -2), 1)},
     W(0, 0xFFFFFFFF, 0, 0xFFFFFFFF)},
    {"add bytes modulo", HIROpcode::VectorAdd, 0 | kUns, T::V128, 0,
     {V(kMixed, 0), V(kOnes, 1)}, W(0x00028081, 0x00008001, 0x7FFFFF00, 0x7FFFFFFF)},
    {"add bytes signed saturating", HIROpcode::VectorAdd, 0 | kSat, T::V128, 0,
     {V(kMixed, 0), V(kOnes, 1)}, W(0x00027F81, 0x00008001, 0x7FFFFF00, 0x80FFFFFF)},
    {"add bytes unsigned saturating", HIROpcode::VectorAdd, 0 | kSat | kUns, T::V128, 1,
     {V(kMixed, 0), V(kOnes, 1)}, W(0xFF028081, 0x00FF8001, 0x7FFFFFFF, 0xFFFFFFFF)},
    {"add halfwords signed saturating", HIROpcode::VectorAdd, 1 | kSat, T::V128, 2,
     {V(W(0x7FFF8000, 0, 0, 0), 0), VC(W(0x0001FFFF, 0, 0, 0))}, W(0x7FFF8000, 0, 0, 0)},
    {"add words unsigned saturating", HIROpcode::VectorAdd, 2 | kSat | kUns, T::V128, 0,
     {V(W(0xFFFFFFFF, 0x80000000, 1, 0), 0), V(W(1, 0x7FFFFFFF, 2, 0), 1)},
     W(0xFFFFFFFF, 0xFFFFFFFF, 3, 0)},
    {"add words signed saturating, constant first", HIROpcode::VectorAdd, 2 | kSat, T::V128, 1,
     {VC(W(0x7FFFFFFF, 0x80000000, 5, 0xFFFFFFFF)), V(W(1, 0xFFFFFFFF, 6, 1), 1)},
     W(0x7FFFFFFF, 0x80000000, 11, 0)},
    {"sub words signed saturating", HIROpcode::VectorSub, 2 | kSat, T::V128, 2,
     {V(W(0x80000000, 0x7FFFFFFF, 3, 0), 0), V(W(1, 0xFFFFFFFF, 5, 0), 1)},
     W(0x80000000, 0x7FFFFFFF, 0xFFFFFFFE, 0)},
    {"sub words unsigned saturating clamps at 0", HIROpcode::VectorSub, 2 | kSat | kUns,
     T::V128, 1, {V(W(5, 7, 0xFFFFFFFF, 0), 0), V(W(7, 5, 1, 0), 1)},
     W(0, 2, 0xFFFFFFFE, 0)},
    {"sub bytes unsigned saturating", HIROpcode::VectorSub, 0 | kSat | kUns, T::V128, 0,
     {V(W(0x00050010, 0, 0, 0), 0), V(W(0x01060001, 0, 0, 0), 1)}, W(0x0000000F, 0, 0, 0)},
    {"add floats ignores the saturate flag", HIROpcode::VectorAdd, 4 | kSat, T::V128, 0,
     {V(Floats(1, 2, 3, 4), 0), V(Floats(0.5f, 0.5f, -3, 1e38f), 1)},
     Floats(1.5f, 2.5f, 0, 1e38f)},
    {"infinity minus infinity is the default NaN", HIROpcode::VectorSub, 4, T::V128, 0,
     {V(Floats(kInf, 1, kInf, 0), 0), V(W(F(kInf), kNaN1, F(1), kQNaN | 0x80000000), 1)},
     W(kQNaN, 0x7FC00001, F(kInf), 0xFFC00000)},
    {"did_saturate answers 0", HIROpcode::DidSaturate, 0, T::I8, 0, {V(Splat(0xFF), 0)},
     testing::Bits(0)},
};

class VectorSequenceTest : public HaswellSettingTest {};

TEST_P(VectorSequenceTest, ElementMoves) { RunCases(GetParam(), kElementCases); }

// The mask is an offset operand, which RunInstruction does not set.
TEST_P(VectorSequenceTest, SwizzleMovesWholeWords) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  const struct {
    uint32_t mask;
    T type;
    vec128_s expected;
  } kSwizzles[] = {
      {0x1B, T::I32, W(0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203)},
      {0xE4, T::F32, kBytes},
      {0x39, T::F32, W(0x04050607, 0x08090A0B, 0x0C0D0E0F, 0x00010203)},
  };
  for (const auto& c : kSwizzles) {
    SCOPED_TRACE(c.mask);
    auto result = harness.Run({V(kBytes, 2)}, [&](hir::HIRBuilder& b, const auto& values) {
      hir::HIRValue* dest = InstructionHarness::NewRegisterValue(b, T::V128, 2);
      hir::HIRInstruction* instr =
          b.AppendInstruction(HIROpcode::Swizzle, uint16_t(c.type), dest);
      instr->SetSrc1(values[0]);
      instr->src2.offset = c.mask;
      return dest;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result == c.expected);
  }
}
TEST_P(VectorSequenceTest, ComparesAddsAndSubtracts) { RunCases(GetParam(), kCompareCases); }

INSTANTIATE_TEST_SUITE_P(Flags, VectorSequenceTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
