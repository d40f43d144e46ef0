/*
 * Checks scalar F32 and F64 code bit for bit, so that NaN payloads, signs of zero and the last
 * rounded bit all count. A table pins single instructions to known bits, and a sweep compares
 * arithmetic and compares with the host's C++ over several placements of operands and destination.
 * The remaining tests build functions of several instructions, or ask for a rounding mode that
 * must be refused. Operands travel as bit patterns in registers or constants, and each test needs
 * its harness ready before it compiles or runs anything.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "calvora/cpu/backend/x64/x64_test_harness.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;
using namespace testing;  // the harness
using T = hir::HIRTypeCode;

// Bit patterns (F64 unless named F32).
constexpr uint64_t kOne = 0x3FF0000000000000;
constexpr uint64_t kTwo = 0x4000000000000000;
// 1.5 + 2.25 = 3.75 is exact in binary, so the cases built on these three values test operand
// order and placement with no rounding involved.
constexpr uint64_t kOnePointFive = 0x3FF8000000000000;
constexpr uint64_t kTwoPointTwoFive = 0x4002000000000000;
constexpr uint64_t kThreePointSevenFive = 0x400E000000000000;
// 2.5 and 3.5 are both ties. Rounding to even gives 2 and 4, while rounding ties away from zero
// would give 3 and 4, so the pair tells the two rules apart.
constexpr uint64_t kTwoPointFive = 0x4004000000000000;
constexpr uint64_t kThreePointFive = 0x400C000000000000;
// Toward zero this gives -2 (0xFFFFFFFE); rounding down or to nearest would give -3.
constexpr uint64_t kMinusTwoPointSeven = 0xC00599999999999A;
// Down gives -3 (0xFFFFFFFD), while nearest, taking the even neighbour, would give -2.
constexpr uint64_t kMinusTwoPointFive = 0xC004000000000000;
constexpr uint64_t kTwoPointOne = 0x4000CCCCCCCCCCCD;
constexpr uint64_t kMinusOne = 0xBFF0000000000000;
// Beyond the range of I32, I64 and F32. The store conversion still selects bits from it: the top
// two, then the 30 that follow the next three, which gives 0x71BF21E4.
constexpr uint64_t kBig = 0x7E37E43C8800759C;       // 1e300
constexpr uint64_t kMinusBig = 0xFE37E43C8800759C;  // -1e300
constexpr uint64_t kInf = 0x7FF0000000000000;
constexpr uint64_t kZero = 0;
// Equal to +0 in a compare but different in its bits, so only a bitwise check sees a lost sign.
constexpr uint64_t kMinusZero = 0x8000000000000000;
constexpr uint64_t kGuestNaN = 0x7FF8000000000000;  // the architecture's default NaN
// Only the lowest fraction bit makes this a NaN and not -infinity. Quieting sets the top fraction
// bit and keeps the rest, giving 0xFFF8000000000001; the store conversion drops the low bits and
// so leaves 0xFF800000, the bits of -infinity.
constexpr uint64_t kNegativeSignallingNaN = 0xFFF0000000000001;
// Exactly the least I64, so 0x8000000000000000 is the true result here, although the host's
// conversion gives the same bits for input out of range. A saturation fix-up must leave it alone.
constexpr uint64_t kMinus2p63 = 0xC3E0000000000000;
// Times the next constant this is exactly 1 - 2^-60. Doubles just below 1 are 2^-53 apart, so a
// separately rounded product loses the 2^-60, and only a single rounding at the end leaves -2^-60
// after 1 is taken away.
constexpr uint64_t kOnePlus2m30 = 0x3FF0000000400000;
constexpr uint64_t kOneMinus2m30 = 0x3FEFFFFFFF800000;
constexpr uint64_t kMinus2m60 = 0xBC30000000000000;
// F32 patterns sit in the low 32 bits with zeros above, so one 64-bit expected field serves
// results of both widths.
constexpr uint64_t kF32One = 0x3F800000;
constexpr uint64_t kF32MinusOne = 0xBF800000;
constexpr uint64_t kF32MinusOnePointFive = 0xBFC00000;
constexpr uint64_t kF32OnePlus2m12 = 0x3F800800;
constexpr uint64_t kF32OneMinus2m12 = 0x3F7FF000;
constexpr uint64_t kF32Minus2m24 = 0xB3800000;
constexpr uint64_t kF32GuestNaN = 0x7FC00000;

// Flags of Convert and Round. The meaning of 0 depends on the types: F64 to I32 truncates, F64 to
// F32 is the store conversion, and the F32 to I32 rows pass 0 yet expect nearest (3.5 gives 4).
constexpr uint16_t kToZero = 0, kNearest = 1, kDown = 2, kUp = 3;

using FloatCase = testing::ScalarCase;

// D and S take bit patterns and not floating values, so a signalling NaN reaches the register
// unchanged instead of passing through C++ arithmetic or conversions.
TestOperand D(uint64_t bits, int reg) { return Reg(T::F64, bits, reg); }
TestOperand S(uint64_t bits, int reg) { return Reg(T::F32, bits, reg); }

// Each row gives name, opcode, flags, result type, destination register, sources and expected
// bits. A destination number equal to a source's register of the same kind makes the operation run
// in place. Worked rows: 0x3FF0000030000000 is 1 plus 1.5 units of the last F32 place, so nearest
// ties to the even 0x3F800002 and the store conversion cuts to 0x3F800001. 0x3730000000000001 is
// just over 2^-140, or 2^9 * 2^-149, so it is stored as the denormal 0x200.
const FloatCase kCases[] = {
    {"add F64", HIROpcode::Add, 0, T::F64, 2, {D(kOnePointFive, 0), D(kTwoPointTwoFive, 1)},
     kThreePointSevenFive},
    {"add F64 constant first", HIROpcode::Add, 0, T::F64, 0,
     {Const(T::F64, kOnePointFive), D(kTwoPointTwoFive, 0)}, kThreePointSevenFive},
    {"sub F64 constant second", HIROpcode::Sub, 0, T::F64, 1,
     {D(kThreePointSevenFive, 1), Const(T::F64, kOnePointFive)}, kTwoPointTwoFive},
    // NaNs made from ordinary operands are the guest's default NaN.
    {"inf - inf", HIROpcode::Sub, 0, T::F64, 0, {D(kInf, 0), D(kInf, 0)}, kGuestNaN},
    {"0 * inf", HIROpcode::Mul, 0, T::F64, 2, {D(kZero, 0), D(kInf, 1)}, kGuestNaN},
    {"0 / 0", HIROpcode::Div, 0, T::F64, 1, {D(kZero, 0), D(kZero, 1)}, kGuestNaN},
    {"0 / 0 F32", HIROpcode::Div, 0, T::F32, 1, {S(0, 0), S(0, 1)}, kF32GuestNaN},
    {"sqrt of -1", HIROpcode::Sqrt, 0, T::F64, 3, {D(kMinusOne, 0)}, kGuestNaN},
    {"a NaN operand propagates quieted", HIROpcode::Add, 0, T::F64, 2,
     {D(kNegativeSignallingNaN, 0), D(kOne, 1)}, 0xFFF8000000000001},
    {"neg of +0", HIROpcode::Neg, 0, T::F64, 1, {D(kZero, 0)}, kMinusZero},
    {"abs of -0 F32", HIROpcode::Abs, 0, T::F32, 0, {S(0x80000000, 0)}, 0},
    // One rounding: the unfused product would round to 1 and give 0.
    {"mul_add F64 fused", HIROpcode::MulAdd, 0, T::F64, 3,
     {D(kOnePlus2m30, 0), D(kOneMinus2m30, 1), D(kMinusOne, 2)}, kMinus2m60},
    {"mul_add F64 dest is the addend", HIROpcode::MulAdd, 0, T::F64, 2,
     {D(kOnePlus2m30, 0), D(kOneMinus2m30, 1), D(kMinusOne, 2)}, kMinus2m60},
    {"mul_add F64 dest is src1", HIROpcode::MulAdd, 0, T::F64, 0,
     {D(kOnePlus2m30, 0), D(kOneMinus2m30, 1), D(kMinusOne, 2)}, kMinus2m60},
    {"mul_sub F32 fused", HIROpcode::MulSub, 0, T::F32, 1,
     {S(kF32OnePlus2m12, 0), S(kF32OneMinus2m12, 1), S(kF32One, 2)}, kF32Minus2m24},
    // F64 to integer: by the rounding mode, saturating.
    {"to I32 nearest 2.5", HIROpcode::Convert, kNearest, T::I32, 0, {D(kTwoPointFive, 0)}, 2},
    {"to I32 nearest 3.5", HIROpcode::Convert, kNearest, T::I32, 1, {D(kThreePointFive, 0)}, 4},
    {"to I32 toward zero -2.7", HIROpcode::Convert, kToZero, T::I32, 2,
     {D(kMinusTwoPointSeven, 0)}, 0xFFFFFFFE},
    {"to I32 down -2.5", HIROpcode::Convert, kDown, T::I32, 3, {D(kMinusTwoPointFive, 0)},
     0xFFFFFFFD},
    {"to I32 up 2.1", HIROpcode::Convert, kUp, T::I32, 4, {D(kTwoPointOne, 0)}, 3},
    {"to I32 saturates high", HIROpcode::Convert, kNearest, T::I32, 0, {D(kBig, 0)}, 0x7FFFFFFF},
    {"to I32 saturates low", HIROpcode::Convert, kToZero, T::I32, 0, {D(kMinusBig, 0)},
     0x80000000},
    {"to I32 NaN", HIROpcode::Convert, kNearest, T::I32, 0, {D(kGuestNaN, 0)}, 0x80000000},
    {"to I64 saturates high", HIROpcode::Convert, kToZero, T::I64, 1, {D(kBig, 2)},
     0x7FFFFFFFFFFFFFFF},
    {"to I64 of -2^63", HIROpcode::Convert, kNearest, T::I64, 1, {D(kMinus2p63, 2)},
     0x8000000000000000},
    {"I64 to F64", HIROpcode::Convert, kNearest, T::F64, 1, {Reg(T::I64, 2, 0)}, kTwo},
    {"F32 to F64", HIROpcode::Convert, 0, T::F64, 2, {S(kF32MinusOnePointFive, 0)},
     0xBFF8000000000000},
    {"F64 to F32", HIROpcode::Convert, 0, T::F32, 2, {D(kMinusOne, 0)}, kF32MinusOne},
    // Toward zero is the guest's store conversion: bits selected, not rounded.
    {"F64 to F32 nearest rounds the tie to even", HIROpcode::Convert, kNearest, T::F32, 1,
     {D(0x3FF0000030000000, 0)}, 0x3F800002},
    {"store conversion truncates", HIROpcode::Convert, kToZero, T::F32, 1,
     {D(0x3FF0000030000000, 0)}, 0x3F800001},
    {"store conversion in place", HIROpcode::Convert, kToZero, T::F32, 0,
     {D(0x3FF0000030000000, 0)}, 0x3F800001},
    {"store conversion keeps a signalling NaN", HIROpcode::Convert, kToZero, T::F32, 3,
     {D(0x7FF0000020000000, 2)}, 0x7F800001},
    {"store conversion of a NaN with low fraction bits only", HIROpcode::Convert, kToZero,
     T::F32, 3, {D(kNegativeSignallingNaN, 3)}, 0xFF800000},
    {"store conversion selects the bits of 1e300", HIROpcode::Convert, kToZero, T::F32, 0,
     {D(kBig, 1)}, 0x71BF21E4},
    {"store conversion of 2^-200 underflows to zero", HIROpcode::Convert, kToZero, T::F32, 2,
     {D(0x3370000000000000, 1)}, 0},
    {"store conversion of a double denormal keeps its sign", HIROpcode::Convert, kToZero,
     T::F32, 1, {D(0x8000000000000001, 1)}, 0x80000000},
    {"store conversion shifts a denormal", HIROpcode::Convert, kToZero, T::F32, 2,
     {D(0x3730000000000001, 1)}, 0x200},
    {"store conversion shifts a negative denormal in place", HIROpcode::Convert, kToZero,
     T::F32, 4, {D(0xB730000000000001, 4)}, 0x80000200},
    {"store conversion of the least normal single", HIROpcode::Convert, kToZero, T::F32, 5,
     {D(0x3810000000000000, 1)}, 0x00800000},
    {"store conversion of a constant", HIROpcode::Convert, kToZero, T::F32, 5,
     {Const(T::F64, 0x3FF0000030000000)}, 0x3F800001},
    {"F32 signalling NaN to F64 keeps its bits", HIROpcode::Convert, 0, T::F64, 0,
     {S(0xFFA00001, 0)}, 0xFFF4000020000000},
    {"F32 quiet NaN to F64", HIROpcode::Convert, 0, T::F64, 1, {S(0x7FC00000, 0)}, kGuestNaN},
    {"F32 denormal to F64", HIROpcode::Convert, 0, T::F64, 2, {S(1, 3)}, 0x36A0000000000000},
    {"cast F64 to I64", HIROpcode::Cast, 0, T::I64, 3, {D(kMinusOne, 5)}, kMinusOne},
    {"cast I32 to F32", HIROpcode::Cast, 0, T::F32, 9, {Reg(T::I32, kF32One, 0)}, kF32One},
    {"round F64 nearest 2.5", HIROpcode::Round, kNearest, T::F64, 0, {D(kTwoPointFive, 0)}, kTwo},
    {"round F32 up -1.5", HIROpcode::Round, kUp, T::F32, 1, {S(kF32MinusOnePointFive, 0)},
     kF32MinusOne},
    // IEEE compares: ordered relations are false with a NaN.
    {"eq NaN NaN", HIROpcode::CompareEq, 0, T::I8, 0, {D(kGuestNaN, 0), D(kGuestNaN, 0)}, 0},
    {"ne NaN 1", HIROpcode::CompareNe, 0, T::I8, 1, {D(kGuestNaN, 0), D(kOne, 1)}, 1},
    {"slt NaN 1", HIROpcode::CompareSlt, 0, T::I8, 2, {D(kGuestNaN, 0), D(kOne, 1)}, 0},
    {"ult 1 NaN", HIROpcode::CompareUlt, 0, T::I8, 2, {D(kOne, 0), D(kGuestNaN, 1)}, 0},
    {"sge NaN and constant 0", HIROpcode::CompareSge, 0, T::I8, 3,
     {D(kGuestNaN, 0), Const(T::F64, kZero)}, 0},
    {"sge -0 and constant 0", HIROpcode::CompareSge, 0, T::I8, 3,
     {D(kMinusZero, 0), Const(T::F64, kZero)}, 1},
    {"sle equal", HIROpcode::CompareSle, 0, T::I8, 4, {D(kOne, 0), D(kOne, 1)}, 1},
    {"ugt 2 1", HIROpcode::CompareUgt, 0, T::I8, 0, {D(kTwo, 0), D(kOne, 1)}, 1},
    {"eq -0 +0 F32", HIROpcode::CompareEq, 0, T::I8, 0, {S(0x80000000, 0), S(0, 1)}, 1},
    {"select F64 true, dest is the false value", HIROpcode::Select, 0, T::F64, 2,
     {Reg(T::I8, 1, 0), D(kOne, 1), D(kTwo, 2)}, kOne},
    {"select F32 false", HIROpcode::Select, 0, T::F32, 1,
     {Reg(T::I8, 0, 0), S(kF32One, 1), S(kF32MinusOne, 2)}, kF32MinusOne},
    {"assign F32", HIROpcode::Assign, 0, T::F32, 4, {S(kF32MinusOnePointFive, 0)},
     kF32MinusOnePointFive},
    {"assign F64 in place", HIROpcode::Assign, 0, T::F64, 0, {D(kBig, 0)}, kBig},
    {"is_true F32 of -0", HIROpcode::IsTrue, 0, T::I8, 1, {S(0x80000000, 0)}, 1},
    {"is_false F64 of +0", HIROpcode::IsFalse, 0, T::I8, 2, {D(kZero, 3)}, 1},
    {"neg flips only a NaN's sign", HIROpcode::Neg, 0, T::F32, 1, {S(0x7FC00001, 1)}, 0xFFC00001},
    {"abs clears a NaN's sign", HIROpcode::Abs, 0, T::F64, 2, {D(0xFFF8000000000001, 0)},
     0x7FF8000000000001},
    {"rsqrt F64 of 1e300 is 0", HIROpcode::RSqrt, 0, T::F64, 1, {D(kBig, 0)}, kZero},
    {"F32 to I32 nearest 2.5", HIROpcode::Convert, 0, T::I32, 0, {S(0x40200000, 0)}, 2},
    {"F32 to I32 nearest 3.5", HIROpcode::Convert, 0, T::I32, 1, {S(0x40600000, 0)}, 4},
    {"I32 -1 to F32", HIROpcode::Convert, 0, T::F32, 3, {Reg(T::I32, 0xFFFFFFFF, 2)},
     kF32MinusOne},
    // An operand NaN of the host's default pattern propagates as it is,
    // also when the result overwrites it.
    {"add keeps a negative NaN operand", HIROpcode::Add, 0, T::F64, 2,
     {D(0xFFF8000000000000, 0), D(kOne, 1)}, 0xFFF8000000000000},
    {"sub keeps a negative NaN operand in place", HIROpcode::Sub, 0, T::F64, 0,
     {D(0xFFF8000000000000, 0), D(kOne, 1)}, 0xFFF8000000000000},
    {"mul F32 keeps a negative NaN second operand in place", HIROpcode::Mul, 0, T::F32, 1,
     {S(kF32One, 0), S(0xFFC00000, 1)}, 0xFFC00000},
    {"inf - inf in place is the default NaN", HIROpcode::Sub, 0, T::F64, 0,
     {D(kInf, 0), D(kInf, 0)}, kGuestNaN},
    {"sqrt keeps a negative NaN in place", HIROpcode::Sqrt, 0, T::F64, 3,
     {D(0xFFF8000000000000, 3)}, 0xFFF8000000000000},
    {"sqrt of -1 in place is the default NaN", HIROpcode::Sqrt, 0, T::F32, 3,
     {S(kF32MinusOne, 3)}, kF32GuestNaN},
    {"mul_add keeps a negative NaN addend in place", HIROpcode::MulAdd, 0, T::F64, 2,
     {D(kTwo, 0), D(kOne, 1), D(0xFFF8000000000000, 2)}, 0xFFF8000000000000},
    {"mul_add of 0 * inf in place is the default NaN", HIROpcode::MulAdd, 0, T::F64, 0,
     {D(kZero, 0), D(kInf, 1), D(kOne, 2)}, kGuestNaN},
    {"mul_sub F32 keeps a negative NaN product operand", HIROpcode::MulSub, 0, T::F32, 4,
     {S(0xFFC00000, 0), S(kF32One, 1), S(kF32One, 2)}, 0xFFC00000},
    // Fused forms take the first NaN of src1, src3 (the addend), src2,
    // quieted, whatever the host's own choice; mul_sub does not negate a NaN
    // addend.
    {"mul_sub keeps a NaN addend's sign", HIROpcode::MulSub, 0, T::F64, 3,
     {D(0x41F0000000000000, 0), D(0xC07CA00000000000, 1), D(0x7FF4000000000000, 2)},
     0x7FFC000000000000},
    {"mul_sub F32 keeps a negative NaN addend in place", HIROpcode::MulSub, 0, T::F32, 2,
     {S(kF32One, 0), S(kF32One, 1), S(0xFFA00000, 2)}, 0xFFE00000},
    {"mul_add takes src3's NaN before src2's", HIROpcode::MulAdd, 0, T::F64, 0,
     {D(kOne, 0), D(0x7FF0000000000002, 1), D(0xFFF0000000000003, 2)}, 0xFFF8000000000003},
    {"mul_add F64 addend NaN before the second factor's", HIROpcode::MulAdd, 0, T::F64, 3,
     {D(kOne, 0), D(0x7FF8000C00000000, 1), D(0x7FF8000B00000000, 2)}, 0x7FF8000B00000000},
    {"mul_sub F64 addend NaN first, dest is the factor", HIROpcode::MulSub, 0, T::F64, 1,
     {D(kOne, 0), D(0x7FF8000C00000000, 1), D(0x7FF8000B00000000, 2)}, 0x7FF8000B00000000},
    {"mul_add F32 addend NaN first, dest is the addend", HIROpcode::MulAdd, 0, T::F32, 2,
     {S(kF32One, 0), S(0x7FC0000C, 1), S(0xFF80000B, 2)}, 0xFFC0000B},
    {"mul_sub F32 addend NaN first", HIROpcode::MulSub, 0, T::F32, 4,
     {S(kF32One, 0), S(0xFFC0000C, 1), S(0x7FC0000B, 2)}, 0x7FC0000B},
    {"mul_add F32 src1's NaN before both", HIROpcode::MulAdd, 0, T::F32, 0,
     {S(0x7F80000A, 0), S(0x7FC0000C, 1), S(0x7FC0000B, 2)}, 0x7FC0000A},
    {"mul_add F64 src1's NaN before the second factor's", HIROpcode::MulAdd, 0, T::F64, 2,
     {D(0xFFF000000000000A, 0), D(0x7FF800000000000C, 1), D(kOne, 2)}, 0xFFF800000000000A},
    // Two NaN operands of the unfused forms: the first, quieted.
    {"add takes the first of two NaNs", HIROpcode::Add, 0, T::F64, 2,
     {D(0x7FF0000000000005, 0), D(0xFFF8000000000006, 1)}, 0x7FF8000000000005},
    {"div F32 takes the first of two NaNs in place", HIROpcode::Div, 0, T::F32, 1,
     {S(0xFFC00005, 0), S(0x7F800006, 1)}, 0xFFC00005},
    {"mul_sub takes src1's NaN first", HIROpcode::MulSub, 0, T::F64, 1,
     {D(kNegativeSignallingNaN, 0), D(0x7FF8000000000002, 1), D(0x7FF8000000000003, 2)},
     0xFFF8000000000001},
    {"mul_sub F32 of inf - inf is the default NaN", HIROpcode::MulSub, 0, T::F32, 1,
     {S(0x7F800000, 0), S(kF32One, 1), S(0x7F800000, 2)}, kF32GuestNaN},
    // exp2 and log2 through the host's math library; denormals kept, the
    // guest's default NaN for the log of a negative number.
    {"pow2 F32 of -inf", HIROpcode::Pow2, 0, T::F32, 1, {S(0xFF800000, 0)}, 0},
    {"pow2 F32 of 3 in place", HIROpcode::Pow2, 0, T::F32, 2, {S(0x40400000, 2)}, 0x41000000},
    {"pow2 F64 of -1", HIROpcode::Pow2, 0, T::F64, 3, {D(kMinusOne, 0)}, 0x3FE0000000000000},
    {"pow2 F64 of -1074 is the least denormal", HIROpcode::Pow2, 0, T::F64, 0,
     {D(0xC090C80000000000, 0)}, 1},
    {"pow2 F64 of a constant", HIROpcode::Pow2, 0, T::F64, 4, {Const(T::F64, kOne)}, kTwo},
    {"pow2 F64 quiets a NaN", HIROpcode::Pow2, 0, T::F64, 1, {D(kNegativeSignallingNaN, 5)},
     0xFFF8000000000001},
    {"log2 F32 of 0", HIROpcode::Log2, 0, T::F32, 1, {S(0, 0)}, 0xFF800000},
    {"log2 F32 of -1", HIROpcode::Log2, 0, T::F32, 0, {S(kF32MinusOne, 0)}, kF32GuestNaN},
    {"log2 F64 of 8", HIROpcode::Log2, 0, T::F64, 2, {D(0x4020000000000000, 1)},
     0x4008000000000000},
    {"log2 F64 of -1", HIROpcode::Log2, 0, T::F64, 3, {D(kMinusOne, 3)}, kGuestNaN},
    // The host's min and max answer the second operand for a NaN.
    {"max F32 NaN first", HIROpcode::Max, 0, T::F32, 0, {S(kF32GuestNaN, 0), S(kF32One, 1)},
     kF32One},
    {"min F64 NaN second", HIROpcode::Min, 0, T::F64, 0, {D(kOne, 0), D(kGuestNaN, 1)},
     kGuestNaN},
};

// Adds nothing to the fixture; the separate name groups these tests and lets them be instantiated
// below.
class ScalarFloatTest : public HaswellSettingTest {};

TEST_P(ScalarFloatTest, MatchesTable) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // The table holds expected bits and not computed ones, so it also covers what the C++ reference
  // below leaves out, such as NaN operands and the fused forms.
  testing::ExpectScalarCases(harness, kCases);
}

// Arithmetic and compares of both widths against the host's C++ results
// (with the guest's default NaN), over every placement of the destination
// and of a constant.
template <typename F>
uint64_t ToBits(F v) {
  // The branch must be chosen at compile time, because bit_cast accepts only types of equal size.
  // An F32 pattern is zero-extended, which matches the low bytes read back from a result.
  if constexpr (sizeof(F) == 4) return std::bit_cast<uint32_t>(v);
  else return std::bit_cast<uint64_t>(v);
}

// Answers what the generated code should leave in the low bytes of its result: the bit pattern for
// arithmetic, 0 or 1 for a compare.
template <typename F>
uint64_t FloatReference(HIROpcode op, F a, F b) {
  F r = 0;
  switch (op) {
    case HIROpcode::Add: r = a + b; break;
    case HIROpcode::Sub: r = a - b; break;
    case HIROpcode::Mul: r = a * b; break;
    case HIROpcode::Div: r = a / b; break;
    // Compares return at once, past the NaN replacement below; the bool becomes the 0 or 1
    // expected in an I8.
    case HIROpcode::CompareEq: return a == b;
    case HIROpcode::CompareNe: return a != b;
    // Floats have no unsigned order, so the signed and unsigned opcodes share one relation here
    // and in the cases that follow.
    case HIROpcode::CompareSlt:
    case HIROpcode::CompareUlt: return a < b;
    case HIROpcode::CompareSle:
    case HIROpcode::CompareUle: return a <= b;
    case HIROpcode::CompareSgt:
    case HIROpcode::CompareUgt: return a > b;
    // Stands for CompareSge and CompareUge. Any opcode without its own case would also be judged
    // as >=, so an operation added to the sweep needs a case here first.
    default: return a >= b;
  }
  // True only for a NaN. The host makes its own default NaN with the sign bit set, as for inf -
  // inf, so the guest's positive one is put in its place. This holds only while the operands are
  // numbers: a NaN operand would have to propagate with its payload.
  if (r != r) return sizeof(F) == 4 ? kF32GuestNaN : kGuestNaN;  // no NaN operands here
  return ToBits(r);
}

// Runs 14 opcodes on 7 value pairs in 5 placements, 490 functions for each width. F and `type`
// must name the same width, since the patterns come from F and the operands are declared with
// `type`.
template <typename F>
void SweepFloat(InstructionHarness& harness, T type) {
  const HIROpcode ops[] = {HIROpcode::Add,        HIROpcode::Sub,        HIROpcode::Mul,
                           HIROpcode::Div,        HIROpcode::CompareEq,  HIROpcode::CompareNe,
                           HIROpcode::CompareSlt, HIROpcode::CompareSle, HIROpcode::CompareSgt,
                           HIROpcode::CompareSge, HIROpcode::CompareUlt, HIROpcode::CompareUle,
                           HIROpcode::CompareUgt, HIROpcode::CompareUge};
  const F inf = std::numeric_limits<F>::infinity();
  const F big = std::numeric_limits<F>::max();
  const F tiny = std::numeric_limits<F>::denorm_min();
  // Chosen for the edges: inf with inf gives NaN for Sub and Div, 0 / 0 gives NaN, big * 2
  // overflows to infinity, tiny * 0.5 is a tie that rounds to zero, and -0 with +0 checks that
  // they compare equal and that their sum is +0.
  const F values[][2] = {{F(1.5), F(-2.25)}, {inf, inf}, {F(0), F(0)}, {big, F(2)},
                         {tiny, F(0.5)},     {F(-0.0), F(0)}, {F(3), F(3)}};
  // Register numbers of the destination and both sources; -1 for a source means a constant.
  struct Placement {
    int dest, a, b;
  };
  // In order: all apart, destination on the first source, destination on the second, constant
  // second, and constant first with the destination on the remaining source. The third and last
  // matter most for Sub and Div, where writing the destination too early would destroy the second
  // operand.
  const Placement placements[] = {{0, 1, 2}, {1, 1, 2}, {2, 1, 2}, {3, 4, -1}, {5, -1, 5}};
  for (HIROpcode op : ops) {
    // Relies on the compare opcodes lying together in the enum, from CompareEq to CompareUge.
    const bool compare = op >= HIROpcode::CompareEq && op <= HIROpcode::CompareUge;
    const T dest_type = compare ? T::I8 : type;
    for (const auto& v : values) {
      for (const Placement& p : placements) {
        // Compares write a general register: the float registers only hold sources.
        const int dest = compare ? p.dest % 5 : p.dest;
        // The same bits arrive either as a constant in the instruction or in a register, so the
        // expected result does not depend on the placement.
        const TestOperand a = p.a < 0 ? Const(type, ToBits(v[0])) : Reg(type, ToBits(v[0]), p.a);
        const TestOperand b = p.b < 0 ? Const(type, ToBits(v[1])) : Reg(type, ToBits(v[1]), p.b);
        SCOPED_TRACE(::testing::Message() << hir::OpcodeDescriptor(op)->name << " "
                                          << sizeof(F) * 8 << " " << v[0] << " " << v[1]
                                          << " placement " << p.dest << "," << p.a << "," << p.b);
        auto result = harness.RunInstruction(op, 0, dest_type, dest, {a, b});
        ASSERT_TRUE(result.has_value());
        // 1 byte for a compare, otherwise 4 or 8. Only the bytes of the result's type are checked.
        const int bytes = static_cast<int>(hir::HIRTypeSize(dest_type));
        EXPECT_EQ(testing::Low(*result, bytes), FloatReference(op, v[0], v[1]))
            << std::hex << testing::Low(*result, bytes);
      }
    }
  }
}

TEST_P(ScalarFloatTest, ArithmeticAndComparesMatchReference) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // The template argument and the type code have to agree: float with F32, double with F64.
  SweepFloat<float>(harness, T::F32);
  SweepFloat<double>(harness, T::F64);
}

// dest (of `type`, in register `reg`) = opcode(sources), appended.
hir::HIRValue* Append(hir::HIRBuilder& b, HIROpcode opcode, uint16_t flags, T type, int reg,
                      std::initializer_list<hir::HIRValue*> sources) {
  hir::HIRValue* dest = InstructionHarness::NewRegisterValue(b, type, reg);
  hir::HIRInstruction* instr = b.AppendInstruction(opcode, flags, dest);
  // Sources are numbered from 1, so the first in the list becomes src1.
  int n = 1;
  for (hir::HIRValue* source : sources) instr->SetSrc(n++, source);
  return dest;
}

// Each fix-up that lies out of line comes back to its own place: a function
// whose NaN, saturation and NaN-widening pieces all run, and one more that
// does not, keeps every result.
TEST_P(ScalarFloatTest, SeveralOutOfLinePiecesInOneFunction) {
  // Inputs are infinity, 1e300 and an F32 signalling NaN, one for each kind of fix-up.
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // Results are stored one vector apart, so each has a slot of its own.
  constexpr size_t kSlot = sizeof(vec128_s);
  auto result = harness.Run(
      {D(kInf, 0), D(kBig, 1), S(0x7F800001, 2)}, [](hir::HIRBuilder& b, const Values& v) {
        auto op = [&](HIROpcode opcode, uint16_t flags, T type, int reg,
                      std::initializer_list<hir::HIRValue*> sources) {
          return Append(b, opcode, flags, type, reg, sources);
        };
        // inf - inf needs the default NaN. The first extra result goes one slot past
        // kResultOffset, because the value the lambda returns is the harness's main result.
        b.StoreContext(InstructionHarness::kResultOffset + kSlot,
                       op(HIROpcode::Sub, 0, T::F64, 3, {v[0], v[0]}));
        // 1e300 saturates to 0x7FFFFFFF. Register 0 here is a general one, as the type is I32, so
        // the infinity in float register 0 survives for the last Add.
        b.StoreContext(InstructionHarness::kResultOffset + 2 * kSlot,
                       op(HIROpcode::Convert, kToZero, T::I32, 0, {v[1]}));
        // Widening keeps the NaN signalling: fraction bit 0 moves up 29 places, so 0x7F800001
        // becomes 0x7FF0000020000000.
        b.StoreContext(InstructionHarness::kResultOffset + 3 * kSlot,
                       op(HIROpcode::Convert, 0, T::F64, 4, {v[2]}));
        // inf + inf is plain infinity and needs no fix-up. It comes last, so a piece that returned
        // to the wrong place could skip it or spoil its operand.
        return op(HIROpcode::Add, 0, T::F64, 5, {v[0], v[0]});
      });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->u64[0], kInf);
  // v[4] is the slot written at kResultOffset + kSlot above; the index and the offsets must change
  // together.
  const vec128_s* slots = &harness.context().v[4];
  EXPECT_EQ(slots[0].u64[0], kGuestNaN);
  EXPECT_EQ(slots[1].u32[0], 0x7FFFFFFFu);
  EXPECT_EQ(slots[2].u64[0], 0x7FF0000020000000u);
}

// The passes do single-precision work done in double in single: the same
// bits from both forms for every pair of tricky singles (ties, overflow,
// denormals, NaNs of both kinds), and the store conversion of a widened
// single and a single operand rounded from its widening change nothing.
TEST_P(ScalarFloatTest, SinglePrecisionDoneInDoubleMatchesSingle) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // Traced ties: 1 + 2^-24 (0x3F800000 and 0x33800000) lies halfway and rounds to the even 1,
  // while 0x3F800001 plus the same amount rounds up to 0x3F800002. 0x7F7FFFFF plus itself
  // overflows, 0x00000001 and 0x807FFFFF are denormals, 0x7FC00001 is a quiet NaN and 0xFF800002 a
  // signalling one.
  const uint32_t values[] = {0,          0x80000000, 0x3F800000, 0x3F800001, 0xBFC00000,
                             0x3EAAAAAB, 0x4B800000, 0x33800000, 0x7F7FFFFF, 0x00800000,
                             0x00000001, 0x807FFFFF, 0x7F800000, 0xFF800000, 0x7FC00001,
                             0xFF800002};
  // These only fix the types and registers of the two inputs. Their zero bits are replaced in the
  // context before each run.
  const TestOperand a = S(0, 0), c = S(0, 1);
  auto widened = [](hir::HIRBuilder& b, hir::HIRValue* x, int reg) {
    return Append(b, HIROpcode::Convert, kNearest, T::F64, reg, {x});
  };
  // Two ways to build one computation. Both take the same two F32 inputs and must return an F32
  // with equal bits.
  struct Form {
    const char* what;
    InstructionHarness::Build in_double, in_single;
  };
  std::vector<Form> forms;
  // For these five operations, rounding to double and then to single equals rounding once to
  // single, because a double's 53 significant bits are at least 2 * 24 + 2.
  for (HIROpcode opcode : {HIROpcode::Add, HIROpcode::Sub, HIROpcode::Mul, HIROpcode::Div,
                           HIROpcode::Sqrt}) {
    const bool unary = opcode == HIROpcode::Sqrt;
    // The builders capture by value because they run later, in Compile, when this iteration's
    // opcode and unary are gone.
    forms.push_back(
        {hir::OpcodeDescriptor(opcode)->name,
         [=](hir::HIRBuilder& b, const Values& v) {
           hir::HIRValue* x = widened(b, v[0], 2);
           // The widenings are arguments, so they are appended before the operation that uses
           // them. Registers 2 to 5 keep the intermediate values apart from each other and from
           // the inputs in 0 and 1.
           hir::HIRValue* wide = unary ? Append(b, opcode, 0, T::F64, 4, {x})
                                       : Append(b, opcode, 0, T::F64, 4, {x, widened(b, v[1], 3)});
           return Append(b, HIROpcode::Convert, kNearest, T::F32, 5, {wide});
         },
         [=](hir::HIRBuilder& b, const Values& v) {
           return unary ? Append(b, opcode, 0, T::F32, 2, {v[0]})
                        : Append(b, opcode, 0, T::F32, 2, {v[0], v[1]});
         }});
  }
  // Widening and storing back must be the identity, even for a signalling NaN: 0xFF800002 widens
  // to 0xFFF0000040000000, and the selected bits give 0xFF800002 again. The single form therefore
  // just returns its input.
  forms.push_back({"store conversion",
                   [=](hir::HIRBuilder& b, const Values& v) {
                     return Append(b, HIROpcode::Convert, kToZero, T::F32, 3,
                                   {widened(b, v[0], 2)});
                   },
                   [](hir::HIRBuilder&, const Values& v) { return v[0]; }});
  // Only an operand takes the way through double here; the MulAdd itself stays F32 in both forms.
  // The rounded value serves as first factor and as addend.
  forms.push_back({"rounded operand of mul_add",
                   [=](hir::HIRBuilder& b, const Values& v) {
                     hir::HIRValue* x = Append(b, HIROpcode::Convert, kNearest, T::F32, 3,
                                               {widened(b, v[0], 2)});
                     return Append(b, HIROpcode::MulAdd, 0, T::F32, 4, {x, v[1], x});
                   },
                   [](hir::HIRBuilder& b, const Values& v) {
                     return Append(b, HIROpcode::MulAdd, 0, T::F32, 2, {v[0], v[1], v[0]});
                   }});
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    // Each form is compiled once and then run for all 256 pairs, which is why the inputs come from
    // the context and not from constants.
    X64Function* in_double = harness.Compile({a, c}, form.in_double);
    X64Function* in_single = harness.Compile({a, c}, form.in_single);
    ASSERT_TRUE(in_double && in_single);
    for (uint32_t x : values) {
      for (uint32_t y : values) {
        // Written once for the two runs below, so neither function may change these slots. For
        // Sqrt and the store conversion the second input has no effect.
        harness.context().v[0] = Bits(x);
        harness.context().v[1] = Bits(y);
        const uint32_t expected = harness.Execute(in_single).u32[0];
        EXPECT_EQ(harness.Execute(in_double).u32[0], expected)
            << std::hex << x << " " << y << " single " << expected;
      }
    }
  }
}

// A rounding mode outside the four fails the function instead of leaving
// the destination's stale register as the result.
TEST_P(ScalarFloatTest, RoundWithAnUnnamedModeFailsTheFunction) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // 4 is the first value past kUp, and 0xFFFF is the largest the 16-bit flags can hold.
  for (uint16_t mode : {uint16_t{4}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(mode);
    // No result is the expected outcome for both widths; a value here would mean that code was
    // produced for a mode it cannot honour.
    EXPECT_FALSE(harness.RunInstruction(HIROpcode::Round, mode, T::F32, 1,
                                        {S(kF32MinusOnePointFive, 0)}).has_value());
    EXPECT_FALSE(harness.RunInstruction(HIROpcode::Round, mode, T::F64, 1,
                                        {D(kTwoPointFive, 0)}).has_value());
  }
}

// Runs every test above with the harness parameter false and true, against the same expected bits.
INSTANTIATE_TEST_SUITE_P(Flags, ScalarFloatTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
