/*
 * Runs constant propagation over small hand-built functions and checks the outcome in two ways.
 * The table cases compare the printed function after Propagate has run this pass alone, with Late
 * supplying constants the builder has not folded. The agreement tests hide a constant in the
 * context, run promotion and simplification first, and inspect the value that reaches the result
 * slot, so that folding in the pass can be held against a fixed answer and, for truth tests,
 * against the builder's own folding. Printed value numbers also count values that were folded
 * away, so an extra value in a case shifts the numbers after it.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/constant_propagation_pass.h"
#include "calvora/cpu/compiler/passes/context_promotion_pass.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"
#include "calvora/cpu/compiler/passes/simplification_pass.h"
#include "calvora/cpu/hir/block.h"

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;
using testing::PassCase;
using testing::RunPasses;

// The builder folds most constant operations itself; `sub` it leaves alone,
// so x - 0 hands the pass a constant that only it can see.
HIRValue* Late(HIRBuilder& b, HIRValue* constant) {
  // The zero takes the constant's own type so that both operands of the sub match. A constant made
  // just for the call, the zero and the sub use three value numbers, which is why the load in
  // FalseBranchRemoved prints as v3.
  return b.Sub(constant, b.LoadZero(constant->type));
}
HIRValue* I32(HIRBuilder& b, int32_t v) { return b.LoadConstantInt32(v); }
HIRValue* I64(HIRBuilder& b, int64_t v) { return b.LoadConstantInt64(v); }
// A register load gives a value the pass cannot know, for cases where something must stay
// non-constant. Offset 0x38 prints as +56.
HIRValue* R3(HIRBuilder& b) { return b.LoadContext(0x38, HIRTypeCode::I64); }
// The store makes the result visible in the printed text, as either a constant or a value number.
// Offset 0x48 prints as +72.
void Out(HIRBuilder& b, HIRValue* v) { b.StoreContext(0x48, v); }

// Runs the pass with no other pass before or after it, so whatever the expected text lacks was
// removed by this pass and whatever is left over was not its to clean up.
std::string Propagate(const testing::BuildFn& build) {
  return RunPasses(build, std::make_unique<ConstantPropagationPass>());
}

class ConstantPropagationTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(ConstantPropagationTest, Folds) {
  EXPECT_EQ(GetParam().expected, Propagate(GetParam().build));
}

// These cases cover instructions that take a condition or a target. The last argument turns each
// case's name into the test name, so names must be unique within a suite and use only characters
// that gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Control, ConstantPropagationTest,
    ::testing::Values(
        PassCase{"FalseBranchRemoved",
                 [](HIRBuilder& b) {
                   // The zero condition means the branch is not taken, so control must fall
                   // through to the load and store. CloseBlocks gives each block that falls
                   // through an explicit branch.2 to its successor, which is what remains at the
                   // end of the entry block once branch_true is gone.
                   HIRLabel* target = b.CreateLabel();
                   b.BranchTrue(Late(b, b.LoadConstantInt8(0)), target);
                   Out(b, R3(b));
                   b.PlaceLabel(target);
                   b.Return();
                   b.CloseBlocks();
                 },
                 "<entry>:\n"
                 "  branch.2 label1\n"
                 "label1:\n"
                 "  v3.i64 = load_context +56\n"
                 "  store_context +72, v3.i64\n"
                 "  branch.2 label0\n"
                 "label0:\n"
                 "  return\n"},
        PassCase{"TrueBranchBecomesBranch",
                 [](HIRBuilder& b) {
                   // A condition of 1 leaves a plain branch to the same label, with the condition
                   // operand dropped.
                   HIRLabel* target = b.CreateLabel();
                   b.BranchTrue(Late(b, b.LoadConstantInt8(1)), target);
                   b.PlaceLabel(target);
                   b.Return();
                 },
                 "<entry>:\n"
                 "  branch label0\n"
                 "label0:\n"
                 "  return\n"},
        PassCase{"BranchFalseOnZeroBecomesBranch",
                 [](HIRBuilder& b) {
                   // The sense is reversed here: zero is the value that takes a branch_false, so
                   // this must end up as a plain branch and not be removed.
                   HIRLabel* target = b.CreateLabel();
                   b.BranchFalse(Late(b, b.LoadConstantInt8(0)), target);
                   b.PlaceLabel(target);
                   b.Return();
                 },
                 "<entry>:\n"
                 "  branch label0\n"
                 "label0:\n"
                 "  return\n"},
        PassCase{"TrueIndirectCallBecomesIndirectCall",
                 [](HIRBuilder& b) {
                   // Only the condition is constant. The target comes from a register, so the call
                   // loses its condition but stays indirect, and its load must survive.
                   b.CallIndirectTrue(Late(b, b.LoadConstantInt8(1)), R3(b));
                   b.Return();
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  call_indirect v0.i64\n"
                 "<block1>:\n"
                 "  return\n"},
        PassCase{"FalseTrapRemoved",
                 [](HIRBuilder& b) {
                   // The trap disappears, but the block boundary it made does not: the return
                   // still sits in a second block, and the entry block prints empty.
                   b.TrapTrue(Late(b, b.LoadConstantInt8(0)));
                   b.Return();
                 },
                 "<entry>:\n"
                 "<block1>:\n"
                 "  return\n"},
        PassCase{"IndirectCallWithoutCpuStays",
                 [](HIRBuilder& b) {
                   // The target is a constant without any help from Late, and the call still keeps
                   // its indirect form with that constant as the operand.
                   b.CallIndirect(I64(b, 0x80001000));
                   b.Return();
                 },
                 "<entry>:\n"
                 "  call_indirect 80001000\n"
                 "<block1>:\n"
                 "  return\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Results are printed in hexadecimal at the width of the type. Signed division truncates toward
// zero, so -7 / 2 is -3, or FFFFFFFD. A zero divisor and the most negative value divided by -1
// have no defined result in C++, so those divisions must stay in the function. A 32-bit shift uses
// the low five bits of its amount: 33 & 31 is 1, and 1 shifted left by 1 is 2. For the high
// multiply, -2 * 3 is -6, whose upper 32 bits are all ones.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ConstantPropagationTest,
    ::testing::Values(
        PassCase{"ChainFoldsInOneSweep",
                 [](HIRBuilder& b) {
                   // The mul can only fold if both subs before it have already become constants: 6
                   // * 7 is 42, or 2A. One run of the pass has to be enough, as Propagate does not
                   // repeat it.
                   HIRValue* a = Late(b, I32(b, 6));
                   Out(b, b.Mul(a, Late(b, I32(b, 7))));
                 },
                 "<entry>:\n"
                 "  store_context +72, 2A\n"},
        PassCase{"SignedDivision",
                 [](HIRBuilder& b) { Out(b, b.Div(Late(b, I32(b, -7)), I32(b, 2))); },
                 "<entry>:\n"
                 "  store_context +72, FFFFFFFD\n"},
        PassCase{"UnsignedDivision",
                 [](HIRBuilder& b) {
                   // Read as unsigned, -8 is FFFFFFF8, and half of that is 7FFFFFFC. A signed
                   // division would give -4, or FFFFFFFC, so the result shows that the flag is
                   // honoured.
                   Out(b, b.Div(Late(b, I32(b, -8)), I32(b, 2), kHIRArithmeticUnsigned));
                 },
                 "<entry>:\n"
                 "  store_context +72, 7FFFFFFC\n"},
        PassCase{"DivisionByZeroLeftForRunTime",
                 [](HIRBuilder& b) { Out(b, b.Div(Late(b, I32(b, 7)), I32(b, 0))); },
                 "<entry>:\n"
                 "  v4.i32 = div 7, 0\n"
                 "  store_context +72, v4.i32\n"},
        PassCase{"MostNegativeByMinusOneLeftForRunTime",
                 [](HIRBuilder& b) { Out(b, b.Div(Late(b, I32(b, INT32_MIN)), I32(b, -1))); },
                 "<entry>:\n"
                 "  v4.i32 = div 80000000, FFFFFFFF\n"
                 "  store_context +72, v4.i32\n"},
        PassCase{"MostNegativeI64ByMinusOneLeftForRunTime",
                 [](HIRBuilder& b) { Out(b, b.Div(Late(b, I64(b, INT64_MIN)), I64(b, -1))); },
                 "<entry>:\n"
                 "  v4.i64 = div 8000000000000000, FFFFFFFFFFFFFFFF\n"
                 "  store_context +72, v4.i64\n"},
        PassCase{"ShiftAmountMasked",
                 [](HIRBuilder& b) { Out(b, b.Shl(Late(b, I32(b, 1)), b.LoadConstantInt8(33))); },
                 "<entry>:\n"
                 "  store_context +72, 2\n"},
        PassCase{"ArithmeticShiftKeepsSign",
                 [](HIRBuilder& b) { Out(b, b.Sha(Late(b, I32(b, -16)), b.LoadConstantInt8(2))); },
                 "<entry>:\n"
                 "  store_context +72, FFFFFFFC\n"},
        PassCase{"SquareRootAndReciprocal",
                 [](HIRBuilder& b) {
                   // One late constant feeds both instructions, so its folded value must reach
                   // every use: the root of 4 is 2, and the reciprocal root is 1 / 2.
                   HIRValue* four = Late(b, b.LoadConstantFloat64(4.0));
                   b.StoreContext(0x128, b.Sqrt(four));
                   b.StoreContext(0x130, b.RSqrt(four));
                 },
                 "<entry>:\n"
                 "  store_context +296, 2.000000\n"
                 "  store_context +304, 0.500000\n"},
        PassCase{"MultiplyHighSigned",
                 [](HIRBuilder& b) { Out(b, b.MulHi(Late(b, I32(b, -2)), I32(b, 3))); },
                 "<entry>:\n"
                 "  store_context +72, FFFFFFFF\n"},
        PassCase{"ByteSwapReversesBytes",
                 [](HIRBuilder& b) { Out(b, b.ByteSwap(I32(b, 0x11223344))); },
                 "<entry>:\n"
                 "  store_context +72, 44332211\n"},
        PassCase{"CountLeadingZeros",
                 [](HIRBuilder& b) { Out(b, b.CountLeadingZeros(I32(b, 0x00F00000))); },
                 "<entry>:\n"
                 "  store_context +72, 8\n"},
        PassCase{"XorWithItselfIsZero",
                 [](HIRBuilder& b) {
                   // The xor is appended by hand, which keeps any folding in a builder call out of
                   // the way. Its operand is unknown, so the zero follows only from both sources
                   // being the same value. The load stays although nothing uses it any more,
                   // because this pass does not remove it.
                   HIRValue* x = R3(b);
                   HIRValue* dest = b.NewValue(HIRTypeCode::I64);
                   HIRInstruction* instr = b.AppendInstruction(HIROpcode::Xor, 0, dest);
                   instr->SetSrc1(x);
                   instr->SetSrc2(x);
                   Out(b, dest);
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  store_context +72, 0\n"},
        PassCase{"V128ArithmeticLeftAlone",
                 [](HIRBuilder& b) {
                   // Neither rule used for scalars applies here: the first sub has two constant
                   // operands and the second subtracts a value from itself, yet both must be left
                   // in place.
                   HIRValue* v = Late(b, b.LoadZeroVec128());
                   b.StoreContext(0x220, b.Sub(v, v));
                 },
                 "<entry>:\n"
                 "  v2.v128 = sub (0.000000,0.000000,0.000000,0.000000), (0.000000,0.000000,0.000000,0.000000)\n"
                 "  v3.v128 = sub v2.v128, v2.v128\n"
                 "  store_context +544, v3.v128\n"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Selection, ConstantPropagationTest,
    ::testing::Values(
        PassCase{"SelectOfNonConstantBecomesAssign",
                 [](HIRBuilder& b) {
                   // The condition picks the first value, which is a register load. With no
                   // constant to fold to, the select is rewritten in place as an assign, so its
                   // result v5 keeps its number and the store needs no change.
                   Out(b, b.Select(Late(b, b.LoadConstantInt8(1)), R3(b), I64(b, 5)));
                 },
                 "<entry>:\n"
                 "  v1.i64 = load_context +56\n"
                 "  v5.i64 = assign v1.i64\n"
                 "  store_context +72, v5.i64\n"},
        PassCase{"SelectOfConstantFolds",
                 [](HIRBuilder& b) {
                   // The zero condition picks the second value, the constant 5. An unknown value
                   // on the side not taken does not prevent the fold.
                   Out(b, b.Select(Late(b, b.LoadConstantInt8(0)), R3(b), I64(b, 5)));
                 },
                 "<entry>:\n"
                 "  v1.i64 = load_context +56\n"
                 "  store_context +72, 5\n"},
        PassCase{"CompareSignedAndUnsigned",
                 [](HIRBuilder& b) {
                   // As an I8, -1 has the bits FF. The signed compare sees -1 < 1 and gives 1,
                   // while the unsigned one sees 255 < 1 and gives 0.
                   HIRValue* minus_one = Late(b, b.LoadConstantInt8(-1));
                   b.StoreContext(0xA24, b.CompareSLT(minus_one, b.LoadConstantInt8(1)));
                   b.StoreContext(0xA25, b.CompareULT(minus_one, b.LoadConstantInt8(1)));
                 },
                 "<entry>:\n"
                 "  store_context +2596, 1\n"
                 "  store_context +2597, 0\n"},
        PassCase{"AddCarryOfZerosIsTheCarry",
                 [](HIRBuilder& b) {
                   // The carry is unknown, but 0 + 0 + carry is the carry itself. It is an I8 and
                   // the sum an I64, so a widening instruction is needed and a plain assign would
                   // not do.
                   HIRValue* carry = b.LoadContext(0xA20, HIRTypeCode::I8);
                   HIRValue* zero = Late(b, b.LoadZero(HIRTypeCode::I64));
                   Out(b, b.AddWithCarry(zero, zero, carry));
                 },
                 "<entry>:\n"
                 "  v0.i8 = load_context +2592\n"
                 "  v4.i64 = zero_extend v0.i8\n"
                 "  store_context +72, v4.i64\n"},
        // A constant carry is zero-extended, never sign-extended.
        PassCase{"AddCarryOfZerosAndConstantCarryFolds",
                 [](HIRBuilder& b) {
                   // The carry byte FF must add 255. Sign extension would make it -1 and store
                   // FFFFFFFFFFFFFFFF.
                   HIRValue* carry = Late(b, b.LoadConstantInt8(-1));
                   HIRValue* zero = Late(b, b.LoadZero(HIRTypeCode::I64));
                   Out(b, b.AddWithCarry(zero, zero, carry));
                 },
                 "<entry>:\n"
                 "  store_context +72, FF\n"},
        PassCase{"ExtensionsOfConstants",
                 [](HIRBuilder& b) {
                   // The byte 80 has its top bit set, so the two extensions differ: 128 when
                   // zero-extended and -128 when sign-extended.
                   HIRValue* byte = Late(b, b.LoadConstantInt8(-128));
                   b.StoreContext(0x40, b.ZeroExtend(byte, HIRTypeCode::I64));
                   b.StoreContext(0x48, b.SignExtend(byte, HIRTypeCode::I64));
                 },
                 "<entry>:\n"
                 "  store_context +64, 80\n"
                 "  store_context +72, FFFFFFFFFFFFFF80\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// -- The pass folds as the builder does -------------------------------------------

constexpr size_t kHiddenSlot = 0x220;  // v0
// The slots are 16 bytes apart, so a V128 in the hidden slot ends just before this one and neither
// store overlaps the other.
constexpr size_t kResultSlot = 0x230;  // v1

// A constant the builder does not see: stored to the context and loaded
// back, so that only context promotion hands it to the folding pass.
HIRValue* Hidden(HIRBuilder& b, HIRValue* constant) {
  // The load must have the constant's own type, since promotion forwards a stored value only to a
  // load of the same type.
  b.StoreContext(kHiddenSlot, constant);
  return b.LoadContext(kHiddenSlot, constant->type);
}

// Writes the raw bits over a zero of the requested type, which allows patterns such as -0.0 or a
// NaN without any floating-point conversion. Narrower types take their bits from the bottom of
// `low`, and `high` matters only for V128. The bits must be in place before the value is passed to
// a builder call, because the builder may fold with them at once.
HIRValue* Constant(HIRBuilder& b, HIRTypeCode type, uint64_t low, uint64_t high = 0) {
  HIRValue* v = b.LoadZero(type);
  v->constant.v128.u64[0] = low;
  v->constant.v128.u64[1] = high;
  return v;
}

// Builds the function, runs the passes of the pipeline up to constant
// propagation, and answers the value last stored to kResultSlot.
const HIRValue* FoldedResult(HIRBuilder& b, const std::function<HIRValue*(HIRBuilder&)>& build) {
  b.StoreContext(kResultSlot, build(b));
  PassRunner runner(nullptr);
  // Promotion has to come first: it turns the hidden load into an assign of the stored constant,
  // and without that the folding pass would see only an unknown load.
  runner.AddPass(std::make_unique<ContextPromotionPass>());
  runner.AddPass(std::make_unique<SimplificationPass>());
  runner.AddPass(std::make_unique<ConstantPropagationPass>());
  runner.Compile(&b);
  // Stays null if no store to the result slot is found, so callers check the pointer before
  // reading through it.
  const HIRValue* stored = nullptr;
  for (HIRBlock* block = b.first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      // The store that hid the constant can still be in the function, so the offset must be
      // compared as well as the opcode.
      if (instr->opcode->number == static_cast<uint32_t>(HIROpcode::StoreContext) &&
          instr->src1.offset == kResultSlot) {
        stored = instr->src2.value;
      }
    }
  }
  return stored;
}

// `low` and `high` are the raw bits handed to Constant. `truth` is the answer of IsTrue, and
// IsFalse must give the opposite.
struct TruthCase {
  const char* what;
  HIRTypeCode type;
  uint64_t low, high;
  bool truth;  // what the generated code's test answers
};

// Every bit counts: -0.0, a NaN and a V128 with one bit set are true.
const TruthCase kTruthCases[] = {
    {"I8 zero", HIRTypeCode::I8, 0, 0, false},
    {"I8 top bit", HIRTypeCode::I8, 0x80, 0, true},
    {"I16 top bit", HIRTypeCode::I16, 0x8000, 0, true},
    {"I32 top bit", HIRTypeCode::I32, 0x80000000u, 0, true},
    {"I64 high word", HIRTypeCode::I64, 1ull << 32, 0, true},
    {"I64 zero", HIRTypeCode::I64, 0, 0, false},
    {"F32 +0.0", HIRTypeCode::F32, 0, 0, false},
    {"F32 -0.0", HIRTypeCode::F32, 0x80000000u, 0, true},
    {"F64 -0.0", HIRTypeCode::F64, 0x8000000000000000ull, 0, true},
    {"F64 NaN", HIRTypeCode::F64, 0x7FF8000000000000ull, 0, true},
    {"V128 zero", HIRTypeCode::V128, 0, 0, false},
    {"V128 top bit", HIRTypeCode::V128, 0, 1ull << 63, true},
    {"V128 low bit", HIRTypeCode::V128, 1, 0, true},
};

TEST(ConstantPropagationAgreementTest, TruthTestsFoldAsTheBuilderFoldsThem) {
  for (const TruthCase& c : kTruthCases) {
    for (bool is_true : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (is_true ? " is_true" : " is_false"));
      auto test = [&](HIRBuilder& b, HIRValue* v) {
        return is_true ? b.IsTrue(v) : b.IsFalse(v);
      };
      // The expected byte is 1 when the value's truth matches the question. For -0.0, which is
      // true, IsTrue gives 1 and IsFalse 0; for zero it is the other way round.
      const uint8_t expected = c.truth == is_true ? 1 : 0;
      HIRBuilder direct;
      // No pass runs on this builder, so the result must already be constant when the call
      // returns.
      const HIRValue* by_builder = test(direct, Constant(direct, c.type, c.low, c.high));
      ASSERT_TRUE(by_builder->IsConstant());
      EXPECT_EQ(by_builder->constant.u8, expected);
      HIRBuilder late;
      const HIRValue* by_pass = FoldedResult(late, [&](HIRBuilder& b) {
        // The same bits go through the context, so here the test instruction is still in the
        // function when the passes start.
        return test(b, Hidden(b, Constant(b, c.type, c.low, c.high)));
      });
      ASSERT_TRUE(by_pass && by_pass->IsConstant());
      EXPECT_EQ(by_pass->type, HIRTypeCode::I8);
      EXPECT_EQ(by_pass->constant.u8, expected);
    }
  }
}

// A vector select takes its second operand's bits where the mask is set and
// its first operand's where it is clear, also when the mask only becomes a
// constant in the pass.
TEST(ConstantPropagationAgreementTest, VectorSelectFoldsByTheMasksBits) {
  // The digits tell the operands and the halves of each word apart. With the mixed mask, A gives
  // 0000111100002222 and B gives 3333000044440000, which combine to 3333111144442222.
  constexpr uint64_t kA = 0x1111111122222222ull, kB = 0x3333333344444444ull;
  const struct {
    const char* what;
    uint64_t mask;
    uint64_t expected;
  } cases[] = {
      {"no bit set", 0, kA},
      {"every bit set", ~0ull, kB},
      {"mixed", 0xFFFF0000FFFF0000ull,
       (kA & 0x0000FFFF0000FFFFull) | (kB & 0xFFFF0000FFFF0000ull)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HIRBuilder b;
    const HIRValue* result = FoldedResult(b, [&](HIRBuilder& f) {
      // Only the mask is hidden. Both operands are plain constants, so the mask is all the builder
      // lacks to fold the select itself.
      return f.Select(Hidden(f, Constant(f, HIRTypeCode::V128, c.mask, c.mask)),
                      Constant(f, HIRTypeCode::V128, kA, kA),
                      Constant(f, HIRTypeCode::V128, kB, kB));
    });
    ASSERT_TRUE(result && result->IsConstant());
    EXPECT_EQ(result->type, HIRTypeCode::V128);
    // Mask and operands repeat the same 64 bits in both halves, so one expected word serves for
    // both checks.
    EXPECT_EQ(result->constant.v128.u64[0], c.expected);
    EXPECT_EQ(result->constant.v128.u64[1], c.expected);
  }
}

}  // namespace
}  // namespace cvr::cpu::compiler::passes
