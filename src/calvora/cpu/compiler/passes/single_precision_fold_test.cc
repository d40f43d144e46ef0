// Single-precision work done in double on values widened from single is
// done in single; everything else stays as it is.
#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/dead_code_elimination_pass.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"
#include "calvora/cpu/compiler/passes/simplification_pass.h"

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;
using testing::PassCase;
using testing::RunPasses;

// These keep the enum type, which the builder's Convert takes, while the pass compares plain
// numbers with the instruction's flags. In the expected text nearest shows as the suffix of
// "convert.1".
constexpr auto kNearest = HIRRoundingMode::Nearest;
constexpr auto kToZero = HIRRoundingMode::ToZero;

// A single from guest memory's bits, widened as the single loads do.
HIRValue* Widened(HIRBuilder& b, uint32_t offset) {
  // Each call creates three values in a row: the i32 load, the f32 cast and the f64 convert.
  // Offsets are given in hex but printed in decimal, so 0x100 appears as +256.
  HIRValue* bits = b.LoadContext(offset, HIRTypeCode::I32);
  return b.Convert(b.Cast(bits, HIRTypeCode::F32), HIRTypeCode::F64, kNearest);
}
HIRValue* ToSingle(HIRBuilder& b, HIRValue* v, HIRRoundingMode mode = kNearest) {
  return b.Convert(v, HIRTypeCode::F32, mode);
}

class SinglePrecisionFoldTest : public ::testing::TestWithParam<PassCase> {};

// The fold is reached through SimplificationPass. Dead code elimination must follow, or the
// bypassed widenings and double operations would still be in the text. Values keep the numbers
// they were built with, so the expected text has gaps where instructions were removed.
TEST_P(SinglePrecisionFoldTest, Folds) {
  EXPECT_EQ(GetParam().expected,
            RunPasses(GetParam().build, std::make_unique<SimplificationPass>(),
                      std::make_unique<DeadCodeEliminationPass>()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SinglePrecisionFoldTest,
    ::testing::Values(
        PassCase{"RoundedProductOfWidenedSinglesIsASingleProduct",
                 [](HIRBuilder& b) {
                   // The first operand is built in its own statement, because C++ does not fix the
                   // order in which call arguments are evaluated and the value numbers depend on
                   // it.
                   HIRValue* a = Widened(b, 0x100);
                   HIRValue* p = b.Mul(a, Widened(b, 0x104));
                   // The double product is v6 and its rounding v7. The rounding is the instruction
                   // rewritten, so the single product prints as v7 and v6 disappears, along with
                   // the widenings v2 and v5. The outer convert back to double is not a rounding
                   // and stays.
                   b.StoreContext(0x120, b.Convert(ToSingle(b, p), HIRTypeCode::F64, kNearest));
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +256\n"
                 "  v1.f32 = cast v0.i32\n"
                 "  v3.i32 = load_context +260\n"
                 "  v4.f32 = cast v3.i32\n"
                 "  v7.f32 = mul v1.f32, v4.f32\n"
                 "  v8.f64 = convert.1 v7.f32\n"
                 "  store_context +288, v8.f64\n"},
        PassCase{"QuotientKeepsItsOperandOrderAndSqrtFolds",
                 [](HIRBuilder& b) {
                   HIRValue* a = Widened(b, 0x100);
                   HIRValue* c = Widened(b, 0x104);
                   // The dividend is the value loaded second, so swapped operands would show as v1
                   // before v4.
                   b.StoreContext(0x120, ToSingle(b, b.Div(c, a)));
                   // The same widened value feeds the square root, which checks the one-operand
                   // path: v8 is the double root and v9 the rounding that becomes the single one.
                   b.StoreContext(0x124, ToSingle(b, b.Sqrt(a)));
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +256\n"
                 "  v1.f32 = cast v0.i32\n"
                 "  v3.i32 = load_context +260\n"
                 "  v4.f32 = cast v3.i32\n"
                 "  v7.f32 = div v4.f32, v1.f32\n"
                 "  store_context +288, v7.f32\n"
                 "  v9.f32 = sqrt v1.f32\n"
                 "  store_context +292, v9.f32\n"},
        // A double operand may need more than single precision: the sum is
        // rounded once in double and once to single, as before.
        PassCase{"SumWithADoubleOperandStays",
                 [](HIRBuilder& b) {
                   // Loaded as a double, so there is no convert behind it to look through. One
                   // such operand is enough to stop the fold, and the widening v3 stays because
                   // the sum still reads it.
                   HIRValue* d = b.LoadContext(0x128, HIRTypeCode::F64);
                   HIRValue* s = b.Add(d, Widened(b, 0x100));
                   b.StoreContext(0x120, ToSingle(b, s));
                 },
                 "<entry>:\n"
                 "  v0.f64 = load_context +296\n"
                 "  v1.i32 = load_context +256\n"
                 "  v2.f32 = cast v1.i32\n"
                 "  v3.f64 = convert.1 v2.f32\n"
                 "  v4.f64 = add v0.f64, v3.f64\n"
                 "  v5.f32 = convert.1 v4.f64\n"
                 "  store_context +288, v5.f32\n"},
        PassCase{"StoreConversionOfAWidenedSingleIsTheSingle",
                 [](HIRBuilder& b) {
                   // The toward-zero convert is v3. It becomes a plain copy of v1, and the cast
                   // then reads v1 directly, so neither v2 nor v3 is left in the text.
                   HIRValue* s = ToSingle(b, Widened(b, 0x100), kToZero);
                   b.StoreContext(0x120, b.Cast(s, HIRTypeCode::I32));
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +256\n"
                 "  v1.f32 = cast v0.i32\n"
                 "  v4.i32 = cast v1.f32\n"
                 "  store_context +288, v4.i32\n"},
        // Rounding a widened single quiets a signalling NaN: kept where the
        // value leaves as it is, dropped where arithmetic quiets it anyway.
        PassCase{"RoundedWidenedSingleFeedsArithmeticDirectly",
                 [](HIRBuilder& b) {
                   HIRValue* a = ToSingle(b, Widened(b, 0x100));
                   HIRValue* c = ToSingle(b, Widened(b, 0x104));
                   // The value a fills the first and third slots, and both have to be replaced by
                   // v1. The rounding of c has no other use, so v6 and v7 go away.
                   b.StoreContext(0x120, b.MulAdd(a, c, a));
                   // This store needs the rounded value itself, so v2 and v3 stay although the
                   // multiply-add no longer reads them.
                   b.StoreContext(0x124, a);
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +256\n"
                 "  v1.f32 = cast v0.i32\n"
                 "  v2.f64 = convert.1 v1.f32\n"
                 "  v3.f32 = convert.1 v2.f64\n"
                 "  v4.i32 = load_context +260\n"
                 "  v5.f32 = cast v4.i32\n"
                 "  v8.f32 = mul_add v1.f32, v5.f32, v1.f32\n"
                 "  store_context +288, v8.f32\n"
                 "  store_context +292, v3.f32\n"}));

}  // namespace
}  // namespace cvr::cpu::compiler::passes
