#include <gtest/gtest.h>

#include "calvora/cpu/backend/x64/x64_test_harness.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;
using namespace testing;  // the harness
using T = hir::HIRTypeCode;

constexpr uint16_t kUnsigned = hir::kHIRArithmeticUnsigned;

struct IntCase {
  const char* what;
  HIROpcode op;
  uint16_t flags;
  T type;  // of the destination
  int dest_reg;
  std::vector<TestOperand> sources;
  uint64_t expected;
};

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
    {"div most negative by -1", HIROpcode::Div, 0, T::I32, 1,
     {Reg(T::I32, 0x80000000, 0), Reg(T::I32, 0xFFFFFFFF, 1)}, 0x80000000},
    {"div most negative by constant -1", HIROpcode::Div, 0, T::I64, 1,
     {Reg(T::I64, 0x8000000000000000ull, 0), Const(T::I64, ~0ull)}, 0x8000000000000000ull},
    {"div unsigned by -1", HIROpcode::Div, kUnsigned, T::I16, 2,
     {Reg(T::I16, 0xFFFF, 0), Reg(T::I16, 0xFFFF, 1)}, 1},
    // Logic.
    {"and I64 wide constant", HIROpcode::And, 0, T::I64, 0,
     {Reg(T::I64, 0x123456789ull, 0), Const(T::I64, 0xFFFFFFFFull)}, 0x23456789},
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
    {"truncate I8 from I64", HIROpcode::Truncate, 0, T::I8, 2,
     {Reg(T::I64, 0x123456789ABCDEF0ull, 3)}, 0xF0},
    {"truncate I32 from I64", HIROpcode::Truncate, 0, T::I32, 4,
     {Reg(T::I64, 0x123456789ABCDEF0ull, 4)}, 0x9ABCDEF0},
};

class ScalarIntegerTest : public HaswellSettingTest {};

TEST_P(ScalarIntegerTest, MatchesTable) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  for (const IntCase& c : kCases) {
    SCOPED_TRACE(c.what);
    auto result = harness.RunInstruction(c.op, c.flags, c.type, c.dest_reg, c.sources);
    ASSERT_TRUE(result.has_value());
    const int bytes = static_cast<int>(hir::HIRTypeSize(c.type));
    EXPECT_EQ(testing::Low(*result, bytes), c.expected);
    EXPECT_TRUE(testing::RestUntouched(*result, bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, ScalarIntegerTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
