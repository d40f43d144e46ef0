/*
 * Runs single scalar integer instructions through the x64 backend and checks the value each one
 * leaves in its destination. One test walks a fixed table of cases with precomputed answers; the
 * other sweeps two-operand opcodes over widths, value pairs and register placements, and compares
 * with IntegerReference, a plain C++ model of the same operations. The unary operations, selects
 * and width changes appear only in the table, since the model takes exactly two operands. Both
 * tests build their harness from the boolean suite parameter, so everything here runs once per
 * setting.
 */
#include <gtest/gtest.h>

#include "calvora/cpu/backend/x64/x64_test_harness.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;
using namespace testing;  // the harness
using T = hir::HIRTypeCode;

// In the model only MulHi and Div read this flag. Unsigned compares have opcodes of their own, and
// Min is signed.
constexpr uint16_t kUnsigned = hir::kHIRArithmeticUnsigned;

using IntCase = testing::ScalarCase;

// Each row gives a name, opcode, flags, destination type, destination register number, the
// operands and the expected value. Reg takes a type, a value and a register number, so equal
// numbers make operands share a register: in the first row the destination 0 is also src1, and
// 0xFFFFFFFF * 3 = 0x2FFFFFFFD keeps its low 32 bits, 0xFFFFFFFD. The destination type can differ
// from the source type: cntlz and the compares produce an I8 whatever they read. Expected values
// are written at the destination's width, so -3 as an I32 is 0xFFFFFFFD.
const IntCase kCases[] = {
    // Multiply, low half: signedness does not matter; bytes go through al.
    {"mul I32 dest is src1", HIROpcode::Mul, 0, T::I32, 0,
     {Reg(T::I32, 0xFFFFFFFF, 0), Reg(T::I32, 3, 1)}, 0xFFFFFFFD},
    {"mul I64 constant first", HIROpcode::Mul, 0, T::I64, 2,
     {Const(T::I64, 0x100000000ull), Reg(T::I64, 0x10, 2)}, 0x1000000000ull},
    {"mul I16 constant", HIROpcode::Mul, 0, T::I16, 1, {Reg(T::I16, 2, 3), Const(T::I16, 0xFFFF)},
     0xFFFE},
    {"mul I8 into a REX register", HIROpcode::Mul, 0, T::I8, 3,
     {Reg(T::I8, 0x81, 0), Reg(T::I8, 3, 1)}, 0x83},
    // Multiply, high half.
    {"mul_hi unsigned I64", HIROpcode::MulHi, kUnsigned, T::I64, 1,
     {Reg(T::I64, 0x8000000000000000ull, 0), Const(T::I64, 2)}, 1},
    {"mul_hi signed I64", HIROpcode::MulHi, 0, T::I64, 0,
     {Reg(T::I64, 0x8000000000000000ull, 0), Reg(T::I64, 2, 2)}, ~0ull},
    {"mul_hi unsigned I8 into r12b", HIROpcode::MulHi, kUnsigned, T::I8, 1,
     {Reg(T::I8, 0xFF, 0), Reg(T::I8, 0xFF, 2)}, 0xFE},
    {"mul_hi signed I8 constant second", HIROpcode::MulHi, 0, T::I8, 4,
     {Reg(T::I8, 100, 0), Const(T::I8, 3)}, 1},
    {"mul_hi unsigned I32 constant first", HIROpcode::MulHi, kUnsigned, T::I32, 2,
     {Const(T::I32, 0x10000), Reg(T::I32, 0x10000, 2)}, 1},
    {"mul_hi signed I32", HIROpcode::MulHi, 0, T::I32, 3,
     {Reg(T::I32, 0xFFFFFFFF, 0), Reg(T::I32, 0xFFFFFFFF, 0)}, 0},
    // Divide: zero and -1 divisors do not fault.
    {"div signed I32", HIROpcode::Div, 0, T::I32, 2, {Reg(T::I32, 0xFFFFFFF9, 0), Reg(T::I32, 2, 1)},
     0xFFFFFFFD},
    {"div unsigned I32", HIROpcode::Div, kUnsigned, T::I32, 0,
     {Reg(T::I32, 0xFFFFFFF9, 0), Reg(T::I32, 2, 1)}, 0x7FFFFFFC},
    {"div unsigned I8 constant dividend", HIROpcode::Div, kUnsigned, T::I8, 1,
     {Const(T::I8, 0x80), Reg(T::I8, 2, 1)}, 0x40},
    {"div signed I8 constant dividend", HIROpcode::Div, 0, T::I8, 1,
     {Const(T::I8, 0x80), Reg(T::I8, 2, 2)}, 0xC0},
    {"div I64 by a constant", HIROpcode::Div, 0, T::I64, 3,
     {Reg(T::I64, 1000000000000ull, 3), Const(T::I64, 1000)}, 1000000000ull},
    // The most negative value by -1 and a zero divisor give 0 at every width.
    {"div most negative by -1", HIROpcode::Div, 0, T::I32, 1,
     {Reg(T::I32, 0x80000000, 0), Reg(T::I32, 0xFFFFFFFF, 1)}, 0},
    {"div most negative by constant -1", HIROpcode::Div, 0, T::I64, 1,
     {Reg(T::I64, 0x8000000000000000ull, 0), Const(T::I64, ~0ull)}, 0},
    {"div I64 most negative by -1", HIROpcode::Div, 0, T::I64, 0,
     {Reg(T::I64, 0x8000000000000000ull, 1), Reg(T::I64, ~0ull, 2)}, 0},
    {"div I8 most negative by -1", HIROpcode::Div, 0, T::I8, 2,
     {Reg(T::I8, 0x80, 0), Reg(T::I8, 0xFF, 1)}, 0},
    {"div I16 most negative by constant -1", HIROpcode::Div, 0, T::I16, 0,
     {Reg(T::I16, 0x8000, 0), Const(T::I16, 0xFFFF)}, 0},
    {"div I32 constant most negative by constant -1", HIROpcode::Div, 0, T::I32, 3,
     {Const(T::I32, 0x80000000), Const(T::I32, 0xFFFFFFFF)}, 0},
    {"div I32 by zero", HIROpcode::Div, 0, T::I32, 0,
     {Reg(T::I32, 1234, 1), Reg(T::I32, 0, 2)}, 0},
    {"div I64 unsigned by constant zero", HIROpcode::Div, kUnsigned, T::I64, 1,
     {Reg(T::I64, ~0ull, 1), Const(T::I64, 0)}, 0},
    {"div unsigned by -1", HIROpcode::Div, kUnsigned, T::I16, 2,
     {Reg(T::I16, 0xFFFF, 0), Reg(T::I16, 0xFFFF, 1)}, 1},
    // Logic.
    {"and I64 wide constant", HIROpcode::And, 0, T::I64, 0,
     {Reg(T::I64, 0x123456789ull, 0), Const(T::I64, 0xFFFFFFFFull)}, 0x23456789},
    {"and I64 in place with a low mask", HIROpcode::And, 0, T::I64, 2,
     {Reg(T::I64, 0xFFFFFFFF12345678ull, 2), Const(T::I64, 0xFFFF00F0ull)}, 0x12340070},
    {"and I64 with a low mask into another register", HIROpcode::And, 0, T::I64, 3,
     {Const(T::I64, 0xFFull), Reg(T::I64, 0x8000000000000081ull, 1)}, 0x81},
    {"or I8 constant first", HIROpcode::Or, 0, T::I8, 1, {Const(T::I8, 0x0F), Reg(T::I8, 0xA0, 2)},
     0xAF},
    {"xor same register", HIROpcode::Xor, 0, T::I32, 0,
     {Reg(T::I32, 0x1234, 0), Reg(T::I32, 0x1234, 0)}, 0},
    {"not I16", HIROpcode::Not, 0, T::I16, 1, {Reg(T::I16, 0x00FF, 0)}, 0xFF00},
    {"byte_swap I16", HIROpcode::ByteSwap, 0, T::I16, 0, {Reg(T::I16, 0x1122, 0)}, 0x2211},
    {"byte_swap I32", HIROpcode::ByteSwap, 0, T::I32, 2, {Reg(T::I32, 0x11223344, 1)}, 0x44332211},
    {"byte_swap I64", HIROpcode::ByteSwap, 0, T::I64, 1,
     {Reg(T::I64, 0x0102030405060708ull, 1)}, 0x0807060504030201ull},
    // Leading zeros, zero sources included.
    {"cntlz I8 of 0", HIROpcode::Cntlz, 0, T::I8, 1, {Reg(T::I8, 0, 0)}, 8},
    {"cntlz I8 of 1", HIROpcode::Cntlz, 0, T::I8, 0, {Reg(T::I8, 1, 0)}, 7},
    {"cntlz I16 of 1", HIROpcode::Cntlz, 0, T::I8, 2, {Reg(T::I16, 1, 3)}, 15},
    {"cntlz I32 of 0", HIROpcode::Cntlz, 0, T::I8, 3, {Reg(T::I32, 0, 3)}, 32},
    {"cntlz I32 of the top bit", HIROpcode::Cntlz, 0, T::I8, 1, {Reg(T::I32, 0x80000000, 0)}, 0},
    {"cntlz I64 of 0", HIROpcode::Cntlz, 0, T::I8, 4, {Reg(T::I64, 0, 1)}, 64},
    {"cntlz I64 of 1", HIROpcode::Cntlz, 0, T::I8, 0, {Reg(T::I64, 1, 1)}, 63},
    // Shifts: the host masks the count; dest may be the count's register.
    {"shl I8 by 9", HIROpcode::Shl, 0, T::I8, 1, {Reg(T::I8, 0x81, 0), Reg(T::I8, 9, 1)}, 0},
    {"shl I32 dest is the count", HIROpcode::Shl, 0, T::I32, 1,
     {Reg(T::I32, 3, 0), Reg(T::I8, 4, 1)}, 0x30},
    {"shl I32 by a constant", HIROpcode::Shl, 0, T::I32, 0, {Reg(T::I32, 3, 0), Const(T::I8, 31)},
     0x80000000},
    {"shr I8 ignores upper register bits", HIROpcode::Shr, 0, T::I8, 2,
     {Reg(T::I8, 0xFFFFFFFFFFFFFF80ull, 2), Reg(T::I8, 7, 3)}, 1},
    {"shr I64 by 63", HIROpcode::Shr, 0, T::I64, 3,
     {Reg(T::I64, 0x8000000000000000ull, 0), Reg(T::I8, 63, 1)}, 1},
    {"sha I16 by 20", HIROpcode::Sha, 0, T::I16, 0, {Reg(T::I16, 0x8000, 0), Reg(T::I8, 20, 2)},
     0xFFFF},
    {"sha I32 constant source", HIROpcode::Sha, 0, T::I32, 1,
     {Const(T::I32, 0x80000000), Reg(T::I8, 4, 1)}, 0xF8000000},
    {"rotate_left I8 by 1", HIROpcode::RotateLeft, 0, T::I8, 0,
     {Reg(T::I8, 0x81, 0), Const(T::I8, 1)}, 0x03},
    {"rotate_left I32 dest is the count", HIROpcode::RotateLeft, 0, T::I32, 2,
     {Reg(T::I32, 0x80000001, 0), Reg(T::I8, 4, 2)}, 0x00000018},
    {"rotate_left I64 by a register", HIROpcode::RotateLeft, 0, T::I64, 1,
     {Reg(T::I64, 0x8000000000000001ull, 1), Reg(T::I8, 1, 3)}, 3},
    // Signed minimum.
    {"min I32", HIROpcode::Min, 0, T::I32, 2, {Reg(T::I32, 0xFFFFFFFF, 0), Reg(T::I32, 1, 1)},
     0xFFFFFFFF},
    {"min I8 signed bytes", HIROpcode::Min, 0, T::I8, 0, {Reg(T::I8, 0x80, 0), Const(T::I8, 0x7F)},
     0x80},
    {"min I8 constant smaller", HIROpcode::Min, 0, T::I8, 1, {Reg(T::I8, 31, 1), Const(T::I8, 5)},
     5},
    {"min I64 wide constant", HIROpcode::Min, 0, T::I64, 0,
     {Reg(T::I64, 0x200000000ull, 0), Const(T::I64, 0x100000000ull)}, 0x100000000ull},
    // Compares, both orders of a constant.
    {"compare_slt constant first", HIROpcode::CompareSlt, 0, T::I8, 2,
     {Const(T::I32, 5), Reg(T::I32, 7, 0)}, 1},
    {"compare_slt constant first, equal", HIROpcode::CompareSlt, 0, T::I8, 2,
     {Const(T::I32, 5), Reg(T::I32, 5, 0)}, 0},
    {"compare_ult I8", HIROpcode::CompareUlt, 0, T::I8, 1, {Reg(T::I8, 0xFF, 0), Const(T::I8, 1)},
     0},
    {"compare_slt I8", HIROpcode::CompareSlt, 0, T::I8, 1, {Reg(T::I8, 0xFF, 0), Const(T::I8, 1)},
     1},
    {"compare_eq I64 wide constant", HIROpcode::CompareEq, 0, T::I8, 3,
     {Reg(T::I64, 0x100000000ull, 0), Const(T::I64, 0x100000000ull)}, 1},
    {"compare_uge I64 constant first", HIROpcode::CompareUge, 0, T::I8, 0,
     {Const(T::I64, ~0ull), Reg(T::I64, 3, 1)}, 1},
    {"compare_sgt I16", HIROpcode::CompareSgt, 0, T::I8, 4,
     {Reg(T::I16, 0x8000, 0), Reg(T::I16, 0x7FFF, 1)}, 0},
    {"compare_ne I32 same register", HIROpcode::CompareNe, 0, T::I8, 0,
     {Reg(T::I32, 9, 0), Reg(T::I32, 9, 0)}, 0},
    {"is_true I64 high bit only", HIROpcode::IsTrue, 0, T::I8, 1,
     {Reg(T::I64, 0x8000000000000000ull, 0)}, 1},
    {"is_false I16", HIROpcode::IsFalse, 0, T::I8, 0, {Reg(T::I16, 0, 2)}, 1},
    // Select: the destination may share any register.
    {"select true, dest is the condition", HIROpcode::Select, 0, T::I32, 0,
     {Reg(T::I8, 1, 0), Reg(T::I32, 0x11, 1), Reg(T::I32, 0x22, 2)}, 0x11},
    {"select false, dest is the true value", HIROpcode::Select, 0, T::I64, 1,
     {Reg(T::I8, 0, 0), Reg(T::I64, 0x1100000000ull, 1), Reg(T::I64, 0x2200000000ull, 2)},
     0x2200000000ull},
    {"select constant true value", HIROpcode::Select, 0, T::I64, 2,
     {Reg(T::I8, 2, 0), Const(T::I64, 0x7700000000ull), Reg(T::I64, 5, 2)}, 0x7700000000ull},
    {"select I8 false", HIROpcode::Select, 0, T::I8, 3,
     {Reg(T::I8, 0, 4), Const(T::I8, 0x7F), Reg(T::I8, 0x80, 3)}, 0x80},
    // Width changes.
    {"zero_extend I64 from I32", HIROpcode::ZeroExtend, 0, T::I64, 1,
     {Reg(T::I32, 0xFFFFFFFF, 0)}, 0xFFFFFFFFull},
    {"sign_extend I64 from I32", HIROpcode::SignExtend, 0, T::I64, 1,
     {Reg(T::I32, 0xFFFFFFFF, 0)}, ~0ull},
    {"sign_extend I32 from I8", HIROpcode::SignExtend, 0, T::I32, 0, {Reg(T::I8, 0x80, 0)},
     0xFFFFFF80},
    {"zero_extend I16 from I8", HIROpcode::ZeroExtend, 0, T::I16, 0, {Reg(T::I8, 0x80, 1)}, 0x80},
    {"zero_extend I32 from I16", HIROpcode::ZeroExtend, 0, T::I32, 2, {Reg(T::I16, 0x8001, 2)},
     0x8001},
    {"sign_extend I16 from I8", HIROpcode::SignExtend, 0, T::I16, 3, {Reg(T::I8, 0x80, 3)},
     0xFF80},
    {"sign_extend I64 from I16", HIROpcode::SignExtend, 0, T::I64, 4, {Reg(T::I16, 0x8000, 0)},
     0xFFFFFFFFFFFF8000ull},
    {"truncate I16 from I64", HIROpcode::Truncate, 0, T::I16, 1,
     {Reg(T::I64, 0x123456789ABCDEF0ull, 0)}, 0xDEF0},
    {"assign I16", HIROpcode::Assign, 0, T::I16, 2, {Reg(T::I16, 0xBEEF, 0)}, 0xBEEF},
    {"assign I64 in place", HIROpcode::Assign, 0, T::I64, 1,
     {Reg(T::I64, 0x8000000000000001ull, 1)}, 0x8000000000000001ull},
    {"not I64 constant", HIROpcode::Not, 0, T::I64, 3, {Const(T::I64, 0x00000000FFFFFFFFull)},
     0xFFFFFFFF00000000ull},
    {"byte_swap I32 constant", HIROpcode::ByteSwap, 0, T::I32, 0, {Const(T::I32, 0x11223344)},
     0x44332211},
    {"truncate I8 from I64", HIROpcode::Truncate, 0, T::I8, 2,
     {Reg(T::I64, 0x123456789ABCDEF0ull, 3)}, 0xF0},
    {"truncate I32 from I64", HIROpcode::Truncate, 0, T::I32, 4,
     {Reg(T::I64, 0x123456789ABCDEF0ull, 4)}, 0x9ABCDEF0},
};

// Adds nothing to its base; it gives these tests a suite name of their own, which the
// instantiation at the end refers to.
class ScalarIntegerTest : public HaswellSettingTest {};

TEST_P(ScalarIntegerTest, MatchesTable) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // The rows carry their own expected values, so this test does not depend on IntegerReference and
  // can expose a mistake in the model.
  testing::ExpectScalarCases(harness, kCases);
}

// Every two-operand integer opcode and width against a C++ reference, over
// value pairs and every placement of the destination and of a constant.
int Bits(T type) { return 8 * static_cast<int>(hir::HIRTypeSize(type)); }
// I64 needs its own branch because shifting a 64-bit one by 64 is undefined in C++. For I8 the
// other branch gives (1 << 8) - 1 = 0xFF.
uint64_t WidthMask(T type) { return Bits(type) == 64 ? ~0ull : (1ull << Bits(type)) - 1; }
// Moves the type's sign bit up to bit 63 and shifts back arithmetically, which copies it
// downwards. Bits above the width fall out on the way up, so v need not be masked. For I8 the
// shift is 56, and 0x80 becomes -128.
int64_t Signed(uint64_t v, T type) {
  const int shift = 64 - Bits(type);
  return static_cast<int64_t>(v << shift) >> shift;
}

// These opcodes take an I8 count as their second operand whatever the width of the value, so both
// the sweep and the model treat them apart.
bool IsShift(HIROpcode op) {
  return op == HIROpcode::Shl || op == HIROpcode::Shr || op == HIROpcode::Sha ||
         op == HIROpcode::RotateLeft;
}
// Relies on the enumerators from CompareEq to CompareUge being contiguous. An opcode inserted
// between them would count as a compare and be given an I8 destination in the sweep.
bool IsCompare(HIROpcode op) {
  return op >= HIROpcode::CompareEq && op <= HIROpcode::CompareUge;
}

// Computes the expected result of one opcode at one width. It masks the inputs itself, so callers
// may pass full 64-bit patterns, and returns the result zero-extended from the width. Compares
// return 0 or 1. Both switches end in a default that stands for a real opcode, so a new opcode
// needs its own case or it is silently computed as a rotate or an unsigned >=.
uint64_t IntegerReference(HIROpcode op, uint16_t flags, T type, uint64_t a, uint64_t b) {
  const uint64_t m = WidthMask(type);
  const int bits = Bits(type);
  a &= m;
  const bool is_unsigned = flags & kUnsigned;
  const int64_t sa = Signed(a, type);
  if (IsShift(op)) {
    // Follows the host's count mask, which is 5 bits even for I8 and I16. A count can therefore
    // exceed a narrow width: 63 becomes 31 for an I8, and the cases below must handle n >= bits.
    const int n = int(b & (bits == 64 ? 63 : 31));
    switch (op) {
      case HIROpcode::Shl: return n >= bits ? 0 : (a << n) & m;
      case HIROpcode::Shr: return n >= bits ? 0 : a >> n;
      // Past the width only copies of the sign remain, which a shift by bits - 1 already yields:
      // I16 0x8000 by 20 uses 15 and gives 0xFFFF.
      case HIROpcode::Sha: return uint64_t(sa >> (n >= bits ? bits - 1 : n)) & m;
      default: {
        // A rotate wraps at the operand's width, so 17 on an I8 is a rotate by 1 and turns 0x0F
        // into 0x1E.
        const int r = n % bits;
        // With r = 0 the right shift would be by the full width, which is undefined for I64, so
        // the value is returned unchanged.
        return r == 0 ? a : ((a << r) | (a >> (bits - r))) & m;
      }
    }
  }
  // Left until after the shift branch, because a count is not a value of this type.
  b &= m;
  const int64_t sb = Signed(b, type);
  switch (op) {
    case HIROpcode::And: return a & b;
    case HIROpcode::Or: return a | b;
    case HIROpcode::Xor: return a ^ b;
    case HIROpcode::Mul: return (a * b) & m;
    case HIROpcode::MulHi:
      // The product is formed in 128 bits so that even I64 keeps its upper half. For I8, 0xFF *
      // 0xFF = 0xFE01 gives 0xFE unsigned, while the signed form sees -1 * -1 = 1 and gives 0.
      if (is_unsigned) return uint64_t((unsigned __int128)a * b >> bits) & m;
      return uint64_t((__int128)sa * sb >> bits) & m;
    case HIROpcode::Div:
      // Tested after b is cut to the width, so 0x100000000 is a zero divisor for I8, I16 and I32
      // but not for I64.
      if ((b & m) == 0) return 0;
      if (is_unsigned) return (a / b) & m;
      // Handled by negation because the most negative I64 divided by -1 overflows in C++. For I8,
      // 0xF5 (-11) gives 0x0B, while 0x80 negates to itself and yields the 0 the backend is
      // expected to produce.
      if (sb == -1) {
        // Only 0 and the most negative value are their own negation.
        const uint64_t negated = (0 - a) & m;
        return negated == (a & m) ? 0 : negated;
      }
      return uint64_t(sa / sb) & m;
    case HIROpcode::Min: return uint64_t(sa < sb ? sa : sb) & m;
    case HIROpcode::CompareEq: return a == b;
    case HIROpcode::CompareNe: return a != b;
    case HIROpcode::CompareSlt: return sa < sb;
    case HIROpcode::CompareSle: return sa <= sb;
    case HIROpcode::CompareSgt: return sa > sb;
    case HIROpcode::CompareSge: return sa >= sb;
    case HIROpcode::CompareUlt: return a < b;
    case HIROpcode::CompareUle: return a <= b;
    case HIROpcode::CompareUgt: return a > b;
    // CompareUge.
    default: return a >= b;
  }
}

// Runs 23 opcode and flag pairs at 4 widths with 7 value pairs and 5 placements, 3220 instructions
// for each harness setting.
TEST_P(ScalarIntegerTest, EveryOpcodeAndWidthMatchesReference) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  struct Op {
    HIROpcode op;
    uint16_t flags;
  };
  // MulHi and Div are listed twice because the flag changes their result. A new entry also needs a
  // case in IntegerReference.
  const Op ops[] = {
      {HIROpcode::And, 0},        {HIROpcode::Or, 0},          {HIROpcode::Xor, 0},
      {HIROpcode::Mul, 0},        {HIROpcode::MulHi, 0},       {HIROpcode::MulHi, kUnsigned},
      {HIROpcode::Div, 0},        {HIROpcode::Div, kUnsigned}, {HIROpcode::Min, 0},
      {HIROpcode::Shl, 0},        {HIROpcode::Shr, 0},         {HIROpcode::Sha, 0},
      {HIROpcode::RotateLeft, 0}, {HIROpcode::CompareEq, 0},   {HIROpcode::CompareNe, 0},
      {HIROpcode::CompareSlt, 0}, {HIROpcode::CompareSle, 0},  {HIROpcode::CompareSgt, 0},
      {HIROpcode::CompareSge, 0}, {HIROpcode::CompareUlt, 0},  {HIROpcode::CompareUle, 0},
      {HIROpcode::CompareUgt, 0}, {HIROpcode::CompareUge, 0},
  };
  struct Pair {
    uint64_t a, b;
  };
  // Each pair is cut to every width in turn, so one row tests different numbers: the fifth is 0x0F
  // with 0x11 as I8, but 0xFFFF0F0F with 0x11 as I32.
  const Pair values[] = {
      {0x8000000000000080ull, 0x7FFFFFFFFFFFFF7Full},  // most negative against most positive
      {0xFFFFFFFFFFFFFFFFull, 3},                      // -1
      {0x123456789ABCDEF5ull, 0xFFFFFFFFFFFFFFFFull},  // a divisor of -1
      {7, 7},
      {0x00000000FFFF0F0Full, 0x0000000100000011ull},
      {0x8000000000000080ull, ~0ull},                  // the most negative byte by -1
      {0x0000000080008080ull, 0x0000000100000000ull},  // a zero divisor below 64 bits
  };
  const T types[] = {T::I8, T::I16, T::I32, T::I64};
  // Register numbers of dest, src1, src2; -1: that source is a constant.
  struct Placement {
    int dest, a, b;
  };
  // In order: all registers distinct, destination shared with src1, destination shared with src2,
  // constant src2, and constant src1 with the destination shared with src2. The shared src2 rows
  // catch a sequence that writes its destination before it has read the second operand.
  const Placement placements[] = {{0, 1, 2}, {1, 1, 2}, {2, 1, 2}, {3, 4, -1}, {4, -1, 4}};
  for (const Op& o : ops) {
    for (T type : types) {
      const T count_type = IsShift(o.op) ? T::I8 : type;
      const T dest_type = IsCompare(o.op) ? T::I8 : type;
      for (const Pair& v : values) {
        // Counts are limited to 0 to 63. That still passes the 5-bit limit of the narrower types,
        // so 63 must act as 31 on an I32 and as 63 on an I64.
        const uint64_t b = IsShift(o.op) ? (v.b & 0x3F) : v.b;
        for (const Placement& p : placements) {
          const TestOperand a_op = p.a < 0 ? Const(type, v.a & WidthMask(type))
                                           : Reg(type, v.a & WidthMask(type), p.a);
          const TestOperand b_op = p.b < 0 ? Const(count_type, b & WidthMask(count_type))
                                           : Reg(count_type, b & WidthMask(count_type), p.b);
          // The trace shows a before it is cut to the width, and b after the count mask. The hex
          // setting stays on for the placement, so a constant's -1 prints as ffffffff.
          SCOPED_TRACE(::testing::Message()
                       << hir::OpcodeDescriptor(o.op)->name << " flags " << o.flags << " width "
                       << Bits(type) << " a " << std::hex << v.a << " b " << b << " placement "
                       << p.dest << "," << p.a << "," << p.b);
          auto result = harness.RunInstruction(o.op, o.flags, dest_type, p.dest, {a_op, b_op});
          // Ends the whole test, since an empty result cannot be dereferenced below. A wrong value
          // only records a failure, and the sweep goes on.
          ASSERT_TRUE(result.has_value());
          // Taken from the destination type, so a compare of two I64 values is checked on one
          // byte.
          const int bytes = static_cast<int>(hir::HIRTypeSize(dest_type));
          EXPECT_EQ(testing::Low(*result, bytes), IntegerReference(o.op, o.flags, type, v.a, b));
        }
      }
    }
  }
}

// Bool() supplies false and true, so a TEST_P added to this suite also runs under both settings.
INSTANTIATE_TEST_SUITE_P(Flags, ScalarIntegerTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
