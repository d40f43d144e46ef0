// Build-time folding: each case builds a little HIR through the opcode
// methods and states the answer (a constant's type and bits, or the value
// it returns) and the instructions left in the function.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu::hir {
namespace {

using T = HIRTypeCode;

// "i32:3", "f64:3FF0000000000000", "v128:0,0,0,0", or "v5.i32" for an
// instruction's result.
std::string ResultText(const HIRValue* v) {
  // Large enough for the longest form, a v128 with four lanes of eight hex digits, which takes 40
  // characters.
  char buf[96];
  if (!v->IsConstant()) {
    // The ordinal shows which value came back: a fold that returns an operand gives that operand's
    // number, while a new instruction gives a higher one.
    std::snprintf(buf, sizeof(buf), "v%u.%s", v->ordinal, HIRTypeName(v->type));
    return buf;
  }
  const HIRConstant& c = v->constant;
  switch (v->type) {
    // The unsigned members are printed, so an i8 of 0x80 reads "80" and is not sign-extended to
    // FFFFFF80. Floats go through their integer bits as well, which keeps -0.0 apart from +0.0 and
    // lets a NaN be compared as text.
    case T::I8: std::snprintf(buf, sizeof(buf), "i8:%X", c.u8); break;
    case T::I16: std::snprintf(buf, sizeof(buf), "i16:%X", c.u16); break;
    case T::I32: std::snprintf(buf, sizeof(buf), "i32:%X", c.u32); break;
    case T::F32: std::snprintf(buf, sizeof(buf), "f32:%X", c.u32); break;
    case T::I64: std::snprintf(buf, sizeof(buf), "i64:%llX", (unsigned long long)c.u64); break;
    case T::F64: std::snprintf(buf, sizeof(buf), "f64:%llX", (unsigned long long)c.u64); break;
    default:
      std::snprintf(buf, sizeof(buf), "v128:%X,%X,%X,%X", c.v128.u32[0], c.v128.u32[1],
                    c.v128.u32[2], c.v128.u32[3]);
  }
  return buf;
}

template <typename F>
std::string FloatText(F f) {
  // The expected text takes the same path as the actual one, so F32(1.0f) is "f32:3F800000" and a
  // case can state a float without spelling out its bits.
  HIRValue v{};
  v.SetConstant(f);
  return ResultText(&v);
}
std::string F32(float f) { return FloatText(f); }
std::string F64(double d) { return FloatText(d); }

// Instruction lines of the dump, without block heads.
std::string Body(const HIRBuilder& b) {
  TextBuffer text;
  b.Dump(&text);
  std::string all = text.text();
  std::string out;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    // The newline stays in the line, so expected bodies end each instruction with \n.
    std::string line = all.substr(pos, end - pos + 1);
    // Instructions are told from block heads by their two-space indent alone. A change to the
    // dump's indentation would empty every body here and fail the cases that expect instructions.
    if (line.rfind("  ", 0) == 0) out += line;
    pos = end + 1;
  }
  return out;
}

// An empty body means the fold appended nothing. Both fields are needed: result alone would not
// show an instruction left behind, and body alone would not show which value the caller receives.
struct FoldCase {
  const char* name;
  std::function<HIRValue*(HIRBuilder&)> build;
  std::string result;
  std::string body;
};

void RunCases(const std::vector<FoldCase>& cases) {
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh builder, so ordinals start at v0 and a case can be added or moved
    // without renumbering the others. Constants take ordinals too, although they have no line in
    // the dump; that explains the gaps in the expected numbers.
    HIRBuilder b;
    HIRValue* r = c.build(b);
    // A null result ends the whole table, since the text below reads through r.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ResultText(r), c.result);
    EXPECT_EQ(Body(b), c.body);
  }
}

const float kNaNf = std::numeric_limits<float>::quiet_NaN();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Arguments are in lane order, the same order in which ResultText prints them.
vec128_s Lanes(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  vec128_s v{};
  v.u32[0] = a; v.u32[1] = b; v.u32[2] = c; v.u32[3] = d;
  return v;
}

TEST(HIRFoldingTest, Integer) {
  RunCases({
      {"add of two i32 constants", [](HIRBuilder& b) {
         // Two constants fold to a third at build time, so no instruction is left.
         return b.Add(b.LoadConstantInt32(1), b.LoadConstantInt32(2)); }, "i32:3", ""},
      {"add wraps in i8", [](HIRBuilder& b) {
         // 0x7F + 1 is 0x80 in eight bits. One operand is made unsigned and the other signed; both
         // have type I8, so they can be added.
         return b.Add(b.LoadConstantUint8(0x7F), b.LoadConstantInt8(1)); }, "i8:80", ""},
      {"add of zero answers the other operand", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I32);
         return b.Add(b.LoadZero(T::I32), v); }, "v0.i32", "  v0.i32 = load_context +0\n"},
      {"sub is left to the instruction", [](HIRBuilder& b) {
         // The operands are v0 and v1, so the instruction is v2. Although both are constants, Sub
         // does no arithmetic at build time.
         return b.Sub(b.LoadConstantInt32(5), b.LoadConstantInt32(3)); },
       "v2.i32", "  v2.i32 = sub 5, 3\n"},
      {"mul_add of constant factors adds the product", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I32);
         // The numbers trace the fold: v0 is the load, v1 and v2 the factors, v3 their product and
         // v4 the add. The dump prints integers in hex, so the product 12 appears as C.
         return b.MulAdd(b.LoadConstantInt32(3), b.LoadConstantInt32(4), v); },
       "v4.i32", "  v0.i32 = load_context +0\n  v4.i32 = add C, v0.i32\n"},
      {"mul_add of constants with a zero addend", [](HIRBuilder& b) {
         // The product -12 is added to zero by the same folding add, which leaves FFFFFFF4 and no
         // instruction.
         return b.MulAdd(b.LoadConstantInt32(3), b.LoadConstantInt32(-4), b.LoadZero(T::I32)); },
       "i32:FFFFFFF4", ""},
      {"mul_sub of constant factors subtracts from the product", [](HIRBuilder& b) {
         // Only the product folds. The subtraction then meets two constants, 12 and 2, and stays
         // an instruction, as Sub does on its own.
         return b.MulSub(b.LoadConstantInt64(3), b.LoadConstantInt64(4), b.LoadConstantInt64(2)); },
       "v4.i64", "  v4.i64 = sub C, 2\n"},
      {"xor of a value with itself is a new zero", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I16);
         // The result is known without knowing v, but it has to be a constant of v's type, hence
         // i16:0. The load stays in the body: folding drops the use, not the instruction that made
         // the value.
         return b.Xor(v, v); }, "i16:0", "  v0.i16 = load_context +0\n"},
      {"and with a zero constant is zero", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I32);
         return b.And(v, b.LoadZero(T::I32)); },
       "i32:0", "  v0.i32 = load_context +0\n"},
      {"or with a zero constant is the value", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I64);
         return b.Or(b.LoadZero(T::I64), v); },
       "v0.i64", "  v0.i64 = load_context +0\n"},
      {"and of floats is not folded by a -0.0 operand", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::F32);
         // -0.0 counts as zero in IsConstantZero, yet its bits are 80000000. Folding the and to
         // zero would lose the sign bit that it can keep, so the zero rule must not apply to
         // floats.
         return b.And(v, b.LoadConstantFloat32(-0.0f)); },
       "v2.f32", "  v0.f32 = load_context +0\n  v2.f32 = and v0.f32, -0.000000\n"},
      {"not of an i16 constant", [](HIRBuilder& b) {
         // The complement is confined to the type's width: ~0x00F0 is FF0F in 16 bits.
         return b.Not(b.LoadConstantUint16(0x00F0)); }, "i16:FF0F", ""},
      {"not of a v128 constant", [](HIRBuilder& b) {
         return b.Not(b.LoadConstantVec128(Lanes(0, 1, 0xFFFFFFFF, 0x80000000))); },
       "v128:FFFFFFFF,FFFFFFFE,0,7FFFFFFF", ""},
      {"shl by a zero i32 constant is the value", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I64);
         // The zero test comes before the amount is narrowed to i8, or at least costs no
         // instruction: the value itself comes back.
         return b.Shl(v, b.LoadZero(T::I32)); },
       "v0.i64", "  v0.i64 = load_context +0\n"},
      {"shl by an i32 constant truncates the amount to i8", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I32);
         // v1 is the i32 amount and v2 its i8 copy, folded because it is constant, so the shift is
         // v3 and no truncate appears.
         return b.Shl(v, b.LoadConstantInt32(3)); },
       "v3.i32", "  v0.i32 = load_context +0\n  v3.i32 = shl v0.i32, 3\n"},
      {"sha by a value amount appends the truncate", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I32);
         // Here the amount is not known, so narrowing it to i8 costs a real truncate ahead of the
         // shift.
         return b.Sha(v, b.LoadContext(8, T::I64)); },
       "v3.i32", "  v0.i32 = load_context +0\n  v1.i64 = load_context +8\n"
                 "  v2.i8 = truncate v1.i64\n  v3.i32 = sha v0.i32, v2.i8\n"},
      {"shr by constant zero appends nothing", [](HIRBuilder& b) {
         return b.ShrByConstant(b.LoadContext(0, T::I32), 0); },
       "v0.i32", "  v0.i32 = load_context +0\n"},
      {"cntlz of an i16 zero", [](HIRBuilder& b) {
         // A zero input gives the full width of the operand, 16 or 0x10 here and 64 or 0x40 below.
         // The count is an i8 whatever the operand's type.
         return b.CountLeadingZeros(b.LoadZero(T::I16)); }, "i8:10", ""},
      {"cntlz of an i64 zero", [](HIRBuilder& b) {
         return b.CountLeadingZeros(b.LoadZeroInt64()); }, "i8:40", ""},
      {"cntlz of a non-zero constant appends cntlz", [](HIRBuilder& b) {
         // Only zero is folded at build time. CountLeadingZerosOf, tested further down, does
         // compute the count for other constants.
         return b.CountLeadingZeros(b.LoadConstantInt32(1)); }, "v1.i8", "  v1.i8 = cntlz 1\n"},
      {"byte_swap of i8 is the value", [](HIRBuilder& b) {
         return b.ByteSwap(b.LoadContext(0, T::I8)); }, "v0.i8", "  v0.i8 = load_context +0\n"},
      {"min of i8 compares signed", [](HIRBuilder& b) {
         // As signed bytes 0x80 is -128 and 0x7F is 127, so 0x80 is the smaller; an unsigned
         // comparison would pick 7F.
         return b.Min(b.LoadConstantUint8(0x80), b.LoadConstantInt8(0x7F)); }, "i8:80", ""},
      {"max of i32 compares signed", [](HIRBuilder& b) {
         return b.Max(b.LoadConstantInt32(-1), b.LoadConstantInt32(1)); }, "i32:1", ""},
      {"select of a constant true i8", [](HIRBuilder& b) {
         HIRValue* x = b.LoadContext(0, T::I32);
         HIRValue* y = b.LoadContext(4, T::I32);
         // A true scalar condition takes the first value. The vector form works the other way
         // round: set mask bits take the second.
         return b.Select(b.LoadConstantInt8(1), x, y); },
       "v0.i32", "  v0.i32 = load_context +0\n  v1.i32 = load_context +4\n"},
      {"swizzle identity of a constant is the constant", [](HIRBuilder& b) {
         // 0xE4 is 11 10 01 00 in binary: read from the low end, lanes 0 to 3 each select
         // themselves.
         return b.Swizzle(b.LoadConstantVec128(Lanes(1, 2, 3, 4)), T::I32, 0xE4); },
       "v128:1,2,3,4", ""},
  });
}

TEST(HIRFoldingTest, Float) {
  RunCases({
      {"f64 add of -0.0 and a value is the value", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::F64);
         // x + -0.0 equals x for both signs of zero, so -0.0 is the addend that can be dropped
         // without changing a result.
         return b.Add(b.LoadConstantFloat64(-0.0), v); },
       "v0.f64", "  v0.f64 = load_context +0\n"},
      {"f32 add of a value and -0.0 is the value", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::F32);
         return b.Add(v, b.LoadConstantFloat32(-0.0f)); },
       "v0.f32", "  v0.f32 = load_context +0\n"},
      {"f64 add of +0.0 and a value stays (for -0.0 it gives +0.0)", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::F64);
         // +0.0 cannot be dropped: if v holds -0.0 the sum is +0.0, and returning v would give the
         // wrong sign. The constant is v1, so the add is v2.
         return b.Add(b.LoadZero(T::F64), v); },
       "v2.f64", "  v0.f64 = load_context +0\n  v2.f64 = add 0.000000, v0.f64\n"},
      {"f32 add of a value and +0.0 stays", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::F32);
         return b.Add(v, b.LoadConstantFloat32(0.0f)); },
       "v2.f32", "  v0.f32 = load_context +0\n  v2.f32 = add v0.f32, 0.000000\n"},
      {"f32 add of constants rounds in single precision", [](HIRBuilder& b) {
         // 16777216 is 2^24, where neighbouring singles are 2 apart. The exact sum 16777217 is a
         // tie and goes to the even neighbour, 16777216; arithmetic kept in double would show the
         // extra 1.
         return b.Add(b.LoadConstantFloat32(16777216.0f), b.LoadConstantFloat32(1.0f)); },
       F32(16777216.0f), ""},
      {"f64 add of +0.0 and -0.0 is +0.0", [](HIRBuilder& b) {
         // Zeros of opposite sign add up to +0.0 when rounding to nearest, so the text must be
         // f64:0 and not 8000000000000000.
         return b.Add(b.LoadConstantFloat64(0.0), b.LoadConstantFloat64(-0.0)); },
       "f64:0", ""},
      {"f64 mul_add with an exact product folds", [](HIRBuilder& b) {
         // 1.5 * 2.0 is exactly 3.0. With no rounding in the product, a fused and a separate
         // multiply-add agree, and the fold to 3.25 is right for both.
         return b.MulAdd(b.LoadConstantFloat64(1.5), b.LoadConstantFloat64(2.0),
                         b.LoadConstantFloat64(0.25)); }, F64(3.25), ""},
      {"f32 mul_add with an inexact product stays (fused or not is the host's)",
       [](HIRBuilder& b) {
         HIRValue* c = b.LoadContext(0, T::F32);
         // x is 1 + 2^-12 and its square is 1 + 2^-11 + 2^-24, one bit more than a single can
         // hold. A fused operation keeps that last bit and a separate multiply loses it, so
         // folding the product could change the answer. The result is v3: no ordinal went to a
         // product.
         float x = 1.0f + std::ldexp(1.0f, -12);
         return b.MulAdd(b.LoadConstantFloat32(x), b.LoadConstantFloat32(x), c); },
       "v3.f32", "  v0.f32 = load_context +0\n  v3.f32 = mul_add 1.000244, 1.000244, v0.f32\n"},
      {"f64 mul_sub with an underflowing product stays", [](HIRBuilder& b) {
         HIRValue* c = b.LoadContext(0, T::F64);
         // The exact product, 1e-400, is below the smallest double and would become 0, so it is
         // inexact and must not fold. The operands print as 0.000000 only because the dump shows
         // six decimals.
         return b.MulSub(b.LoadConstantFloat64(1e-200), b.LoadConstantFloat64(1e-200), c); },
       "v3.f64", "  v0.f64 = load_context +0\n  v3.f64 = mul_sub 0.000000, 0.000000, v0.f64\n"},
      {"max of NaN and 1.0 is 1.0", [](HIRBuilder& b) {
         // Max behaves like a > b ? a : b. Any comparison with NaN is false, so the second operand
         // is the answer; swapping the operands, as in the next case, gives NaN.
         return b.Max(b.LoadConstantFloat32(kNaNf), b.LoadConstantFloat32(1.0f)); },
       F32(1.0f), ""},
      {"max of 1.0 and NaN is NaN", [](HIRBuilder& b) {
         return b.Max(b.LoadConstantFloat32(1.0f), b.LoadConstantFloat32(kNaNf)); },
       F32(kNaNf), ""},
      {"max of +0.0 and -0.0 is the second", [](HIRBuilder& b) {
         // The zeros compare equal, so neither is greater and the second is returned with its
         // sign. Min follows the same rule with the comparison turned round.
         return b.Max(b.LoadConstantFloat64(0.0), b.LoadConstantFloat64(-0.0)); },
       "f64:8000000000000000", ""},
      {"min of -0.0 and +0.0 is the second", [](HIRBuilder& b) {
         return b.Min(b.LoadConstantFloat64(-0.0), b.LoadConstantFloat64(0.0)); },
       "f64:0", ""},
      {"min of 2.0 and -3.0", [](HIRBuilder& b) {
         return b.Min(b.LoadConstantFloat32(2.0f), b.LoadConstantFloat32(-3.0f)); },
       F32(-3.0f), ""},
      {"is_true of -0.0 tests every bit", [](HIRBuilder& b) {
         // The test is on bits and not on numeric value: -0.0 is 80000000, which is not zero, so
         // it counts as true. The IsConstantFalse predicate judges -0.0 by value and answers
         // differently.
         return b.IsTrue(b.LoadConstantFloat32(-0.0f)); }, "i8:1", ""},
      {"is_false of +0.0", [](HIRBuilder& b) {
         return b.IsFalse(b.LoadZero(T::F64)); }, "i8:1", ""},
      {"is_true of NaN", [](HIRBuilder& b) {
         // A NaN always has non-zero bits, so the bit test makes it true.
         return b.IsTrue(b.LoadConstantFloat64(kNaN)); }, "i8:1", ""},
      {"is_false of a v128 zero", [](HIRBuilder& b) {
         return b.IsFalse(b.LoadZeroVec128()); }, "i8:1", ""},
      {"is_true of a v128 with one bit", [](HIRBuilder& b) {
         // A single set bit in the last lane is enough, so every lane has to take part in the
         // test.
         return b.IsTrue(b.LoadConstantVec128(Lanes(0, 0, 0, 0x100))); }, "i8:1", ""},
      {"is_true of an i16 zero", [](HIRBuilder& b) {
         return b.IsTrue(b.LoadZero(T::I16)); }, "i8:0", ""},
  });
}

TEST(HIRFoldingTest, Vector) {
  RunCases({
      {"add of two v128 constants is left to the instruction", [](HIRBuilder& b) {
         // Constant vectors are not added at build time, even where the lane sums are plain
         // numbers.
         return b.Add(b.LoadConstantVec128(Lanes(0x3F800000, 0, 0, 0)),
                      b.LoadConstantVec128(Lanes(0x3F800000, 0, 0, 0))); },
       "v2.v128", "  v2.v128 = add (1.000000,0.000000,0.000000,0.000000), "
                  "(1.000000,0.000000,0.000000,0.000000)\n"},
      {"add of a v128 value and an all-zero vector stays", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::V128);
         // An all-zero vector is +0.0 in each lane, and a lane of -0.0 in v would come out as
         // +0.0. The scalar rule therefore holds for vectors too.
         return b.Add(v, b.LoadZeroVec128()); },
       "v2.v128", "  v0.v128 = load_context +0\n"
                  "  v2.v128 = add v0.v128, (0.000000,0.000000,0.000000,0.000000)\n"},
      {"add of a v128 value and -0.0 in every lane is the value", [](HIRBuilder& b) {
         // The sign bit alone in each lane is -0.0, the addend that changes nothing.
         vec128_s m = Lanes(0x80000000, 0x80000000, 0x80000000, 0x80000000);
         HIRValue* v = b.LoadContext(0, T::V128);
         return b.Add(v, b.LoadConstantVec128(m)); },
       "v0.v128", "  v0.v128 = load_context +0\n"},
      {"mul_add of v128 constants keeps the product", [](HIRBuilder& b) {
         vec128_s two = Lanes(0x40000000, 0x40000000, 0x40000000, 0x40000000);
         HIRValue* c = b.LoadContext(0, T::V128);
         // 2.0 * 2.0 is exact, but the product fold covers scalars only. The two factors stay v1
         // and v2 and the instruction is v3.
         return b.MulAdd(b.LoadConstantVec128(two), b.LoadConstantVec128(two), c); },
       "v3.v128", "  v0.v128 = load_context +0\n  v3.v128 = mul_add (2.000000,2.000000,"
                  "2.000000,2.000000), (2.000000,2.000000,2.000000,2.000000), v0.v128\n"},
      {"select with a zero mask takes the first value", [](HIRBuilder& b) {
         HIRValue* x = b.LoadContext(0, T::V128);
         HIRValue* y = b.LoadContext(16, T::V128);
         // Zero mask bits select from the first value and set bits from the second, so a uniform
         // mask settles the choice for all lanes at once. Both loads remain in the body.
         return b.Select(b.LoadZeroVec128(), x, y); },
       "v0.v128", "  v0.v128 = load_context +0\n  v1.v128 = load_context +16\n"},
      {"select with an all-ones mask takes the second value", [](HIRBuilder& b) {
         HIRValue* x = b.LoadContext(0, T::V128);
         HIRValue* y = b.LoadContext(16, T::V128);
         return b.Select(b.LoadConstantVec128(Lanes(~0u, ~0u, ~0u, ~0u)), x, y); },
       "v1.v128", "  v0.v128 = load_context +0\n  v1.v128 = load_context +16\n"},
      {"select with a mixed mask stays", [](HIRBuilder& b) {
         HIRValue* x = b.LoadContext(0, T::V128);
         HIRValue* y = b.LoadContext(16, T::V128);
         // Lane 0 of the mask holds both set and clear bits, so the result mixes x and y and
         // equals neither.
         return b.Select(b.LoadConstantVec128(Lanes(0x3F800000, 0, 0, 0)), x, y); },
       "v3.v128", "  v0.v128 = load_context +0\n  v1.v128 = load_context +16\n"
                  "  v3.v128 = select (1.000000,0.000000,0.000000,0.000000), v0.v128, v1.v128\n"},
      {"vector_add flags: element type, arithmetic flags above", [](HIRBuilder& b) {
         HIRValue* x = b.LoadContext(0, T::V128);
         HIRValue* y = b.LoadContext(16, T::V128);
         // The number after the dot is the flags word. 2050 is 2048 + 2: the element type lies in
         // the low bits and the saturate flag is shifted above it.
         return b.VectorAdd(x, y, T::I32, kHIRArithmeticSaturate); },
       "v2.v128", "  v0.v128 = load_context +0\n  v1.v128 = load_context +16\n"
                  "  v2.v128 = vector_add.2050 v0.v128, v1.v128\n"},
      {"vector_max flags: element type above, arithmetic flags below", [](HIRBuilder& b) {
         HIRValue* x = b.LoadContext(0, T::V128);
         HIRValue* y = b.LoadContext(16, T::V128);
         // The layout is the reverse of vector_add's. 260 is 256 + 4: I16 is shifted up to 256 and
         // the unsigned flag keeps its own low value. Code that reads these flags has to know
         // which opcode it is looking at.
         return b.VectorMax(x, y, T::I16, kHIRArithmeticUnsigned); },
       "v2.v128", "  v0.v128 = load_context +0\n  v1.v128 = load_context +16\n"
                  "  v2.v128 = vector_max.260 v0.v128, v1.v128\n"},
      {"pack with zero adds a zero vector", [](HIRBuilder& b) {
         // The added zero is constant v1, which is why the pack is v2.
         return b.PackWithZero(b.LoadContext(0, T::V128), kHIRPack16In32); },
       "v2.v128", "  v0.v128 = load_context +0\n"
                  "  v2.v128 = pack.6 v0.v128, (0.000000,0.000000,0.000000,0.000000)\n"},
      {"permute takes the type of its first data operand", [](HIRBuilder& b) {
         HIRValue* control = b.LoadContext(0, T::V128);
         HIRValue* x = b.LoadContext(16, T::V128);
         HIRValue* y = b.LoadContext(32, T::V128);
         // The I8 argument describes the elements being permuted and does not become the result's
         // type; that comes from x.
         return b.Permute(control, x, y, T::I8); },
       "v3.v128", "  v0.v128 = load_context +0\n  v1.v128 = load_context +16\n"
                  "  v2.v128 = load_context +32\n  v3.v128 = permute v0.v128, v1.v128, v2.v128\n"},
      {"extract by constant", [](HIRBuilder& b) {
         // The lane index becomes a constant operand, v1, so the extract is v2 and its type is the
         // one asked for.
         return b.ExtractByConstant(b.LoadContext(0, T::V128), 3, T::I32); },
       "v2.i32", "  v0.v128 = load_context +0\n  v2.i32 = extract v0.v128, 3\n"},
  });
}

TEST(HIRFoldingTest, Conversions) {
  RunCases({
      {"cast of 0x3F800000 to f32 is 1.0", [](HIRBuilder& b) {
         // Cast keeps the bits and changes only the type: 0x3F800000 read as a single is 1.0.
         // Convert, further down, keeps the value and changes the bits.
         return b.Cast(b.LoadConstantUint32(0x3F800000), T::F32); }, F32(1.0f), ""},
      {"cast of 1.0 to i64", [](HIRBuilder& b) {
         return b.Cast(b.LoadConstantFloat64(1.0), T::I64); }, "i64:3FF0000000000000", ""},
      {"zero_extend of i8 0xFF", [](HIRBuilder& b) {
         // The -1 is stored as the byte FF, and the new upper bits are zero whatever its sign was.
         // SignExtend of 0x80 below fills them with ones.
         return b.ZeroExtend(b.LoadConstantInt8(-1), T::I64); }, "i64:FF", ""},
      {"zero_extend of i32 0xFFFFFFFF", [](HIRBuilder& b) {
         return b.ZeroExtend(b.LoadConstantInt32(-1), T::I64); }, "i64:FFFFFFFF", ""},
      {"sign_extend of i8 0x80", [](HIRBuilder& b) {
         return b.SignExtend(b.LoadConstantUint8(0x80), T::I64); }, "i64:FFFFFFFFFFFFFF80", ""},
      {"sign_extend of i16 0x8000 to i32", [](HIRBuilder& b) {
         return b.SignExtend(b.LoadConstantUint16(0x8000), T::I32); }, "i32:FFFF8000", ""},
      {"truncate of i64 to i32", [](HIRBuilder& b) {
         return b.Truncate(b.LoadConstantInt64(0x123456789), T::I32); }, "i32:23456789", ""},
      {"truncate of i64 to i8", [](HIRBuilder& b) {
         // Truncation keeps the low bits without saturating: 0x1FF becomes FF.
         return b.Truncate(b.LoadConstantInt64(0x1FF), T::I8); }, "i8:FF", ""},
      {"assign of a constant is the constant", [](HIRBuilder& b) {
         return b.Assign(b.LoadConstantInt32(7)); }, "i32:7", ""},
      {"assign of a value appends", [](HIRBuilder& b) {
         // Unlike a constant, a value gets a copy of its own with a new ordinal, so the caller
         // does not receive v0 back.
         return b.Assign(b.LoadContext(0, T::I32)); },
       "v1.i32", "  v0.i32 = load_context +0\n  v1.i32 = assign v0.i32\n"},
      {"convert to the same type is the value", [](HIRBuilder& b) {
         return b.Convert(b.LoadContext(0, T::F64), T::F64); },
       "v0.f64", "  v0.f64 = load_context +0\n"},
      {"convert f64 2.9 to i32 truncates", [](HIRBuilder& b) {
         // Without a mode argument, f64 to integer truncates toward zero.
         return b.Convert(b.LoadConstantFloat64(2.9), T::I32); }, "i32:2", ""},
      {"convert f64 -2.9 to i32 truncates", [](HIRBuilder& b) {
         return b.Convert(b.LoadConstantFloat64(-2.9), T::I32); }, "i32:FFFFFFFE", ""},
      {"convert f32 2.5 to i32 rounds to even", [](HIRBuilder& b) {
         // Without a mode argument, f32 to integer rounds to nearest even, unlike f64 above: 2.5
         // gives 2 and 3.5 gives 4. The source type decides the default, so the two paths must not
         // be merged.
         return b.Convert(b.LoadConstantFloat32(2.5f), T::I32); }, "i32:2", ""},
      {"convert f32 3.5 to i32 rounds to even", [](HIRBuilder& b) {
         return b.Convert(b.LoadConstantFloat32(3.5f), T::I32); }, "i32:4", ""},
      {"convert f64 NaN to i32 is the indefinite value", [](HIRBuilder& b) {
         // NaN has no nearest integer and gives the lowest one, 80000000, which is what x86
         // conversions return for it.
         return b.Convert(b.LoadConstantFloat64(kNaN), T::I32); }, "i32:80000000", ""},
      {"convert f64 1e300 to i64 saturates", [](HIRBuilder& b) {
         // A positive value out of range clamps to the largest integer. A plain x86 conversion
         // would give 8000000000000000 here, so the fold needs an explicit range check.
         return b.Convert(b.LoadConstantFloat64(1e300), T::I64); }, "i64:7FFFFFFFFFFFFFFF", ""},
      {"convert f64 -1e300 to i64 saturates", [](HIRBuilder& b) {
         return b.Convert(b.LoadConstantFloat64(-1e300), T::I64); }, "i64:8000000000000000", ""},
      {"convert f64 2^31 to i32 saturates", [](HIRBuilder& b) {
         // 2^31 is exactly one past the largest i32 and is the first positive value that has to
         // clamp.
         return b.Convert(b.LoadConstantFloat64(2147483648.0), T::I32); }, "i32:7FFFFFFF", ""},
      {"convert f64 2.5 to i32 nearest rounds to even", [](HIRBuilder& b) {
         return b.Convert(b.LoadConstantFloat64(2.5), T::I32, HIRRoundingMode::Nearest); },
       "i32:2", ""},
      {"convert f64 -3.5 to i64 nearest rounds to even", [](HIRBuilder& b) {
         // -3.5 lies midway between -4 and -3; the even one is -4, or ...FFFC.
         return b.Convert(b.LoadConstantFloat64(-3.5), T::I64, HIRRoundingMode::Nearest); },
       "i64:FFFFFFFFFFFFFFFC", ""},
      {"convert f64 2147483647.5 to i32 nearest saturates", [](HIRBuilder& b) {
         // The tie rounds up to 2147483648, which no longer fits. The input is below 2^31, so the
         // range has to be judged after rounding.
         return b.Convert(b.LoadConstantFloat64(2147483647.5), T::I32, HIRRoundingMode::Nearest); },
       "i32:7FFFFFFF", ""},
      {"convert f64 -2^31 to i32 is in range", [](HIRBuilder& b) {
         // -2^31 is the lowest i32 and converts exactly. It shares its bits with the NaN answer
         // but is an ordinary result.
         return b.Convert(b.LoadConstantFloat64(-2147483648.0), T::I32); }, "i32:80000000", ""},
      {"convert f64 2147483647.9 to i32", [](HIRBuilder& b) {
         // Larger than the maximum as a double, but truncation brings it to 2147483647, which
         // fits.
         return b.Convert(b.LoadConstantFloat64(2147483647.9), T::I32); }, "i32:7FFFFFFF", ""},
      {"convert i64 2^53+1 to f64 rounds to nearest", [](HIRBuilder& b) {
         // Above 2^53 doubles are 2 apart, so 2^53 + 1 is a tie and goes to the even neighbour,
         // 2^53.
         return b.Convert(b.LoadConstantInt64((int64_t(1) << 53) + 1), T::F64); },
       F64(9007199254740992.0), ""},
      {"convert i32 -1 to f32", [](HIRBuilder& b) {
         return b.Convert(b.LoadConstantInt32(-1), T::F32); }, F32(-1.0f), ""},
      {"convert f64 to f32 rounds to nearest", [](HIRBuilder& b) {
         // Singles just above 1.0 are 2^-23 apart, so an excess of 2^-30 is lost.
         return b.Convert(b.LoadConstantFloat64(1.0 + std::ldexp(1.0, -30)), T::F32); },
       F32(1.0f), ""},
      {"convert f64 to f32 toward zero selects bits of an extra-precise value", [](HIRBuilder& b) {
         // The result is built from the double's bits: the top two, then the thirty from bit 58
         // down to bit 29. Here that gives 3F80007F. Rounding to nearest would carry into
         // 3F800080, so this case tells the two methods apart.
         return b.Convert(b.LoadConstantFloat64(std::bit_cast<double>(0x3FF0000FFFFFFFFFull)), T::F32); },
       "f32:3F80007F", ""},
      {"convert f64 to f32 toward zero selects bits above the single range", [](HIRBuilder& b) {
         // The same selection applied to 7E37E43C8800759C gives 71BF21E4. The exponent's middle
         // bits are simply dropped, so the result is neither infinity nor the largest single.
         return b.Convert(b.LoadConstantFloat64(1e300), T::F32); }, "f32:71BF21E4", ""},
      {"convert f64 to f32 toward zero keeps a NaN's selected bits", [](HIRBuilder& b) {
         // The only set fraction bit is the lowest, outside the selected range, so what remains
         // has the bit pattern of infinity.
         return b.Convert(b.LoadConstantFloat64(std::bit_cast<double>(0x7FF0000000000001ull)), T::F32); },
       "f32:7F800000", ""},
      {"convert f64 to f32 toward zero shifts a single denormal into place", [](HIRBuilder& b) {
         // Below 2^-126 bit selection no longer works and the fraction is shifted instead. Single
         // denormals count in units of 2^-149: 1.75 * 2^-130 is 1.75 * 2^19 units, or E0000, and
         // the sign adds 80000000.
         return b.Convert(b.LoadConstantFloat64(-std::ldexp(1.75, -130)), T::F32); }, "f32:800E0000", ""},
      {"convert f64 to f32 toward zero gives a signed zero below the denormals", [](HIRBuilder& b) {
         // 2^-160 is under the smallest single denormal, 2^-149, so all fraction bits are shifted
         // out and only the sign is left.
         return b.Convert(b.LoadConstantFloat64(-std::ldexp(1.0, -160)), T::F32); }, "f32:80000000", ""},
      {"convert f64 to f32 toward zero keeps a negative zero", [](HIRBuilder& b) {
         return b.Convert(b.LoadConstantFloat64(-0.0), T::F32); }, "f32:80000000", ""},
      {"convert f32 to f64 is exact", [](HIRBuilder& b) {
         return b.Convert(b.LoadConstantFloat32(0.1f), T::F64); },
       F64(static_cast<double>(0.1f)), ""},
      {"convert of a v128 constant stays", [](HIRBuilder& b) {
         // A constant operand is not enough to fold: the vector type has no scalar value to
         // convert.
         return b.Convert(b.LoadZeroVec128(), T::I32); },
       "v1.i32", "  v1.i32 = convert (0.000000,0.000000,0.000000,0.000000)\n"},
      {"round f32 -1.5 toward zero", [](HIRBuilder& b) {
         // These four cases round the same input, and only the mode decides between -1 and -2. For
         // nearest, -1.5 is a tie and goes to the even -2.
         return b.Round(b.LoadConstantFloat32(-1.5f), HIRRoundingMode::ToZero); },
       F32(-1.0f), ""},
      {"round f32 -1.5 to nearest", [](HIRBuilder& b) {
         return b.Round(b.LoadConstantFloat32(-1.5f), HIRRoundingMode::Nearest); },
       F32(-2.0f), ""},
      {"round f32 -1.5 toward minus infinity", [](HIRBuilder& b) {
         return b.Round(b.LoadConstantFloat32(-1.5f), HIRRoundingMode::MinusInfinity); },
       F32(-2.0f), ""},
      {"round f32 -1.5 toward plus infinity", [](HIRBuilder& b) {
         return b.Round(b.LoadConstantFloat32(-1.5f), HIRRoundingMode::PlusInfinity); },
       F32(-1.0f), ""},
      {"round f64 2.5 to nearest even", [](HIRBuilder& b) {
         return b.Round(b.LoadConstantFloat64(2.5), HIRRoundingMode::Nearest); },
       F64(2.0), ""},
      {"round f64 -0.4 to nearest keeps the sign", [](HIRBuilder& b) {
         // The rounded value is zero but has to keep the minus sign; the text comparison sees it
         // because it compares bits.
         return b.Round(b.LoadConstantFloat64(-0.4), HIRRoundingMode::Nearest); },
       F64(-0.0), ""},
      {"round v128 rounds every lane", [](HIRBuilder& b) {
         vec128_s v{};
         // The lanes are three ties and one ordinary value: 0.5 gives 0, 1.5 gives 2, -2.5 gives
         // -2 and 3.7 gives 4. Their bits are 0, 40000000, C0000000 and 40800000.
         v.f32[0] = 0.5f; v.f32[1] = 1.5f; v.f32[2] = -2.5f; v.f32[3] = 3.7f;
         return b.Round(b.LoadConstantVec128(v), HIRRoundingMode::Nearest); },
       "v128:0,40000000,C0000000,40800000", ""},
      {"round with an unknown mode stays", [](HIRBuilder& b) {
         // A mode outside the known ones is not guessed at; the instruction is appended with the
         // number as its flags, hence round.7.
         return b.Round(b.LoadConstantFloat32(1.5f), static_cast<HIRRoundingMode>(7)); },
       "v1.f32", "  v1.f32 = round.7 1.500000\n"},
  });
}

TEST(HIRFoldingTest, Compare) {
  RunCases({
      {"slt of i8 0xFF and 1", [](HIRBuilder& b) {
         // The same bits give opposite answers by signedness: 0xFF is -1 for slt, so less than 1,
         // and 255 for ult, so not less.
         return b.CompareSLT(b.LoadConstantUint8(0xFF), b.LoadConstantInt8(1)); }, "i8:1", ""},
      {"ult of i8 0xFF and 1", [](HIRBuilder& b) {
         return b.CompareULT(b.LoadConstantUint8(0xFF), b.LoadConstantInt8(1)); }, "i8:0", ""},
      {"eq of i16 made signed and unsigned", [](HIRBuilder& b) {
         // Equality depends on the type and the bits; how the constant was made leaves no trace.
         return b.CompareEQ(b.LoadConstantUint16(0xFFFF), b.LoadConstantInt16(-1)); },
       "i8:1", ""},
      {"sge of i64", [](HIRBuilder& b) {
         return b.CompareSGE(b.LoadConstantInt64(-5), b.LoadConstantInt64(-5)); }, "i8:1", ""},
      {"ugt of i32", [](HIRBuilder& b) {
         return b.CompareUGT(b.LoadConstantInt32(-1), b.LoadConstantInt32(1)); }, "i8:1", ""},
      {"eq of NaN and NaN", [](HIRBuilder& b) {
         return b.CompareEQ(b.LoadConstantFloat64(kNaN), b.LoadConstantFloat64(kNaN)); },
       "i8:0", ""},
      {"ne of NaN and 1.0", [](HIRBuilder& b) {
         // NaN is unequal to everything, so ne is the one relation here that is true for it; eq
         // and sle answer 0.
         return b.CompareNE(b.LoadConstantFloat32(kNaNf), b.LoadConstantFloat32(1.0f)); },
       "i8:1", ""},
      {"sle of NaN is false", [](HIRBuilder& b) {
         return b.CompareSLE(b.LoadConstantFloat64(kNaN), b.LoadConstantFloat64(1.0)); },
       "i8:0", ""},
      {"ult of floats compares as floats", [](HIRBuilder& b) {
         // As raw bits -2.0 is C0000000, above 1.0's 3F800000, and an unsigned integer comparison
         // would answer 0. For floats the unsigned form has to compare values.
         return b.CompareULT(b.LoadConstantFloat32(-2.0f), b.LoadConstantFloat32(1.0f)); },
       "i8:1", ""},
      {"eq of -0.0 and +0.0", [](HIRBuilder& b) {
         // Equal by value although the bits differ, which a comparison of the raw bits would miss.
         return b.CompareEQ(b.LoadConstantFloat64(-0.0), b.LoadZero(T::F64)); }, "i8:1", ""},
      {"eq of two equal v128 constants is 0", [](HIRBuilder& b) {
         // Constant vectors do fold, but to 0 for every relation tried here: eq of equal vectors
         // and ne of different ones both answer 0. One cannot be derived by negating the other.
         return b.CompareEQ(b.LoadZeroVec128(), b.LoadZeroVec128()); }, "i8:0", ""},
      {"ne of two different v128 constants is 0", [](HIRBuilder& b) {
         return b.CompareNE(b.LoadZeroVec128(), b.LoadConstantVec128(Lanes(1, 2, 3, 4))); },
       "i8:0", ""},
      {"compare of a value appends", [](HIRBuilder& b) {
         HIRValue* v = b.LoadContext(0, T::I32);
         return b.CompareUGE(v, b.LoadConstantInt32(4)); },
       "v2.i8", "  v0.i32 = load_context +0\n  v2.i8 = compare_uge v0.i32, 4\n"},
  });
}

// -- Control folding ------------------------------------------------------------

TEST(HIRFoldingTest, ConstantConditions) {
  // Control opcodes are judged by the body alone, so build returns nothing; it gets a label to use
  // as a branch target.
  struct Case {
    const char* name;
    std::function<void(HIRBuilder&, HIRLabel*)> build;
    const char* body;
  };
  // A true condition turns the conditional form into the plain one and passes its flags on, as in
  // branch.1 and call.2; a false one appends nothing. NaN counts as true. ReturnTrue is the
  // exception and keeps its constant condition.
  const Case cases[] = {
      {"branch_true of an f32 NaN branches",
       [](HIRBuilder& b, HIRLabel* l) { b.BranchTrue(b.LoadConstantFloat32(kNaNf), l, 1); },
       "  branch.1 label0\n"},
      {"branch_false of an f32 NaN appends nothing",
       [](HIRBuilder& b, HIRLabel* l) { b.BranchFalse(b.LoadConstantFloat32(kNaNf), l); }, ""},
      {"branch_false of zero branches",
       [](HIRBuilder& b, HIRLabel* l) { b.BranchFalse(b.LoadZero(T::I8), l); },
       "  branch label0\n"},
      {"trap_true of zero appends nothing",
       [](HIRBuilder& b, HIRLabel*) { b.TrapTrue(b.LoadZero(T::I8)); }, ""},
      {"trap_true of one traps",
       [](HIRBuilder& b, HIRLabel*) { b.TrapTrue(b.LoadConstantInt8(1)); }, "  trap\n"},
      {"call_true of one calls with the flags",
       [](HIRBuilder& b, HIRLabel*) { b.CallTrue(b.LoadConstantInt8(1), nullptr, kHIRCallTail); },
       "  call.2 <fn>\n"},
      {"call_indirect_true of zero appends nothing",
       [](HIRBuilder& b, HIRLabel*) {
         // With a false condition neither the call nor the constant target leaves a trace in the
         // body.
         b.CallIndirectTrue(b.LoadZero(T::I8), b.LoadConstantInt32(0x1000), 0); }, ""},
      {"call_indirect_true of one is call_indirect",
       [](HIRBuilder& b, HIRLabel*) {
         // The target is loaded before the call is folded, so its load comes first in the body;
         // the flags, 4, carry over to the plain call.
         HIRValue* target = b.LoadContext(0, T::I32);
         b.CallIndirectTrue(b.LoadConstantInt8(1), target, kHIRCallReturnCheck); },
       "  v0.i32 = load_context +0\n  call_indirect.4 v0.i32\n"},
      {"return_true keeps a constant condition",
       [](HIRBuilder& b, HIRLabel*) { b.ReturnTrue(b.LoadConstantInt8(1)); },
       "  return_true 1\n"},
      {"a value condition appends the conditional form",
       [](HIRBuilder& b, HIRLabel* l) { b.BranchTrue(b.LoadContext(0, T::I8), l); },
       "  v0.i8 = load_context +0\n  branch_true v0.i8, label0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HIRBuilder b;
    // Created ahead of the case, so it is label0 in each body. The label is never placed in a
    // block; a branch to it can still be dumped.
    HIRLabel* l = b.CreateLabel();
    c.build(b, l);
    EXPECT_EQ(Body(b), c.body);
  }
}

TEST(HIRFoldingTest, FoldedControlLeavesTheBlockOpen) {
  HIRBuilder b;
  b.Comment("a");
  // The condition is zero, so no branch is appended and the block is not ended. The second comment
  // therefore joins the first in one block.
  b.BranchTrue(b.LoadZero(T::I8), b.CreateLabel());
  b.Comment("b");
  EXPECT_EQ(b.first_block(), b.last_block());
  // This condition is a loaded value, so a real trap_true is appended and ends the block. The next
  // comment has to open a new one, which makes first and last differ.
  b.TrapTrue(b.LoadContext(0, T::I8));
  b.Comment("c");
  EXPECT_NE(b.first_block(), b.last_block());
}

// -- Constant arithmetic shared with constant propagation ---------------------------

struct ArithCase {
  const char* name;
  HIRValue a;
  HIRValue b;
  // Works on its first argument in place and returns whether it folded. On false the argument has
  // to be unchanged, which the loop below checks.
  std::function<bool(HIRValue&, const HIRValue&)> op;
  bool folded;
  std::string result;  // when folded
};

HIRValue Const(HIRTypeCode type, uint64_t bits) {
  // Callers cast negative numbers to uint32_t first: a bare -7 widened to 64 bits would also set
  // the upper half.
  HIRValue v{};
  v.reg_index = -1;
  v.SetIntegerConstant(type, bits);
  return v;
}
template <typename F>
HIRValue ConstF(F f) {
  HIRValue v{};
  v.reg_index = -1;
  v.SetConstant(f);
  return v;
}

TEST(HIRConstantArithmeticTest, Table) {
  // The flag selects unsigned division. Signed division truncates toward zero, so -7 / 2 is -3.
  // Division by an integer zero is refused, and so is the lowest value divided by -1, because the
  // quotient does not fit: -128 / -1 would be 128 in an i8. Unsigned, the same bytes are 128 / 255
  // = 0 and fold. Floats have no such limits, and 1.0 / 0.0 is infinity.
  auto div_s = [](HIRValue& a, const HIRValue& b) { return a.DivConstant(&b, false); };
  auto div_u = [](HIRValue& a, const HIRValue& b) { return a.DivConstant(&b, true); };
  auto add = [](HIRValue& a, const HIRValue& b) { return a.AddConstant(&b); };
  // Keeps the upper half of the double-width product. -2 * 3 is -6, whose upper word is all ones;
  // the same bits unsigned, FFFFFFFE * 3, make 2FFFFFFFA with an upper word of 2.
  auto mulhi_s = [](HIRValue& a, const HIRValue& b) { return a.MulHiConstant(&b, false); };
  auto mulhi_u = [](HIRValue& a, const HIRValue& b) { return a.MulHiConstant(&b, true); };
  // The amount is masked to the operand's width, at least for i32: 33 & 31 is 1, so 1 becomes 2,
  // while an i64 really shifts by 33.
  auto shl = [](HIRValue& a, const HIRValue& b) { return a.ShlConstant(&b); };
  // Shifts in copies of the type's own sign bit, bit 15 for an i16: 8000 by 4 gives F800. The
  // logical shr brings in zeros, so the byte 80 by 7 gives 1.
  auto sha = [](HIRValue& a, const HIRValue& b) { return a.ShaConstant(&b); };
  auto shr = [](HIRValue& a, const HIRValue& b) { return a.ShrConstant(&b); };
  // Negate and abs have no refusal to report, so the lambdas return true to fit the table. Floats
  // change only the sign bit: negated +0.0 becomes -0.0, where 0 - x would give +0.0. The lowest
  // i32 has no positive counterpart, and abs leaves it as it is.
  auto neg = [](HIRValue& a, const HIRValue&) { a.NegateConstant(); return true; };
  auto abs = [](HIRValue& a, const HIRValue&) { a.AbsConstant(); return true; };
  // A vector is swapped inside each 32-bit lane and the lanes stay in place: 3F800000 becomes
  // 0000803F. Floats are refused.
  auto bswap = [](HIRValue& a, const HIRValue&) { return a.ByteSwapConstant(); };
  auto sqrt = [](HIRValue& a, const HIRValue&) { return a.SqrtConstant(); };
  // The receiver takes the count and the argument is the value counted, so the two can differ in
  // type: i16 1 gives 15, or F, in an i8.
  auto clz = [](HIRValue& a, const HIRValue& b) { a.CountLeadingZerosOf(&b); return true; };
  // Fills the second operand of cases whose operation takes only one.
  HIRValue none{};
  // 1.0, -1.0, +0.0 and -0.0, so negate and abs meet both signs of a number and of zero.
  vec128_s lanes = Lanes(0x3F800000, 0xBF800000, 0, 0x80000000);
  HIRValue vec{};
  vec.SetConstant(lanes);
  const ArithCase cases[] = {
      {"signed div", Const(T::I32, uint32_t(-7)), Const(T::I32, 2), div_s, true, "i32:FFFFFFFD"},
      {"unsigned div", Const(T::I32, 0xFFFFFFFF), Const(T::I32, 2), div_u, true, "i32:7FFFFFFF"},
      {"div by zero is not folded", Const(T::I64, 5), Const(T::I64, 0), div_u, false, ""},
      {"i32 min / -1 is not folded", Const(T::I32, 0x80000000), Const(T::I32, 0xFFFFFFFF),
       div_s, false, ""},
      {"i8 min / -1 is not folded", Const(T::I8, 0x80), Const(T::I8, 0xFF), div_s, false, ""},
      {"i64 min / -1 is not folded", Const(T::I64, 0x8000000000000000ull), Const(T::I64, ~0ull),
       div_s, false, ""},
      {"i8 min / -1 unsigned folds", Const(T::I8, 0x80), Const(T::I8, 0xFF), div_u, true, "i8:0"},
      {"f64 div by zero is infinity", ConstF(1.0), ConstF(0.0), div_s, true,
       "f64:7FF0000000000000"},
      {"v128 div is not folded", vec, vec, div_s, false, ""},
      {"v128 add is not folded", vec, vec, add, false, ""},
      {"i16 add wraps", Const(T::I16, 0xFFFF), Const(T::I16, 2), add, true, "i16:1"},
      {"signed mul_hi i32", Const(T::I32, uint32_t(-2)), Const(T::I32, 3), mulhi_s, true,
       "i32:FFFFFFFF"},
      {"unsigned mul_hi i32", Const(T::I32, 0xFFFFFFFE), Const(T::I32, 3), mulhi_u, true,
       "i32:2"},
      {"signed mul_hi i64", Const(T::I64, ~0ull), Const(T::I64, ~0ull), mulhi_s, true, "i64:0"},
      {"unsigned mul_hi i64", Const(T::I64, ~0ull), Const(T::I64, ~0ull), mulhi_u, true,
       "i64:FFFFFFFFFFFFFFFE"},
      {"shl i32 by 33 uses the low 5 bits", Const(T::I32, 1), Const(T::I8, 33), shl, true,
       "i32:2"},
      {"shl i64 by 33", Const(T::I64, 1), Const(T::I8, 33), shl, true, "i64:200000000"},
      {"sha i16 keeps the sign", Const(T::I16, 0x8000), Const(T::I8, 4), sha, true, "i16:F800"},
      {"shr i8 is logical", Const(T::I8, 0x80), Const(T::I8, 7), shr, true, "i8:1"},
      {"negate i32", Const(T::I32, 1), none, neg, true, "i32:FFFFFFFF"},
      {"negate f32 flips the sign bit", ConstF(0.0f), none, neg, true, "f32:80000000"},
      {"negate v128 flips every lane's sign", vec, none, neg, true,
       "v128:BF800000,3F800000,80000000,0"},
      {"abs of i32 min stays", Const(T::I32, 0x80000000), none, abs, true, "i32:80000000"},
      {"abs of -0.0", ConstF(-0.0), none, abs, true, "f64:0"},
      {"abs of v128", vec, none, abs, true, "v128:3F800000,3F800000,0,0"},
      {"byte_swap i32", Const(T::I32, 0x11223344), none, bswap, true, "i32:44332211"},
      {"byte_swap v128 swaps within words", vec, none, bswap, true,
       "v128:803F,80BF,0,80"},
      {"byte_swap f32 is not folded", ConstF(1.0f), none, bswap, false, ""},
      {"sqrt f64 4.0", ConstF(4.0), none, sqrt, true, "f64:4000000000000000"},
      {"cntlz of i16 1 into an i8", Const(T::I8, 0), Const(T::I16, 1), clz, true, "i8:F"},
      {"cntlz of i64 zero", Const(T::I8, 0), Const(T::I64, 0), clz, true, "i8:40"},
  };
  for (const ArithCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The operation writes to its receiver, so it gets a copy; a second copy keeps the starting
    // value for the refused cases.
    HIRValue a = c.a;
    HIRValue before = a;
    EXPECT_EQ(c.op(a, c.b), c.folded);
    if (c.folded) {
      EXPECT_EQ(ResultText(&a), c.result);
    } else {
      EXPECT_EQ(ResultText(&a), ResultText(&before));
    }
  }
}

TEST(HIRConstantArithmeticTest, Predicates) {
  HIRValue nan = ConstF(kNaNf);
  // NaN is true and neither false nor zero, which is why branch_true on it becomes a plain branch.
  EXPECT_TRUE(nan.IsConstantTrue());
  EXPECT_FALSE(nan.IsConstantFalse());
  EXPECT_FALSE(nan.IsConstantZero());
  HIRValue zero_vec{};
  zero_vec.SetZero(T::V128);
  // A zero vector is zero but neither true nor false. Code that takes "not true" to mean "false"
  // would go wrong on a v128.
  EXPECT_TRUE(zero_vec.IsConstantZero());
  EXPECT_FALSE(zero_vec.IsConstantTrue());
  EXPECT_FALSE(zero_vec.IsConstantFalse());
  HIRValue neg_zero = ConstF(-0.0);
  // Judged by value, so -0.0 is both zero and false, although its bits are not all clear.
  EXPECT_TRUE(neg_zero.IsConstantZero());
  EXPECT_TRUE(neg_zero.IsConstantFalse());
  // A non-constant answers false whatever its bytes hold.
  HIRValue v{};
  // The fields are set directly and not through SetConstant, so v has a type and bytes but is not
  // marked as a constant.
  v.type = T::I32;
  v.constant.u32 = 0;
  EXPECT_FALSE(v.IsConstantZero());
  EXPECT_FALSE(v.IsConstantFalse());
  v.constant.u32 = 1;
  EXPECT_FALSE(v.IsConstantTrue());
  // The equality pair needs two constants.
  HIRValue one = Const(T::I32, 0);
  // v holds 1 and the other operand 0, but v is not a constant, so both questions answer false, on
  // whichever side v stands. False from ConstantNotEqual therefore does not prove that two values
  // are equal.
  EXPECT_FALSE(v.ConstantEqual(&one));
  EXPECT_FALSE(one.ConstantNotEqual(&v));
  // Float relations: unsigned forms compare as floats too.
  HIRValue a = ConstF(-1.0), b = ConstF(2.0), n = ConstF(kNaN);
  // Compared as unsigned bits, -1.0 would be above 2.0 because its sign bit is set; the true
  // answer shows a float comparison.
  EXPECT_TRUE(a.ConstantLessUnsigned(&b));
  EXPECT_TRUE(a.ConstantLessSigned(&b));
  // Every ordered relation with NaN is false, so a greater-or-equal must not be computed as the
  // negation of less-than.
  EXPECT_FALSE(n.ConstantGreaterEqualSigned(&b));
  EXPECT_TRUE(n.ConstantNotEqual(&n));
  EXPECT_FALSE(n.ConstantEqual(&n));
  // Vectors have no equality here, not even with themselves, in line with the eq fold that answers
  // 0.
  EXPECT_FALSE(zero_vec.ConstantEqual(&zero_vec));
}

}  // namespace
}  // namespace cvr::cpu::hir
