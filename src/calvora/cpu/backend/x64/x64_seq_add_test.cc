/*
 * Runs a table of integer add, subtract, negate and add-with-carry instructions through the
 * instruction harness and compares each result with plain 64-bit arithmetic cut to the operand
 * width. Each case fixes the opcode, the type, the destination register and the sources, so that
 * the table can reach the separate ways the emitter has for shared registers, immediates and wide
 * constants. The expected value is computed from the same operand records that the harness is
 * given, so a new case needs no hand-written result. The whole table runs once for each value of
 * the test's bool parameter.
 */
#include <gtest/gtest.h>

#include "calvora/cpu/backend/x64/x64_test_harness.h"

namespace cvr::cpu::backend::x64 {
namespace {

using namespace testing;  // the harness
using T = hir::HIRTypeCode;

int Width(T type) { return static_cast<int>(hir::HIRTypeSize(type)); }

// Eight bytes are handled apart because shifting a 64-bit one by 64 is undefined. For I16 the
// result is 0xFFFF.
uint64_t Mask(T type) {
  int bytes = Width(type);
  return bytes == 8 ? ~uint64_t{0} : (uint64_t{1} << (bytes * 8)) - 1;
}

// Computes in 64 bits and masks at the end, which is enough because the low bits of a sum or
// difference depend only on the low bits of its terms: for I8, 0x7F + 0x81 is 0x100, masked to 0.
// Neg has a single source, so b stays 0; AddCarry reads a third source, which its cases must
// supply.
uint64_t Reference(HIROpcode op, T type, const std::vector<TestOperand>& s) {
  uint64_t a = s[0].bits.u64[0];
  uint64_t b = s.size() > 1 ? s[1].bits.u64[0] : 0;
  switch (op) {
    case HIROpcode::Add:
      return (a + b) & Mask(type);
    case HIROpcode::Sub:
      return (a - b) & Mask(type);
    case HIROpcode::Neg:
      return (0 - a) & Mask(type);
    case HIROpcode::AddCarry:
      // A constant carry counts when non-zero, a register carry by its bit 0.
      return (a + b + (s[2].constant ? s[2].bits.u8[0] != 0 : s[2].bits.u8[0] & 1)) & Mask(type);
    // Reached by no case in the table. A case with another opcode needs its own branch here, or it
    // would be compared with 0.
    default:
      return 0;
  }
}

// dest_reg uses the same numbering as the last argument of Reg, so an equal number makes the
// destination share that source's register. The sources stand in operand order, with the carry
// last.
struct ArithCase {
  const char* what;
  HIROpcode op;
  T type;
  int dest_reg;
  std::vector<TestOperand> sources;
};

// One more than the largest signed 32-bit value. Sign-extended from 32 bits it would turn into
// -2^31, so 5 + 2^31 comes out right only if the constant is not given as an immediate.
constexpr uint64_t k2p31 = 0x80000000ull;
// The lowest value that a sign-extended 32-bit immediate can hold. It can be added as one, but its
// negation cannot be, which the sub case with this constant exercises: 1 - (-2^31) is 0x80000001.
constexpr uint64_t kMinus2p31 = 0xFFFFFFFF80000000ull;
// Its low 32 bits are zero, so cutting it to an immediate would lose it entirely: 7 + 2^32 would
// stay 7 instead of 0x100000007.
constexpr uint64_t k2p32 = 0x100000000ull;

// Two sources that name the same register must have the same bits, since the register holds one
// value. In the carry cases the numbers make a lost carry visible: 0xFFFFFFFF + 0 + 1 reaches bit
// 32, and 0xFFFE + 1 + 1 wraps to 0 in 16 bits. Where the carry register is also the destination,
// 0x7F + 0x7F + 1 gives 0xFF only if the carry is read before the destination is written.
const ArithCase kCases[] = {
    // add: every placement of the destination and of constants.
    {"add all in one register", HIROpcode::Add, T::I32, 0,
     {Reg(T::I32, 0x40000001, 0), Reg(T::I32, 0x40000001, 0)}},
    {"add dest is src2", HIROpcode::Add, T::I32, 1,
     {Reg(T::I32, 0xFFFFFFF0, 0), Reg(T::I32, 0x25, 1)}},
    {"add three registers", HIROpcode::Add, T::I64, 2,
     {Reg(T::I64, 0x123456789ull, 0), Reg(T::I64, 0xF00000000ull, 1)}},
    {"add I8 wraps", HIROpcode::Add, T::I8, 0, {Reg(T::I8, 0x7F, 0), Reg(T::I8, 0x81, 1)}},
    {"add I16 wraps", HIROpcode::Add, T::I16, 1, {Reg(T::I16, 0xFFFF, 1), Const(T::I16, 0x8002)}},
    {"add I64 2^31 does not fit an immediate", HIROpcode::Add, T::I64, 0,
     {Reg(T::I64, 5, 0), Const(T::I64, k2p31)}},
    {"add I64 -2^31 fits", HIROpcode::Add, T::I64, 0,
     {Reg(T::I64, 5, 0), Const(T::I64, kMinus2p31)}},
    {"add I64 2^32 into another register", HIROpcode::Add, T::I64, 1,
     {Reg(T::I64, 7, 0), Const(T::I64, k2p32)}},
    {"add constant first, dest is src2, too wide", HIROpcode::Add, T::I64, 3,
     {Const(T::I64, 0x1234567890ull), Reg(T::I64, 1, 3)}},
    {"add constant first, dest is src2", HIROpcode::Add, T::I32, 2,
     {Const(T::I32, 0xFFFFFFFF), Reg(T::I32, 7, 2)}},
    {"add constant first into another register", HIROpcode::Add, T::I16, 0,
     {Const(T::I16, 0x1234), Reg(T::I16, 0x0F0F, 4)}},
    {"add two constants, only the second fits", HIROpcode::Add, T::I64, 3,
     {Const(T::I64, 0xFF00000000ull), Const(T::I64, 0xFFFFFFFFFFFFFFFEull)}},
    {"add two wide constants", HIROpcode::Add, T::I64, 4,
     {Const(T::I64, 0x1234567890ull), Const(T::I64, 0xFF00000000ull)}},
    {"add two constants, first fits", HIROpcode::Add, T::I64, 4,
     {Const(T::I64, 3), Const(T::I64, 0xFF00000000ull)}},
    {"add two I8 constants", HIROpcode::Add, T::I8, 2, {Const(T::I8, 0xF0), Const(T::I8, 0x20)}},
    {"add I32 constant into another register wraps", HIROpcode::Add, T::I32, 3,
     {Reg(T::I32, 0xFFFFFFFF, 1), Const(T::I32, 2)}},
    {"add I32 two registers into a third", HIROpcode::Add, T::I32, 4,
     {Reg(T::I32, 0x80000000, 2), Reg(T::I32, 0x80000001, 3)}},
    // sub keeps its order whatever register the destination shares.
    {"sub dest is src2", HIROpcode::Sub, T::I32, 1, {Reg(T::I32, 10, 0), Reg(T::I32, 3, 1)}},
    {"sub dest is src1", HIROpcode::Sub, T::I32, 0, {Reg(T::I32, 10, 0), Reg(T::I32, 3, 1)}},
    {"sub three registers", HIROpcode::Sub, T::I16, 2, {Reg(T::I16, 1, 0), Reg(T::I16, 3, 1)}},
    {"sub same register", HIROpcode::Sub, T::I64, 2,
     {Reg(T::I64, 0x55, 4), Reg(T::I64, 0x55, 4)}},
    {"sub constant first, dest is src2", HIROpcode::Sub, T::I32, 1,
     {Const(T::I32, 100), Reg(T::I32, 1, 1)}},
    {"sub wide constant first", HIROpcode::Sub, T::I64, 1,
     {Const(T::I64, 0x500000000ull), Reg(T::I64, 1, 0)}},
    {"sub wide constant second, dest is src1", HIROpcode::Sub, T::I64, 0,
     {Reg(T::I64, 1, 0), Const(T::I64, k2p31)}},
    {"sub wide constant second, other dest", HIROpcode::Sub, T::I64, 2,
     {Reg(T::I64, 1, 0), Const(T::I64, 0x700000000ull)}},
    {"sub two constants", HIROpcode::Sub, T::I8, 0, {Const(T::I8, 0x10), Const(T::I8, 0x20)}},
    {"sub I32 constant into another register", HIROpcode::Sub, T::I32, 3,
     {Reg(T::I32, 1, 0), Const(T::I32, 2)}},
    {"sub I64 constant into another register", HIROpcode::Sub, T::I64, 2,
     {Reg(T::I64, 0x100000000ull, 4), Const(T::I64, 1)}},
    {"sub most negative 32-bit constant into another register", HIROpcode::Sub, T::I64, 1,
     {Reg(T::I64, 1, 0), Const(T::I64, kMinus2p31)}},
    {"sub I8 borrows", HIROpcode::Sub, T::I8, 3, {Reg(T::I8, 0, 3), Const(T::I8, 1)}},
    // neg: in place, from another register, or of a constant.
    {"neg in place", HIROpcode::Neg, T::I32, 0, {Reg(T::I32, 5, 0)}},
    {"neg into another register", HIROpcode::Neg, T::I64, 1, {Reg(T::I64, 0x100000000ull, 0)}},
    {"neg of -128 stays", HIROpcode::Neg, T::I8, 2, {Const(T::I8, 0x80)}},
    {"neg I16", HIROpcode::Neg, T::I16, 4, {Reg(T::I16, 1, 3)}},
    // add_carry: only bit 0 of a register carry counts; any non-zero
    // constant carries; carries in REX registers go through al.
    {"carry constant 2 counts", HIROpcode::AddCarry, T::I32, 2,
     {Reg(T::I32, 1, 0), Reg(T::I32, 2, 1), Const(T::I8, 2)}},
    {"carry constant 0", HIROpcode::AddCarry, T::I32, 2,
     {Reg(T::I32, 1, 0), Reg(T::I32, 2, 1), Const(T::I8, 0)}},
    {"carry register 2 does not", HIROpcode::AddCarry, T::I32, 2,
     {Reg(T::I32, 1, 0), Reg(T::I32, 2, 1), Reg(T::I8, 2, 3)}},
    {"carry in bl", HIROpcode::AddCarry, T::I64, 2,
     {Reg(T::I64, 0xFFFFFFFFull, 1), Reg(T::I64, 0, 3), Reg(T::I8, 0xFF, 0)}},
    {"carry in r12b", HIROpcode::AddCarry, T::I16, 0,
     {Reg(T::I16, 0xFFFE, 0), Reg(T::I16, 1, 2), Reg(T::I8, 1, 1)}},
    {"carry register is the destination", HIROpcode::AddCarry, T::I8, 4,
     {Reg(T::I8, 0x7F, 0), Reg(T::I8, 0x7F, 1), Reg(T::I8, 1, 4)}},
    {"carry survives the wide-constant move", HIROpcode::AddCarry, T::I64, 0,
     {Reg(T::I64, 1, 0), Const(T::I64, 0x300000000ull), Reg(T::I8, 1, 4)}},
    {"carry with two wide constants", HIROpcode::AddCarry, T::I64, 1,
     {Const(T::I64, 0x300000000ull), Const(T::I64, 0x500000000ull), Reg(T::I8, 3, 2)}},
    {"carry I8 all constants", HIROpcode::AddCarry, T::I8, 1,
     {Const(T::I8, 0xFF), Const(T::I8, 0), Const(T::I8, 1)}},
};

// The bool parameter is handed to the harness when it is constructed, so a failure may belong to
// one setting only.
class IntegerAddTest : public HaswellSettingTest {};

// One harness serves the whole table. A missing result stops the test at that case, because the
// checks after it dereference the result; a wrong value is only reported, and the remaining cases
// still run.
TEST_P(IntegerAddTest, MatchesReference) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  for (const ArithCase& c : kCases) {
    // Adds the case's description to failure messages, which would otherwise not tell which row of
    // the table failed.
    SCOPED_TRACE(c.what);
    auto result = harness.RunInstruction(c.op, 0, c.type, c.dest_reg, c.sources);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(testing::Low(*result, Width(c.type)), Reference(c.op, c.type, c.sources));
    // Reference says nothing about what lies beyond the operand width, so that part of the result
    // has a check of its own.
    EXPECT_TRUE(testing::RestUntouched(*result, Width(c.type)));
  }
}

// Bool() yields false and true, so every case is run under both.
INSTANTIATE_TEST_SUITE_P(Flags, IntegerAddTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
