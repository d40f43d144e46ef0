/*
 * Runs one vector instruction at a time through a harness and compares what it leaves in the
 * destination with an expected value. Table rows go through RunCases, which feeds the opcode,
 * flags and operands of each to the harness and checks the result at the width of the destination.
 * The swizzle and the reciprocal square root estimate have loops of their own, since they need an
 * offset operand and a tolerance. A last sweep sets the integer lane operations against a plain
 * C++ model, ReferenceLane. Each test runs once for each value of the flag that GetParam hands to
 * the harness.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "calvora/cpu/backend/x64/x64_test_harness.h"
#include "calvora/cpu/backend/x64/x64_vector_test_values.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;
using testing::Const;
using testing::HaswellSettingName;
using testing::HaswellSettingTest;
using testing::InstructionHarness;
using testing::Reg;
using testing::TestOperand;
using testing::V;
using testing::W;
using T = hir::HIRTypeCode;

// Fills the four words alike. Narrower elements follow from the pattern: Splat(0x00030003) is
// eight halfwords of 3, and Splat(0xFF) puts 0xFF in the last byte of each word and 0 in the
// others.
vec128_s Splat(uint32_t w) { return W(w, w, w, w); }
// Gives the bits, not the value, so that a table can tell -0 from +0 and one NaN from another,
// which a float compare cannot.
uint32_t F(float f) { return std::bit_cast<uint32_t>(f); }
// For lanes given as ordinary numbers. Rows that need a particular NaN or denormal pattern write
// the words with W instead.
vec128_s Floats(float a, float b, float c, float d) { return W(F(a), F(b), F(c), F(d)); }

// A constant operand, where V gives one in a register. The difference chooses the path in a
// sequence: VectorShift can use an immediate shift only when the counts are a constant whose lanes
// agree.
TestOperand VC(vec128_s bits) { return Const(T::V128, bits); }

constexpr uint32_t kQNaN = 0x7FC00000;  // the architecture's default NaN
// The payload of 1 survives quieting, so a result of 0x7FC00001 shows that the NaN came from this
// operand, where an invalid operation would give kQNaN.
constexpr uint32_t kNaN1 = 0x7F800001;  // signalling: quiets to 0x7FC00001
const float kInf = INFINITY;

// Guest bytes 0..15 in order, and 0x10..0x1F.
const vec128_s kBytes = W(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F);
// The values double as permute selectors: with kBytes as the first table and this as the second,
// byte n of the pair holds n, so a byte permute returns its own control. The case tables copy
// these constants when they are initialised, in order of definition, so the constants have to stay
// above them.
const vec128_s kHigh = W(0x10111213, 0x14151617, 0x18191A1B, 0x1C1D1E1F);

// Modifiers for add, subtract and average, placed above the element type in the low byte: 2 | kSat
// | kUns asks for unsigned saturating words.
constexpr uint16_t kSat = 0x800;
constexpr uint16_t kUns = 0x400;

// One instruction and its result. Registers are given by number, in dest_reg and in each V or Reg
// operand, so a row can make the destination the register of a source and show that the sequence
// does not overwrite an input it still needs.
struct VectorCase {
  const char* what;
  HIROpcode op;
  // Read differently by each group of opcodes: the element type for compares and lane shifts, the
  // type with modifiers for add and subtract, the type in the high byte for VectorMax and
  // VectorMin, the rounding mode for Round, signedness and saturation for the conversions.
  uint16_t flags;
  T dest_type;
  int dest_reg;
  // In the order src1, src2, src3. For Insert that is the vector, the index and the new element;
  // for MulAdd the two factors and then the addend.
  std::vector<TestOperand> sources;
  // For a destination narrower than 16 bytes only the first 64 bits are read; testing::Bits builds
  // such values.
  vec128_s expected;
};

// Bytes taken by a value of the type. Types not named here count as 16 bytes, which in these tests
// means V128.
int Width(T type) {
  switch (type) {
    case T::I8: return 1;
    case T::I16: return 2;
    case T::I32:
    case T::F32: return 4;
    default: return 16;
  }
}

// One harness serves the whole table. The ASSERT lines leave only this function, so a row that
// cannot be run ends its table, while a wrong narrow value, reported by EXPECT, lets the later
// rows go on. The callers do nothing after the call, so no further code depends on a table that
// stopped early.
void RunCases(bool haswell, const std::vector<VectorCase>& cases) {
  InstructionHarness harness(haswell);
  ASSERT_TRUE(harness.ready());
  for (const VectorCase& c : cases) {
    // Puts the row's name into the failure messages below, whose line number is the same for all
    // rows.
    SCOPED_TRACE(c.what);
    auto result = harness.RunInstruction(c.op, c.flags, c.dest_type, c.dest_reg, c.sources);
    ASSERT_TRUE(result.has_value());
    const int width = Width(c.dest_type);
    if (width == 16) {
      testing::ExpectWords(*result, c.expected);
    } else {
      // A narrow result is checked in two steps: the low width bytes against the expected value,
      // then, through RestUntouched, what lies above them, so a sequence that writes too much
      // fails even when its value is right.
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
// Added to kMixed under three settings of the flags. The bytes FF 01 7F 80 of the first word plus
// 01 each give 00 02 80 81 modulo, 00 02 7F 81 with signed saturation and FF 02 80 81 with
// unsigned.
const vec128_s kOnes = W(0x01010101, 0x00010001, 0x00000001, 0xFFFFFFFF);

// The low byte of the flags is the element type: 0 bytes, 1 halfwords, 2 words, 4 floats. A true
// compare fills the lane with ones and a false one clears it. Signedness decides for the byte 0xFF
// against 1: as -1 it is not greater, as 255 it is. In the saturating rows 5 - 7 stops at 0
// unsigned, and 0x80000000 - 1 stays at 0x80000000 signed.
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


// -- Float and integer lane arithmetic -------------------------------------------

uint16_t VectorMinMaxFlags(T type, bool is_unsigned) {
  // The type sits in bits 8 to 15 and 4 marks unsigned, the reverse of add and subtract, which
  // keep the type in the low byte: unsigned halfwords give 0x104.
  return uint16_t(uint16_t(type) << 8 | (is_unsigned ? 4 : 0));
}

// Averages add 1 before halving: unsigned FF and 00 give 80, signed -1 and -2 give -1. In the
// conversions flag 4 means unsigned and 8 saturate. A float has 24 significant bits, so the
// unsigned word 0xFFFFFFFF becomes 4294967296; 3e9 is clamped to 0x7FFFFFFF as a signed word but
// fits as an unsigned one. Max and min treat +0 as greater than -0, and a NaN in either source
// comes out quieted, src1's first.
const std::vector<VectorCase> kArithCases = {
    {"mul makes the default NaN from 0 * infinity", HIROpcode::Mul, 0, T::V128, 0,
     {V(W(F(2), F(0), F(kInf), kNaN1), 0), V(Floats(3, kInf, 0, 1), 1)},
     W(F(6), kQNaN, kQNaN, 0x7FC00001)},
    {"mul by a constant", HIROpcode::Mul, 0, T::V128, 1,
     {V(Floats(1, 2, 3, 4), 1), VC(Splat(F(2)))}, Floats(2, 4, 6, 8)},
    {"div", HIROpcode::Div, 0, T::V128, 2, {V(Floats(1, 0, -1, 6), 0), V(Floats(4, 0, 0, 3), 1)},
     W(F(0.25f), kQNaN, F(-kInf), F(2))},
    {"div of a constant", HIROpcode::Div, 0, T::V128, 0,
     {VC(Splat(F(1))), V(Floats(4, 2, 0.5f, -8), 0)}, Floats(0.25f, 0.5f, 2, -0.125f)},
    {"neg flips only the sign", HIROpcode::Neg, 0, T::V128, 0,
     {V(W(F(0), F(-1), kQNaN, F(kInf)), 0)}, W(0x80000000, F(1), 0xFFC00000, F(-kInf))},
    {"abs clears only the sign", HIROpcode::Abs, 0, T::V128, 1,
     {V(W(0x80000000, F(-3), 0xFFC00001, F(2)), 0)}, W(0, F(3), 0x7FC00001, F(2))},
    {"sqrt of a negative number is the default NaN", HIROpcode::Sqrt, 0, T::V128, 1,
     {V(W(F(4), F(-1), 0x80000000, F(kInf)), 1)}, W(F(2), kQNaN, 0x80000000, F(kInf))},
    {"pow2", HIROpcode::Pow2, 0, T::V128, 2, {V(W(F(3), F(-kInf), F(0), kQNaN), 0)},
     W(F(8), F(0), F(1), kQNaN)},
    {"log2 of a negative number is the default NaN", HIROpcode::Log2, 0, T::V128, 2,
     {V(Floats(8, 0, -1, 1), 0)}, W(F(3), F(-kInf), kQNaN, F(0))},
    {"mul_add with a constant addend", HIROpcode::MulAdd, 0, T::V128, 0,
     {V(Floats(2, 3, 0, 1), 0), V(Floats(3, 4, kInf, 1), 1), VC(Splat(F(1)))},
     W(F(7), F(13), kQNaN, F(2))},
    {"mul_add into the addend's register", HIROpcode::MulAdd, 0, T::V128, 2,
     {V(Floats(2, 3, 0, 1), 0), V(Floats(3, 4, 5, 1), 1), V(Floats(1, -12, 0.5f, -1), 2)},
     Floats(7, 0, 0.5f, 0)},
    {"mul_sub", HIROpcode::MulSub, 0, T::V128, 1,
     {V(Floats(2, 3, 0, 1), 0), V(Floats(3, 4, kInf, 1), 1), V(Splat(F(1)), 2)},
     W(F(5), F(11), kQNaN, F(0))},
    // One rounding: (1 + 2^-12)^2 - 1 keeps the 2^-24 the rounded product drops.
    {"mul_add rounds once", HIROpcode::MulAdd, 0, T::V128, 3,
     {V(W(0x3F800800, F(2), 0x3F800800, F(0)), 0), V(W(0x3F800800, F(3), 0x3F800800, F(kInf)), 1),
      V(Floats(-1, 1, -1, 1), 2)},
     W(0x3A000400, F(7), 0x3A000400, kQNaN)},
    // The guest's order: vA, then the addend vB, then the factor vC.
    {"mul_add into the addend: the first NaN of a, the addend c, b, quieted", HIROpcode::MulAdd,
     0, T::V128, 2,
     {V(W(kNaN1, F(1), 0xFF800004, F(1)), 0), V(W(F(1), 0x7F800002, 0x7FC00005, F(1)), 1),
      V(W(F(1), 0xFFC00003, 0x7F800007, 0xFF800006), 2)},
     W(0x7FC00001, 0xFFC00003, 0xFFC00004, 0xFFC00006)},
    {"mul_sub in place rounds once and keeps a NaN addend's sign", HIROpcode::MulSub, 0,
     T::V128, 0,
     {V(W(0x3F800800, F(1), F(kInf), F(2)), 0), V(W(0x3F800800, F(1), F(1), F(2)), 1),
      V(W(F(1), 0xFF800003, F(kInf), F(4)), 2)},
     W(0x3A000400, 0xFFC00003, kQNaN, F(0))},
    {"dot_product_3 ignores word 3", HIROpcode::DotProduct3, 0, T::F32, 0,
     {V(Floats(1, 2, 3, 100), 0), V(Floats(4, 5, 6, 100), 1)}, testing::Bits(F(32))},
    {"dot_product_4", HIROpcode::DotProduct4, 0, T::F32, 0,
     {V(Floats(1, 2, 3, 4), 0), V(Floats(1, -1, 1, 0.5f), 1)}, testing::Bits(F(4))},
    {"max: NaNs quieted, src1's first; +0 over -0", HIROpcode::Max, 0, T::V128, 0,
     {V(W(kNaN1, F(1), 0x80000000, 0), 0), V(W(F(1), 0x7F800002, 0, 0x80000000), 1)},
     W(0x7FC00001, 0x7FC00002, 0, 0)},
    {"min: -0 under +0 either way; both NaN gives src1's", HIROpcode::Min, 0, T::V128, 1,
     {V(W(0x7F800003, F(-2), 0x80000000, 0), 0), V(W(0x7FC00004, F(3), 0, 0x80000000), 1)},
     W(0x7FC00003, F(-2), 0x80000000, 0x80000000)},
    {"max of a constant", HIROpcode::Max, 0, T::V128, 1,
     {VC(Floats(1, -1, 0, 5)), V(Floats(2, -2, -0.0f, 4), 1)}, Floats(2, -1, 0, 5)},
    {"average unsigned bytes", HIROpcode::VectorAverage, 0 | kUns, T::V128, 0,
     {V(W(0xFF000102, 0, 0, 0), 0), V(W(0x00000203, 0, 0, 0), 1)}, W(0x80000203, 0, 0, 0)},
    {"average signed bytes rounds up", HIROpcode::VectorAverage, 0, T::V128, 1,
     {V(W(0xFFFF7F80, 0, 0, 0), 0), V(W(0x00FE7F80, 0, 0, 0), 1)}, W(0x00FF7F80, 0, 0, 0)},
    {"average signed halfwords", HIROpcode::VectorAverage, 1, T::V128, 2,
     {V(W(0xFFFF7FFF, 0x80008000, 0, 0), 0), VC(W(0x00007FFF, 0x8000FFFF, 0, 0))},
     W(0x00007FFF, 0x8000C000, 0, 0)},
    {"average unsigned words", HIROpcode::VectorAverage, 2 | kUns, T::V128, 0,
     {V(W(0xFFFFFFFF, 0, 1, 2), 0), V(W(0xFFFFFFFF, 1, 1, 5), 1)}, W(0xFFFFFFFF, 1, 1, 4)},
    {"average signed words", HIROpcode::VectorAverage, 2, T::V128, 0,
     {V(W(0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 0), 0), V(W(0, 0xFFFFFFFE, 0x7FFFFFFF, 0), 1)},
     W(0, 0xFFFFFFFF, 0x7FFFFFFF, 0)},
    {"vector_max unsigned halfwords", HIROpcode::VectorMax, VectorMinMaxFlags(T::I16, true),
     T::V128, 0, {V(W(0x80000001, 0, 0, 0), 0), V(W(0x00010002, 0, 0, 0), 1)},
     W(0x80000002, 0, 0, 0)},
    {"vector_max signed halfwords", HIROpcode::VectorMax, VectorMinMaxFlags(T::I16, false),
     T::V128, 0, {V(W(0x80000001, 0, 0, 0), 0), V(W(0x00010002, 0, 0, 0), 1)},
     W(0x00010002, 0, 0, 0)},
    {"vector_min unsigned words", HIROpcode::VectorMin, VectorMinMaxFlags(T::I32, true),
     T::V128, 1, {V(W(0xFFFFFFFF, 5, 0, 0), 0), V(W(0, 6, 0, 0), 1)}, W(0, 5, 0, 0)},
    {"vector_min signed bytes", HIROpcode::VectorMin, VectorMinMaxFlags(T::I8, false), T::V128,
     2, {V(W(0x80FF0102, 0, 0, 0), 0), V(W(0x7F000201, 0, 0, 0), 1)}, W(0x80FF0101, 0, 0, 0)},
    {"round toward zero", HIROpcode::Round, 0, T::V128, 0, {V(Floats(-1.5f, 2.5f, -0.5f, 1.5f), 0)},
     Floats(-1, 2, -0.0f, 1)},
    {"round to nearest", HIROpcode::Round, 1, T::V128, 0, {V(Floats(-1.5f, 2.5f, -0.5f, 1.5f), 0)},
     Floats(-2, 2, -0.0f, 2)},
    {"round down", HIROpcode::Round, 2, T::V128, 0, {V(Floats(-1.5f, 2.5f, -0.5f, 1.5f), 0)},
     Floats(-2, 2, -1, 1)},
    {"round up", HIROpcode::Round, 3, T::V128, 0, {V(Floats(-1.5f, 2.5f, -0.5f, 1.5f), 0)},
     Floats(-1, 3, -0.0f, 2)},
    {"signed words to floats", HIROpcode::VectorConvertI2F, 0, T::V128, 0,
     {V(W(0xFFFFFFFF, 1, 0x80000000, 0x7FFFFFFF), 0)}, Floats(-1, 1, -2147483648.0f, 2147483648.0f)},
    {"unsigned words to floats", HIROpcode::VectorConvertI2F, 4, T::V128, 1,
     {V(W(0xFFFFFFFF, 1, 0x80000000, 0x00FFFFFF), 1)},
     Floats(4294967296.0f, 1, 2147483648.0f, 16777215.0f)},
    {"floats to signed words saturate", HIROpcode::VectorConvertF2I, 8, T::V128, 0,
     {V(Floats(3e9f, -3e9f, -1.5f, 2.7f), 0)}, W(0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 2)},
    {"floats to signed words: NaN gives 0", HIROpcode::VectorConvertF2I, 8, T::V128, 1,
     {V(W(kQNaN, F(2147483648.0f), F(-2147483648.0f), F(-kInf)), 0)},
     W(0, 0x7FFFFFFF, 0x80000000, 0x80000000)},
    {"floats to unsigned words saturate", HIROpcode::VectorConvertF2I, 12, T::V128, 0,
     {V(Floats(5e9f, -1, 3e9f, 2147483648.0f), 0)}, W(0xFFFFFFFF, 0, 3000000000u, 0x80000000)},
    {"floats to unsigned words: NaN gives 0", HIROpcode::VectorConvertF2I, 12, T::V128, 2,
     {V(W(kQNaN, F(4294967040.0f), F(0.5f), F(kInf)), 0)}, W(0, 0xFFFFFF00, 0, 0xFFFFFFFF)},
};

// -- Logic, shifts, select -----------------------------------------------------------

const std::vector<VectorCase> kLogicCases = {
    {"and with a zero constant", HIROpcode::And, 0, T::V128, 0, {V(kBytes, 0), VC(Splat(0))},
     Splat(0)},
    {"or", HIROpcode::Or, 0, T::V128, 1, {V(W(0xF0F0F0F0, 1, 0, 0), 0), V(W(0x0F0F0F0F, 2, 0, 0), 1)},
     W(0xFFFFFFFF, 3, 0, 0)},
    {"xor with itself", HIROpcode::Xor, 0, T::V128, 0, {V(kBytes, 0), V(kBytes, 0)}, Splat(0)},
    {"xor with a constant first", HIROpcode::Xor, 0, T::V128, 2,
     {VC(Splat(0xFFFF0000)), V(kBytes, 2)}, W(0xFFFE0203, 0xFBFA0607, 0xF7F60A0B, 0xF3F20E0F)},
    {"not", HIROpcode::Not, 0, T::V128, 0, {V(W(0, 0xFFFFFFFF, 0x12345678, 1), 1)},
     W(0xFFFFFFFF, 0, 0xEDCBA987, 0xFFFFFFFE)},
    {"byte_swap reverses each word", HIROpcode::ByteSwap, 0, T::V128, 0, {V(kBytes, 0)},
     W(0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C)},
    {"shl carries a bit into the byte before", HIROpcode::Shl, 0, T::V128, 0,
     {V(W(0x00800000, 0, 0, 0x80), 0), Const(T::I8, 1)}, W(0x01000000, 0, 0, 0x100 & 0xFFFFFFFF)},
    {"shl by 8 shifts by 0", HIROpcode::Shl, 0, T::V128, 1, {V(kBytes, 0), Reg(T::I8, 8, 0)},
     kBytes},
    {"shr carries a bit into the byte after", HIROpcode::Shr, 0, T::V128, 2,
     {V(W(0x00000001, 0, 0, 0x03), 0), Reg(T::I8, 1, 1)}, W(0, 0x80000000, 0, 0x01)},
    {"vector_shl bytes", HIROpcode::VectorShl, 0, T::V128, 0,
     {V(Splat(0x01010101), 0), V(Splat(0x00010708), 1)}, Splat(0x01028001)},
    {"vector_shl halfwords by a uniform constant", HIROpcode::VectorShl, 1, T::V128, 1,
     {V(Splat(0x00010002), 0), VC(Splat(0x00030003))}, Splat(0x00080010)},
    {"vector_shl halfwords by differing counts", HIROpcode::VectorShl, 1, T::V128, 1,
     {V(Splat(0x00010002), 0), VC(W(0x00030003, 0x00030003, 0x00030003, 0x00030014))},
     W(0x00080010, 0x00080010, 0x00080010, 0x00080020)},
    {"vector_shl words", HIROpcode::VectorShl, 2, T::V128, 2,
     {V(Splat(0x00000001), 0), V(W(0, 31, 32, 33), 1)}, W(1, 0x80000000, 1, 2)},
    {"vector_shl words by a uniform constant", HIROpcode::VectorShl, 2, T::V128, 0,
     {V(W(1, 2, 3, 4), 0), VC(Splat(36))}, W(16, 32, 48, 64)},
    {"vector_shr words by a uniform constant", HIROpcode::VectorShr, 2, T::V128, 0,
     {V(Splat(0x80000000), 0), VC(Splat(31))}, Splat(1)},
    {"vector_shr halfwords", HIROpcode::VectorShr, 1, T::V128, 2,
     {V(Splat(0x80008000), 0), V(W(0x0001000F, 0x00100011, 0, 0), 1)},
     W(0x40000001, 0x80004000, 0x80008000, 0x80008000)},
    {"vector_sha words: a count of 40 shifts by 8", HIROpcode::VectorSha, 2, T::V128, 1,
     {V(W(0x80000000, 0x80000000, 0x40000000, 0xFFFFFFF0), 0), V(W(40, 0, 1, 31), 1)},
     W(0xFF800000, 0x80000000, 0x20000000, 0xFFFFFFFF)},
    {"vector_sha bytes", HIROpcode::VectorSha, 0, T::V128, 0,
     {V(W(0x80804040, 0, 0, 0), 0), V(W(0x01070109, 0, 0, 0), 1)}, W(0xC0FF2020, 0, 0, 0)},
    {"vector_rotate_left words into src1's register", HIROpcode::VectorRotateLeft, 2, T::V128,
     0, {V(W(0x80000001, 0x12345678, 1, 0xF0000000), 0), V(W(1, 4, 0, 36), 1)},
     W(3, 0x23456781, 1, 0x0000000F)},
    {"vector_rotate_left words into the counts' register", HIROpcode::VectorRotateLeft, 2,
     T::V128, 1, {V(W(0x80000001, 0x12345678, 1, 0xF0000000), 0), V(W(1, 4, 0, 36), 1)},
     W(3, 0x23456781, 1, 0x0000000F)},
    {"vector_rotate_left bytes", HIROpcode::VectorRotateLeft, 0, T::V128, 2,
     {V(W(0x81818181, 0, 0, 0), 0), V(W(0x01000809, 0, 0, 0), 1)}, W(0x03818103, 0, 0, 0)},
    {"select by a non-zero byte takes src2", HIROpcode::Select, 0, T::V128, 0,
     {Reg(T::I8, 0x80, 0), V(Splat(0x11111111), 1), V(Splat(0x22222222), 2)},
     Splat(0x11111111)},
    {"select by a zero byte takes src3", HIROpcode::Select, 0, T::V128, 1,
     {Reg(T::I8, 0, 0), V(Splat(0x11111111), 1), V(Splat(0x22222222), 2)}, Splat(0x22222222)},
    {"select by a mask", HIROpcode::Select, 0, T::V128, 0,
     {V(W(0xFFFFFFFF, 0, 0xF0F0F0F0, 0), 0), V(Splat(0x11111111), 1), V(Splat(0x22222222), 2)},
     W(0x22222222, 0x11111111, 0x21212121, 0x11111111)},
    {"is_true of one set bit", HIROpcode::IsTrue, 0, T::I8, 0, {V(W(0, 0, 0, 1), 0)},
     testing::Bits(1)},
    {"is_false of zero", HIROpcode::IsFalse, 0, T::I8, 1, {V(Splat(0), 0)}, testing::Bits(1)},
    {"is_false of a set bit", HIROpcode::IsFalse, 0, T::I8, 1, {V(W(0x80000000, 0, 0, 0), 0)},
     testing::Bits(0)},
};

// -- Non-Java mode: denormal inputs count as zeros, denormal results become zeros ----

constexpr uint32_t kDenormal = 0x00012345;
// Takes part as -0: rounding it down gives -0, where the unflushed value would give -1.
constexpr uint32_t kNegDenormal = 0x807FFFFF;  // the largest negative denormal
// The boundary of the flush: half of this is already denormal, so kMinNormal times 0.5 is expected
// as 0.
constexpr uint32_t kMinNormal = 0x00800000;    // 2^-126
// Results are compared as bits, so a row has to say which zero it expects. Flushing keeps the
// sign, but -0 plus +0 is +0, as in the second lane of the first add.
constexpr uint32_t kNegZero = 0x80000000;
constexpr uint32_t kNegInf = 0xFF800000;
const uint32_t kAllOnes = 0xFFFFFFFF;

// The operands make the flushing visible. kDenormal times 2^100 would be a normal number, so the
// expected 0 shows that the input was dropped and not the product. In mul_add 2^-100 times 2^-20
// is 0x03800000; adding the denormal 0x00400000 unflushed would make 0x03810000. Compares see
// denormals as equal to zero and to each other, whatever their signs.
const std::vector<VectorCase> kNonJavaCases = {
    {"add: denormal inputs are zeros of their sign", HIROpcode::VectorAdd, 4, T::V128, 0,
     {V(W(kDenormal, kNegDenormal, 0x00400000, kMinNormal), 0),
      V(W(F(1), 0, kMinNormal, 0x80400000), 1)},
     W(F(1), 0, kMinNormal, kMinNormal)},
    {"sub: a denormal difference is a zero of its sign", HIROpcode::VectorSub, 4, T::V128, 1,
     {V(W(0x00C00000, kMinNormal, 0x80800000, F(2)), 0),
      V(W(kMinNormal, 0x00C00000, 0x80C00000, F(2)), 1)},
     W(0, kNegZero, 0, 0)},
    {"mul: a denormal input or product is zero", HIROpcode::Mul, 0, T::V128, 2,
     {V(W(kMinNormal, kDenormal, 0x80000001, 0x01000000), 0),
      V(W(F(0.5f), 0x71800000, F(1), F(0.5f)), 1)},
     W(0, 0, kNegZero, kMinNormal)},
    // (1 + 2^-23)(1 - 2^-23) 2^-126 lies below the smallest normal and rounds up
    // to it: tininess is detected before rounding, so it is a zero of its sign;
    // (1 + 2^-23)(1 - 2^-24) 2^-126 lies above it and stays.
    {"mul_add: a result that rounds up to the smallest normal is zero",
     HIROpcode::MulAdd, 0, T::V128, 1,
     {V(W(0x00800001, 0x80800001, 0x00800000, 0x00800001), 0),
      V(W(0x3F7FFFFE, 0x3F7FFFFE, 0x3F7FFFFF, 0x3F7FFFFF), 1), V(Splat(0), 2)},
     W(0, kNegZero, 0, kMinNormal)},
    // 2^-126 - 2^-200 also rounds to 2^-126 in double; 2^-126 + 2^-200 lies
    // above, and 2^-126 itself is exact.
    {"mul_add: the smallest normal addend less a tiny product is zero", HIROpcode::MulAdd, 0,
     T::V128, 2,
     {V(W(0x8D800000, 0x0D800000, 0x0D800000, 0), 0),
      V(W(0x0D800000, 0x0D800000, 0x0D800000, 0), 1),
      V(W(kMinNormal, 0x80800000, kMinNormal, 0x80800000), 2)},
     W(0, kNegZero, kMinNormal, 0x80800000)},
    {"mul_sub: the same with the subtrahend's sign turned", HIROpcode::MulSub, 0, T::V128, 3,
     {V(W(0x8D800000, 0x0D800000, 0x0D800000, 0), 0),
      V(W(0x0D800000, 0x0D800000, 0x0D800000, 0), 1),
      V(W(0x80800000, kMinNormal, 0x80800000, kMinNormal), 2)},
     W(0, kNegZero, kMinNormal, 0x80800000)},
    {"mul: a product that rounds up to the smallest normal is zero", HIROpcode::Mul, 0, T::V128,
     0,
     {V(W(0x00800001, 0x80800001, kMinNormal, 0x00800001), 0),
      V(W(0x3F7FFFFE, 0x3F7FFFFE, F(1), 0x3F7FFFFF), 1)},
     W(0, kNegZero, kMinNormal, kMinNormal)},
    {"dot_product_4: such a product is zero in the sum", HIROpcode::DotProduct4, 0, T::F32, 1,
     {V(W(0x00800001, kMinNormal, 0, 0), 0), V(W(0x3F7FFFFE, F(1), 0, 0), 1)},
     testing::Bits(kMinNormal)},
    {"dot_product_3: the same, lane 3 not looked at", HIROpcode::DotProduct3, 0, T::F32, 2,
     {V(W(0x80800001, 0, 0, 0x7FC00000), 0), V(W(0x3F7FFFFE, 0, 0, F(1)), 1)},
     testing::Bits(0)},
    {"dot_product_4 of infinity by zero is the default NaN", HIROpcode::DotProduct4, 0, T::F32,
     3, {V(W(F(kInf), F(1), 0, 0), 0), V(W(0, F(1), 0, 0), 1)}, testing::Bits(0x7FC00000)},
    {"reciprocal of a denormal is an infinity", HIROpcode::Div, 0, T::V128, 3,
     {VC(Splat(F(1))), V(W(kDenormal, kNegDenormal, F(4), 0x00000001), 0)},
     W(F(kInf), kNegInf, F(0.25f), F(kInf))},
    {"min of a denormal and a positive number is +0", HIROpcode::Min, 0, T::V128, 0,
     {V(W(kDenormal, kNegDenormal, F(-1), 0x00400000), 0),
      V(W(F(1), 0, kDenormal, F(2)), 1)},
     W(0, kNegZero, F(-1), 0)},
    {"max of denormals and zeros", HIROpcode::Max, 0, T::V128, 1,
     {V(W(0x80012345, kDenormal, kNegDenormal, F(-1)), 0),
      V(W(F(-1), kNegZero, F(-2), kNegDenormal), 1)},
     W(kNegZero, 0, kNegZero, kNegZero)},
    {"sgt: -0 against a negative denormal is false", HIROpcode::VectorCompareSgt, 4, T::V128, 2,
     {V(W(kNegZero, 0x00000001, kMinNormal, F(1)), 0),
      V(W(kNegDenormal, 0, 0x007FFFFF, 0x00000001), 1)},
     W(0, 0, kAllOnes, kAllOnes)},
    {"eq: a denormal equals zero", HIROpcode::VectorCompareEq, 4, T::V128, 3,
     {V(W(0x80400000, 0x00000001, kMinNormal, kDenormal), 0),
      V(W(0, 0x80000001, 0x00800001, kDenormal), 1)},
     W(kAllOnes, kAllOnes, 0, kAllOnes)},
    {"sge: denormals of either sign are equal", HIROpcode::VectorCompareSge, 4, T::V128, 0,
     {V(W(0x80000001, kNegDenormal, F(-1), 0), 0),
      V(W(0x00000001, 0, kNegDenormal, kDenormal), 1)},
     W(kAllOnes, kAllOnes, 0, kAllOnes)},
    {"round down: a negative denormal gives -0, not -1", HIROpcode::Round, 2, T::V128, 1,
     {V(W(kNegDenormal, kDenormal, F(1.5f), F(-0.5f)), 0)}, W(kNegZero, 0, F(1), F(-1))},
    {"round up: a positive denormal gives +0, not 1", HIROpcode::Round, 3, T::V128, 2,
     {V(W(0x00000001, kNegDenormal, F(0.5f), F(-1.5f)), 2)}, W(0, kNegZero, F(1), F(-1))},
    {"dot_product_4 drops denormal inputs and products", HIROpcode::DotProduct4, 0, T::F32, 0,
     {V(W(0x20000000, kDenormal, F(1), 0), 0), V(W(0x1F000000, 0x7E800000, F(1), 0), 1)},
     testing::Bits(F(1))},
    {"dot_product_3 of denormals is zero", HIROpcode::DotProduct3, 0, T::F32, 1,
     {V(W(kDenormal, 0x00000001, 0x807FFFFF, F(5)), 0), V(Splat(F(1)), 1)}, testing::Bits(0)},
    {"rsqrt of a denormal is the infinity of its sign", HIROpcode::RSqrt, 0, T::V128, 3,
     {V(W(kDenormal, kNegDenormal, 0x00000001, 0x80000001), 0)},
     W(F(kInf), kNegInf, F(kInf), kNegInf)},
    {"sqrt of a negative denormal is -0", HIROpcode::Sqrt, 0, T::V128, 0,
     {V(W(0x80000001, kDenormal, F(4), kNegDenormal), 1)}, W(kNegZero, 0, F(2), kNegZero)},
    {"log2 of a denormal is minus infinity", HIROpcode::Log2, 0, T::V128, 1,
     {V(W(kDenormal, 0x80000001, F(8), F(1)), 0)}, W(kNegInf, kNegInf, F(3), 0)},
    {"pow2 flushes a denormal result and a denormal input", HIROpcode::Pow2, 0, T::V128, 2,
     {V(W(F(-130), F(-126), 0x80012345, F(3)), 0)}, W(0, kMinNormal, F(1), F(8))},
    {"mul_add: a denormal addend, product or result is zero", HIROpcode::MulAdd, 0, T::V128, 3,
     {V(W(0x0D800000, kDenormal, kMinNormal, F(1)), 0),
      V(W(0x35800000, 0x71800000, F(0.5f), F(1)), 1),
      V(W(0x00400000, 0, 0, kNegDenormal), 2)},
     W(0x03800000, 0, 0, F(1))},
    {"mul_sub: the same, the denormal subtrahend ignored", HIROpcode::MulSub, 0, T::V128, 0,
     {V(W(0x0D800000, kDenormal, kMinNormal, F(1)), 0),
      V(W(0x35800000, 0x71800000, F(0.5f), F(1)), 1),
      V(W(0x00400000, 0, 0, kNegDenormal), 2)},
     W(0x03800000, 0, 0, F(1))},
};

// (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 lies halfway between two singles; an
// addend of 2^-60 is lost when the sum is rounded to double first, and
// decides the single rounding.
const std::vector<VectorCase> kFusedRoundingCases = {
    {"mul_add: a halfway product and a tiny addend round once", HIROpcode::MulAdd, 0, T::V128,
     0,
     {V(Splat(0x3F800800), 0), V(Splat(0x3F800800), 1),
      V(W(0x21800000, 0xA1800000, 0, F(-1)), 2)},
     W(0x3F801001, 0x3F801000, 0x3F801000, 0x3A000400)},
    {"mul_sub: the same with the addend's sign turned", HIROpcode::MulSub, 0, T::V128, 1,
     {V(Splat(0x3F800800), 0), V(Splat(0x3F800800), 1),
      V(W(0xA1800000, 0x21800000, 0x80000000, F(1)), 2)},
     W(0x3F801001, 0x3F801000, 0x3F801000, 0x3A000400)},
    {"mul_add: halfway past the largest single rounds to infinity", HIROpcode::MulAdd, 0, T::V128, 2,
     {V(W(0x7F7FFFFF, 0x7F7FFFFF, 0xFF7FFFFF, F(1)), 0),
      V(W(F(1), F(1), F(1), F(1)), 1),
      V(W(0x73000000, 0x72800000, 0xF3000000, kDenormal), 2)},
     W(F(kInf), 0x7F7FFFFF, F(-kInf), F(1))},
    // The guest's order: vA, the addend vB, then the factor vC.
    {"mul_add: a NaN addend comes before a NaN factor, signalling or not", HIROpcode::MulAdd, 0,
     T::V128, 3,
     {V(W(F(1), F(1), 0x7FC0000A, 0), 0), V(W(0x7FC0000C, 0x7F80000C, 0x7FC0000C, 0), 1),
      V(Splat(0x7FC0000B), 2)},
     W(0x7FC0000B, 0x7FC0000B, 0x7FC0000A, 0x7FC0000B)},
    {"mul_sub: the same, the NaN's sign kept", HIROpcode::MulSub, 0, T::V128, 0,
     {V(W(F(1), F(1), 0x7FC0000A, 0), 0), V(W(0x7FC0000C, 0x7F80000C, 0x7FC0000C, 0), 1),
      V(W(0xFFC0000B, 0x7F80000B, 0xFFC0000B, 0xFFC0000B), 2)},
     W(0xFFC0000B, 0x7FC0000B, 0x7FC0000A, 0xFFC0000B)},
};

// Has no state of its own; it takes the bool parameter from HaswellSettingTest and gives the tests
// here a suite of their own, which the instantiation at the end refers to by name.
class VectorSequenceTest : public HaswellSettingTest {};

// Covers shift controls, extracts, inserts, splats and permutes. Indexes and selectors count in
// guest order, so halfword 2 of kBytes is 0x0405, and a shift amount in a register is masked: 0x13
// acts as 3.
TEST_P(VectorSequenceTest, ElementMoves) { RunCases(GetParam(), kElementCases); }

// The mask is an offset operand, which RunInstruction does not set.
TEST_P(VectorSequenceTest, SwizzleMovesWholeWords) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // The mask holds two bits for each destination word, the lowest pair for word 0, naming the
  // source word. 0x1B is 00 01 10 11 from the top, so word 0 takes word 3 and the words come out
  // reversed; 0xE4 leaves them in place; 0x39 moves words 1 to 3 one place forward and word 0 to
  // the end.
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
    // The source is in register 2, which is also the destination, so the swizzle is done in place.
    auto result = harness.Run({V(kBytes, 2)}, [&](hir::HIRBuilder& b, const auto& values) {
      hir::HIRValue* dest = InstructionHarness::NewRegisterValue(b, T::V128, 2);
      hir::HIRInstruction* instr =
          b.AppendInstruction(HIROpcode::Swizzle, uint16_t(c.type), dest);
      instr->SetSrc1(values[0]);
      // Written straight into the operand: the mask is a plain number, with no HIR value behind
      // it.
      instr->src2.offset = c.mask;
      return dest;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result == c.expected);
  }
}
TEST_P(VectorSequenceTest, ComparesAddsAndSubtracts) { RunCases(GetParam(), kCompareCases); }
// Besides arithmetic the table covers dot products, the rounding modes and the conversions between
// words and floats, where a NaN converts to 0.
TEST_P(VectorSequenceTest, LaneArithmetic) { RunCases(GetParam(), kArithCases); }
// Several rows give counts beyond the element width, which wrap: 36 shifts a word left by 4 and 33
// by 1. Constant and register counts both appear, since VectorShift can emit different code for
// them.
TEST_P(VectorSequenceTest, LogicShiftsAndSelect) { RunCases(GetParam(), kLogicCases); }
// RunCases sets no float mode, so these rows hold only if the harness and the sequences provide
// non-Java mode between them.
TEST_P(VectorSequenceTest, FloatLanesInNonJavaMode) { RunCases(GetParam(), kNonJavaCases); }
// The exact sum in the first lane is 1 + 2^-11 + 2^-24 + 2^-60. Without the fused instruction the
// double sum drops 2^-60 and lands halfway between two singles; rounding that to even would give
// 0x3F801000. The halfway test sends the vector to FusedLane, which recovers the lost 2^-60 as its
// error and sets the lowest bit, so the result rounds up to 0x3F801001. With -2^-60 it first steps
// down and gives 0x3F801000.
TEST_P(VectorSequenceTest, FusedFormsRoundOnceAndTakeTheGuestsNaN) {
  // The overflow row applies the same rule at the top of the range: the largest single plus 2^103
  // is halfway to 2^128 and goes to infinity, while plus 2^102 it stays.
  RunCases(GetParam(), kFusedRoundingCases);
}

// The estimate is within the architecture's bound of 1/4096 of 1/sqrt(x);
// zero, infinity and NaN keep their exact answers.
TEST_P(VectorSequenceTest, ReciprocalSquareRootEstimate) {
  // The estimate is not fixed to the bit, so this test measures a relative error instead of
  // comparing words as RunCases does.
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // The last four lie above 2^126, where the estimate squared is no normal.
  const float inputs[] = {2,    0.25f, 3,       1e-10f, 7e30f, 1.5f,
                          1000, 0.1f,  1e38f,   1.7e38f, 3e38f, 0x1p127f};
  // Takes four inputs at a time and reads up to inputs[n + 3], so the length of the array, now 12,
  // must stay a multiple of four.
  for (size_t n = 0; n < std::size(inputs); n += 4) {
    auto result = harness.RunInstruction(HIROpcode::RSqrt, 0, T::V128, 0,
                                         {V(Floats(inputs[n], inputs[n + 1], inputs[n + 2],
                                                   inputs[n + 3]), 0)});
    ASSERT_TRUE(result.has_value());
    for (int k = 0; k < 4; ++k) {
      // Computed in double, whose error is far below the 1/4096 allowed. The inputs are positive
      // and finite, so the check divides by a positive number.
      const double exact = 1.0 / std::sqrt(double(inputs[n + k]));
      // A NaN estimate fails here too, since a comparison with NaN is false.
      EXPECT_LE(std::fabs(result->f32[k] - exact) / exact, 1.0 / 4096) << inputs[n + k];
    }
  }
  // These four have no useful relative error: where the exact answer is infinite, the difference
  // would be NaN. They are held to fixed patterns instead: infinity for 0, 0 for infinity, the
  // default NaN for -1 and the quieted operand for a NaN.
  auto special = harness.RunInstruction(HIROpcode::RSqrt, 0, T::V128, 1,
                                        {V(W(0, F(kInf), F(-1), kNaN1), 0)});
  ASSERT_TRUE(special.has_value());
  EXPECT_TRUE(*special == W(F(kInf), 0, kQNaN, 0x7FC00001));
}


// -- Every integer lane operation and element type against a reference ---------

enum class LaneOp { kEq, kSgt, kSge, kUgt, kUge, kAdd, kSub, kMax, kMin, kAvg, kShl, kShr, kSha, kRotl };

// One row of the sweep. The two flags go both to ReferenceLane and, through LaneFlags, to the
// instruction, so the model and the emitted code are asked for the same thing. For compares and
// shifts the signedness lies in op, and is_unsigned has no effect.
struct LaneOpCase {
  LaneOp op;
  HIROpcode opcode;
  bool saturate;
  bool is_unsigned;
};

// One lane of width `bits` (8, 16 or 32), as the guest computes it.
uint32_t ReferenceLane(const LaneOpCase& c, int bits, uint32_t x, uint32_t y) {
  // Shifting a 32-bit 1 by 32 is undefined, hence the separate case; for bytes the mask is 0xFF.
  const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  // Moves the lane to the top and shifts it back arithmetically to extend the sign: the byte 0x80
  // becomes 0x80000000, then -128.
  const int64_t sx = int64_t(int32_t(x << (32 - bits)) >> (32 - bits));
  const int64_t sy = int64_t(int32_t(y << (32 - bits)) >> (32 - bits));
  // The lane arrives zero-extended from HostLane. In 64 bits no sum or difference of two 32-bit
  // lanes can overflow, so saturation is decided on the true result.
  const int64_t ux = x, uy = y;
  const int64_t lo = -(int64_t(1) << (bits - 1)), hi = (int64_t(1) << (bits - 1)) - 1;
  // For bytes the limits are 0 to 255 unsigned and -128 to 127 signed, so 0x7F + 0x01 stays 128
  // unsigned and is cut to 127 signed.
  auto clamp = [&](int64_t v, bool u) {
    return u ? std::clamp<int64_t>(v, 0, mask) : std::clamp<int64_t>(v, lo, hi);
  };
  // bits is a power of two, so this is y modulo the lane width; the upper bits of y are ignored.
  const int s = int(y & uint32_t(bits - 1));
  switch (c.op) {
    case LaneOp::kEq: return x == y ? mask : 0;
    case LaneOp::kSgt: return sx > sy ? mask : 0;
    case LaneOp::kSge: return sx >= sy ? mask : 0;
    case LaneOp::kUgt: return ux > uy ? mask : 0;
    case LaneOp::kUge: return ux >= uy ? mask : 0;
    case LaneOp::kAdd:
      // Wrapped sums have the same bits signed or unsigned, so is_unsigned does not matter here.
      if (!c.saturate) return uint32_t(ux + uy) & mask;
      return uint32_t(c.is_unsigned ? clamp(ux + uy, true) : clamp(sx + sy, false)) & mask;
    case LaneOp::kSub:
      if (!c.saturate) return uint32_t(ux - uy) & mask;
      return uint32_t(c.is_unsigned ? clamp(ux - uy, true) : clamp(sx - sy, false)) & mask;
    case LaneOp::kMax: return uint32_t(c.is_unsigned ? std::max(ux, uy) : std::max(sx, sy)) & mask;
    case LaneOp::kMin: return uint32_t(c.is_unsigned ? std::min(ux, uy) : std::min(sx, sy)) & mask;
    case LaneOp::kAvg:
      // The right shift of a negative sum rounds down and the added 1 sends halves up: (-1 + -2 +
      // 1) >> 1 is -1, and (-1 + 0 + 1) >> 1 is 0.
      return uint32_t(c.is_unsigned ? (ux + uy + 1) >> 1 : (sx + sy + 1) >> 1) & mask;
    case LaneOp::kShl: return (x << s) & mask;
    case LaneOp::kShr: return (x & mask) >> s;
    // sx is already sign-extended, so copies of the sign come in from above: the byte 0x80 shifted
    // by 1 gives 0xC0.
    case LaneOp::kSha: return uint32_t(sx >> s) & mask;
    // A count of 0 is handled apart because bits - s would be 32 for words, an undefined shift.
    // For the byte 0x81 and a count of 1, 0x102 | 0x01 is masked to 0x03.
    case LaneOp::kRotl: return (s == 0 ? x : (x << s | (x & mask) >> (bits - s))) & mask;
  }
  // Reached only by a value outside the enum, as each enumerator returns above.
  return 0;
}

// Lane k in host order: lane-wise operations pair the same lanes.
uint32_t HostLane(const vec128_s& v, T type, int k) {
  // The result is zero-extended, which ReferenceLane relies on for ux. Types other than I8 and I16
  // are read as words, and k has to stay below 16 / Width(type).
  return type == T::I8 ? v.u8[k] : type == T::I16 ? v.u16[k] : v.u32[k];
}

// The instruction flags of the case for the element type.
uint16_t LaneFlags(const LaneOpCase& c, T type) {
  const uint16_t t = uint16_t(type);
  const uint16_t arithmetic = uint16_t((c.is_unsigned ? 4 : 0) | (c.saturate ? 8 : 0));
  switch (c.opcode) {
    case HIROpcode::VectorAdd:
    case HIROpcode::VectorSub:
    // Unsigned saturating halfwords give 0x0C01, the same as 1 | kSat | kUns in the tables.
    case HIROpcode::VectorAverage: return uint16_t(t | arithmetic << 8);
    case HIROpcode::VectorMax:
    // The other way round: unsigned halfwords give 0x0104, as from VectorMinMaxFlags.
    case HIROpcode::VectorMin: return uint16_t(t << 8 | arithmetic);
    default: return t;
  }
}

// Wrapping add and subtract have one row each, since signedness changes nothing there; the
// saturating forms, max, min and average have a signed and an unsigned row. Compares and shifts
// leave both flags false, as their opcode settles the signedness.
const LaneOpCase kLaneOps[] = {
    {LaneOp::kEq, HIROpcode::VectorCompareEq, false, false},
    {LaneOp::kSgt, HIROpcode::VectorCompareSgt, false, false},
    {LaneOp::kSge, HIROpcode::VectorCompareSge, false, false},
    {LaneOp::kUgt, HIROpcode::VectorCompareUgt, false, false},
    {LaneOp::kUge, HIROpcode::VectorCompareUge, false, false},
    {LaneOp::kAdd, HIROpcode::VectorAdd, false, true},
    {LaneOp::kAdd, HIROpcode::VectorAdd, true, false},
    {LaneOp::kAdd, HIROpcode::VectorAdd, true, true},
    {LaneOp::kSub, HIROpcode::VectorSub, false, true},
    {LaneOp::kSub, HIROpcode::VectorSub, true, false},
    {LaneOp::kSub, HIROpcode::VectorSub, true, true},
    {LaneOp::kMax, HIROpcode::VectorMax, false, false},
    {LaneOp::kMax, HIROpcode::VectorMax, false, true},
    {LaneOp::kMin, HIROpcode::VectorMin, false, false},
    {LaneOp::kMin, HIROpcode::VectorMin, false, true},
    {LaneOp::kAvg, HIROpcode::VectorAverage, false, false},
    {LaneOp::kAvg, HIROpcode::VectorAverage, false, true},
    {LaneOp::kShl, HIROpcode::VectorShl, false, false},
    {LaneOp::kShr, HIROpcode::VectorShr, false, false},
    {LaneOp::kSha, HIROpcode::VectorSha, false, false},
    {LaneOp::kRotl, HIROpcode::VectorRotateLeft, false, false},
};

// Runs each row for three element types and three destination registers and checks the result lane
// by lane against ReferenceLane. The same a and b serve for bytes, halfwords and words, being cut
// into lanes of each width.
TEST_P(VectorSequenceTest, EveryIntegerLaneOperationAndElementType) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // Lanes at the signed and unsigned edges of every width.
  const vec128_s a = W(0x7F80FF00, 0x01FE8001, 0xFFFF7FFF, 0x80000000);
  // Also supplies the shift counts, some of them past the lane width: the byte 0x81 counts as 1,
  // the halfword 0x801F as 15 and the word 0x01817F80 as 0.
  const vec128_s b = W(0x01817F80, 0xFF0AFFFF, 0x0001801F, 0x7FFFFFFF);
  for (const LaneOpCase& c : kLaneOps) {
    for (T type : {T::I8, T::I16, T::I32}) {
      SCOPED_TRACE(::testing::Message() << int(c.opcode) << " type " << int(type) << " sat "
                                      << c.saturate << " unsigned " << c.is_unsigned);
      // The destination shares src1's register, src2's, or neither.
      for (int dest : {0, 1, 2}) {
        // Both sources are given afresh for each run, so a destination in register 0 or 1 does not
        // spoil the next one.
        auto result = harness.RunInstruction(c.opcode, LaneFlags(c, type), T::V128, dest,
                                             {V(a, 0), V(b, 1)});
        ASSERT_TRUE(result.has_value());
        for (int k = 0; k < 16 / Width(type); ++k) {
          // Sources and result are read with the same HostLane index, so host order cannot pair
          // the wrong lanes. EXPECT lets the loop go on and report each wrong lane.
          EXPECT_EQ(HostLane(*result, type, k),
                    ReferenceLane(c, 8 * Width(type), HostLane(a, type, k), HostLane(b, type, k)))
              << "host lane " << k;
        }
      }
    }
  }
}

// Bool() gives false and true, so each TEST_P above runs twice. Without an instantiation none of
// them would run.
INSTANTIATE_TEST_SUITE_P(Flags, VectorSequenceTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
