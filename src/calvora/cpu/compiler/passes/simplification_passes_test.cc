// Simplification, memory-sequence combination and dead-code elimination.
#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/dead_code_elimination_pass.h"
#include "calvora/cpu/compiler/passes/memory_sequence_combination_pass.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"
#include "calvora/cpu/compiler/passes/simplification_pass.h"

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;
using testing::PassCase;
using testing::RunPasses;

// Reads the same context offset as W3 at twice the width, shown as +56 in the dumps. A call
// appends a fresh load and does not reuse an earlier one, so calling a helper twice gives two
// values.
HIRValue* R3(HIRBuilder& b) { return b.LoadContext(0x38, HIRTypeCode::I64); }
HIRValue* W3(HIRBuilder& b) { return b.LoadContext(0x38, HIRTypeCode::I32); }
HIRValue* Address(HIRBuilder& b) { return b.LoadContext(0x40, HIRTypeCode::I64); }

class SimplificationTest : public ::testing::TestWithParam<PassCase> {};

// Builds the HIR of one row, runs this single pass on it and compares the text. No dead-code
// elimination follows, so instructions whose result has lost its readers are still expected in the
// output.
TEST_P(SimplificationTest, Simplifies) {
  EXPECT_EQ(GetParam().expected,
            RunPasses(GetParam().build, std::make_unique<SimplificationPass>()));
}

// Constants appear in the dumps as hexadecimal operands, not as instructions, but they still use
// up a value number, which is why v0 or v4 is missing from some cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimplificationTest,
    ::testing::Values(
        PassCase{"TruncateOfSignExtendIsTheSource",
                 [](HIRBuilder& b) {
                   HIRValue* x = W3(b);
                   HIRValue* wide = b.SignExtend(x, HIRTypeCode::I64);
                   // The widening started from an i32, the type this truncate gives, so the
                   // truncate becomes an assign of v0. The store comes later in the same sweep and
                   // is pointed straight at v0.
                   b.StoreContext(0x48, b.Truncate(wide, HIRTypeCode::I32));
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +56\n"
                 "  v1.i64 = sign_extend v0.i32\n"
                 "  v2.i32 = assign v0.i32\n"
                 "  store_context +72, v0.i32\n"},
        PassCase{"TruncateNarrowerThanSourceStays",
                 [](HIRBuilder& b) {
                   HIRValue* wide = b.ZeroExtend(W3(b), HIRTypeCode::I64);
                   // The source is i32 but the result is i16. An assign cannot change the type, so
                   // the pair does not cancel.
                   b.StoreContext(0x48, b.Truncate(wide, HIRTypeCode::I16));
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +56\n"
                 "  v1.i64 = zero_extend v0.i32\n"
                 "  v2.i16 = truncate v1.i64\n"
                 "  store_context +72, v2.i16\n"},
        PassCase{"SwapOfSwapThroughAssign",
                 [](HIRBuilder& b) {
                   HIRValue* once = b.ByteSwap(W3(b));
                   // The pair is looked for before operands are forwarded, so the search from the
                   // outer swap must itself see through v2 to reach the inner one.
                   b.StoreContext(0x48, b.ByteSwap(b.Assign(once)));
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +56\n"
                 "  v1.i32 = byte_swap v0.i32\n"
                 "  v2.i32 = assign v1.i32\n"
                 "  v3.i32 = assign v0.i32\n"
                 "  store_context +72, v0.i32\n"},
        PassCase{"OperandsSkipAssignChains",
                 [](HIRBuilder& b) {
                   HIRValue* x = R3(b);
                   HIRValue* copy = b.Assign(b.Assign(x));
                   b.StoreContext(0x48, b.Add(copy, copy));
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  v1.i64 = assign v0.i64\n"
                 "  v2.i64 = assign v0.i64\n"
                 "  v3.i64 = add v0.i64, v0.i64\n"
                 "  store_context +72, v3.i64\n"},
        // The conditional opcodes test the value behind a truth test.
        PassCase{"BranchTrueOfIsFalseBranchesOnFalse",
                 [](HIRBuilder& b) {
                   HIRLabel* target = b.CreateLabel();
                   // is_false turns the sense of the test, so branch_true becomes branch_false on
                   // the i32 itself. The i8 result is left unread.
                   b.BranchTrue(b.IsFalse(W3(b)), target);
                   b.PlaceLabel(target);
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +56\n"
                 "  v1.i8 = is_false v0.i32\n"
                 "  branch_false v0.i32, label0\n"
                 "label0:\n"},
        PassCase{"BranchFalseOfTestsThroughAssigns",
                 [](HIRBuilder& b) {
                   HIRLabel* target = b.CreateLabel();
                   // Two tests peel off in one loop: is_true keeps branch_false and moves its
                   // condition to v1, then is_false flips it to branch_true on v0. For v0 = 0, v2
                   // is 1 and branch_false does not jump, just as branch_true on 0 does not.
                   HIRValue* test = b.IsTrue(b.IsFalse(R3(b)));
                   b.BranchFalse(b.Assign(test), target);
                   b.PlaceLabel(target);
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  v1.i8 = is_false v0.i64\n"
                 "  v2.i8 = is_true v1.i8\n"
                 "  v3.i8 = assign v2.i8\n"
                 "  branch_true v0.i64, label0\n"
                 "label0:\n"},
        PassCase{"TrapTrueTakesIsTrueButNotIsFalse",
                 [](HIRBuilder& b) {
                   b.TrapTrue(b.IsTrue(W3(b)));
                   // Taking the tested value here would need a trap that fires on zero, so the
                   // is_false result stays the condition. The trap above ended its block, which
                   // puts this part in block1.
                   b.TrapTrue(b.IsFalse(W3(b)));
                 },
                 "<entry>:\n"
                 "  v0.i32 = load_context +56\n"
                 "  v1.i8 = is_true v0.i32\n"
                 "  trap_true v0.i32\n"
                 "<block1>:\n"
                 "  v2.i32 = load_context +56\n"
                 "  v3.i8 = is_false v2.i32\n"
                 "  trap_true v3.i8\n"},
        // A rotate masked to what a shift keeps is the shift.
        PassCase{"RotateMaskedAsShiftLeftIsShl",
                 [](HIRBuilder& b) {
                   HIRValue* r = b.RotateLeft(W3(b), b.LoadConstantInt8(2));
                   HIRValue* w = b.ZeroExtend(r, HIRTypeCode::I64);
                   // Rotating by 2 brings the top two bits round to bits 0 and 1. The mask equals
                   // 0xFFFFFFFF << 2 cut to 32 bits and drops just those, which leaves x << 2: the
                   // rotate turns into shl with the same amount and the and into a copy.
                   b.StoreContext(0x48, b.And(w, b.LoadConstantUint64(0xFFFFFFFC)));
                 },
                 "<entry>:\n"
                 "  v1.i32 = load_context +56\n"
                 "  v2.i32 = shl v1.i32, 2\n"
                 "  v3.i64 = zero_extend v2.i32\n"
                 "  v5.i64 = assign v3.i64\n"
                 "  store_context +72, v3.i64\n"},
        PassCase{"RotateMaskedAsShiftRightIsShr",
                 [](HIRBuilder& b) {
                   // Rotating left by 24 equals rotating right by 8: 0x12345678 becomes
                   // 0x78123456, and the mask 0xFFFFFF leaves 0x123456, which is x >> 8. The
                   // amount therefore changes from 24 to 32 - 24 = 8.
                   HIRValue* r = b.RotateLeft(W3(b), b.LoadConstantInt8(24));
                   HIRValue* w = b.ZeroExtend(r, HIRTypeCode::I64);
                   b.StoreContext(0x48, b.And(b.LoadConstantUint64(0xFFFFFF), w));
                 },
                 "<entry>:\n"
                 "  v1.i32 = load_context +56\n"
                 "  v2.i32 = shr v1.i32, 8\n"
                 "  v3.i64 = zero_extend v2.i32\n"
                 "  v5.i64 = assign v3.i64\n"
                 "  store_context +72, v3.i64\n"},
        // A mask below 2^32 reads through a truncation to 32 bits and back;
        // a wider one does not.
        PassCase{"LowMaskReadsThroughTheLowWord",
                 [](HIRBuilder& b) {
                   HIRValue* x = R3(b);
                   HIRValue* w = b.ZeroExtend(b.Truncate(x, HIRTypeCode::I32), HIRTypeCode::I64);
                   b.StoreContext(0x48, b.And(b.LoadConstantUint64(0xFF), w));
                   // Bit 32 of this mask is set. In w that bit is zero, but in x it may be one, so
                   // reading x here could change the result.
                   b.StoreContext(0x50, b.And(w, b.LoadConstantUint64(0x1FFFFFFFFull)));
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  v1.i32 = truncate v0.i64\n"
                 "  v2.i64 = zero_extend v1.i32\n"
                 "  v4.i64 = and FF, v0.i64\n"
                 "  store_context +72, v4.i64\n"
                 "  v6.i64 = and v2.i64, 1FFFFFFFF\n"
                 "  store_context +80, v6.i64\n"},
        // Another mask, or another reader of the rotate, keeps the rotate.
        PassCase{"RotateWithOtherMaskOrReaderStays",
                 [](HIRBuilder& b) {
                   HIRValue* r = b.RotateLeft(W3(b), b.LoadConstantInt8(4));
                   HIRValue* w = b.ZeroExtend(r, HIRTypeCode::I64);
                   // For a rotate by 4 the masks that fit are 0xFFFFFFF0 and 0xF. This one also
                   // clears bit 4, which the left shift would keep, so the shift alone would not
                   // give the same result.
                   b.StoreContext(0x48, b.And(w, b.LoadConstantUint64(0xFFFFFFE0)));
                   HIRValue* s = b.RotateLeft(W3(b), b.LoadConstantInt8(4));
                   b.StoreContext(0x50, b.And(b.ZeroExtend(s, HIRTypeCode::I64),
                                              b.LoadConstantUint64(0xFFFFFFF0)));
                   // The mask above fits a shift by 4, but this store needs the rotated value with
                   // its top bits brought round. Changing the rotate in place would change what is
                   // stored here.
                   b.StoreContext(0x58, s);
                 },
                 "<entry>:\n"
                 "  v1.i32 = load_context +56\n"
                 "  v2.i32 = rotate_left v1.i32, 4\n"
                 "  v3.i64 = zero_extend v2.i32\n"
                 "  v5.i64 = and v3.i64, FFFFFFE0\n"
                 "  store_context +72, v5.i64\n"
                 "  v7.i32 = load_context +56\n"
                 "  v8.i32 = rotate_left v7.i32, 4\n"
                 "  v10.i64 = zero_extend v8.i32\n"
                 "  v11.i64 = and v10.i64, FFFFFFF0\n"
                 "  store_context +80, v11.i64\n"
                 "  store_context +88, v8.i32\n"},
        PassCase{"VectorTruthTestStays",
                 [](HIRBuilder& b) {
                   HIRLabel* target = b.CreateLabel();
                   // The conditional opcodes cannot test a V128, so the branch keeps the i8 that
                   // is_false makes of it.
                   b.BranchTrue(b.IsFalse(b.LoadContext(0x200, HIRTypeCode::V128)), target);
                   b.PlaceLabel(target);
                 },
                 "<entry>:\n"
                 "  v0.v128 = load_context +512\n"
                 "  v1.i8 = is_false v0.v128\n"
                 "  branch_true v1.i8, label0\n"
                 "label0:\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class MemorySequenceCombinationTest : public ::testing::TestWithParam<PassCase> {};

// A suffix .1 on a load or store is the flag that makes the access swap bytes. A swap taken over
// this way remains in the text as an assign or as an unread byte_swap.
TEST_P(MemorySequenceCombinationTest, Combines) {
  EXPECT_EQ(GetParam().expected,
            RunPasses(GetParam().build, std::make_unique<MemorySequenceCombinationPass>()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemorySequenceCombinationTest,
    ::testing::Values(
        PassCase{"SwapAfterLoadBecomesFlag",
                 [](HIRBuilder& b) {
                   HIRValue* v = b.Load(Address(b), HIRTypeCode::I32);
                   // The swap is the only reader of v, so the load can do the swapping and the
                   // byte_swap becomes an assign. The store still reads v2, because this pass does
                   // not forward copies.
                   b.StoreContext(0x48, b.ByteSwap(v));
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +64\n"
                 "  v1.i32 = load.1 v0.i64\n"
                 "  v2.i32 = assign v1.i32\n"
                 "  store_context +72, v2.i32\n"},
        PassCase{"LoadWithOtherUserUnchanged",
                 [](HIRBuilder& b) {
                   HIRValue* v = b.Load(Address(b), HIRTypeCode::I32);
                   b.StoreContext(0x48, b.ByteSwap(v));
                   // This reader needs v unswapped, so the load cannot be made to swap without
                   // changing what is stored here.
                   b.StoreContext(0x50, v);
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +64\n"
                 "  v1.i32 = load v0.i64\n"
                 "  v2.i32 = byte_swap v1.i32\n"
                 "  store_context +72, v2.i32\n"
                 "  store_context +80, v1.i32\n"},
        PassCase{"UnusedLoadUnchanged",
                 [](HIRBuilder& b) { b.Load(Address(b), HIRTypeCode::I64); },
                 "<entry>:\n"
                 "  v0.i64 = load_context +64\n"
                 "  v1.i64 = load v0.i64\n"},
        PassCase{"SwapBeforeStoreBecomesFlag",
                 [](HIRBuilder& b) {
                   HIRValue* address = Address(b);
                   // The store takes the operand of the swap, v2, and swaps while writing. The
                   // assign behind it is not skipped, and the byte_swap stays without a reader.
                   b.Store(address, b.ByteSwap(b.Assign(R3(b))));
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +64\n"
                 "  v1.i64 = load_context +56\n"
                 "  v2.i64 = assign v1.i64\n"
                 "  v3.i64 = byte_swap v2.i64\n"
                 "  store.1 v0.i64, v2.i64\n"},
        PassCase{"StoreOfConstantUnchanged",
                 [](HIRBuilder& b) { b.Store(Address(b), b.LoadConstantInt32(5)); },
                 "<entry>:\n"
                 "  v1.i64 = load_context +64\n"
                 "  store v1.i64, 5\n"},
        // Constant bytes at consecutive offsets, as a condition field's
        // flags: four bytes join, the fifth is left; the bytes go in host
        // order.
        PassCase{"ConstantContextBytesJoin",
                 [](HIRBuilder& b) {
                   for (int n = 0; n < 5; ++n) {
                     // The first byte lands in the lowest bits: 1, 2, 3 and 4 join to 0x04030201,
                     // printed without its leading zero. The fifth keeps its own store at 0xA24 +
                     // 4 = 0xA28, or +2600.
                     b.StoreContext(0xA24 + n, b.LoadConstantInt8(int8_t(n + 1)));
                   }
                 },
                 "<entry>:\n"
                 "  store_context +2596, 4030201\n"
                 "  store_context +2600, 5\n"},
        PassCase{"EightContextBytesJoinIntoOneStore",
                 [](HIRBuilder& b) {
                   for (int n = 0; n < 8; ++n) {
                     // From 0xF0 up the top bit of a byte is set, so a join that sign-extended the
                     // bytes would spoil the upper part of the word.
                     b.StoreContext(0xA20 + n, b.LoadConstantUint8(uint8_t(0xF0 + n)));
                   }
                 },
                 "<entry>:\n"
                 "  store_context +2592, F7F6F5F4F3F2F1F0\n"},
        // A computed byte, a gap in the offsets or an instruction between
        // the stores ends the run.
        PassCase{"ContextBytesJoinOnlyWhenAdjacentAndConstant",
                 [](HIRBuilder& b) {
                   b.StoreContext(0xA24, b.LoadConstantInt8(1));
                   b.StoreContext(0xA25, b.LoadContext(0xA20, HIRTypeCode::I8));
                   b.StoreContext(0xA26, b.LoadConstantInt8(1));
                   b.StoreContext(0xA28, b.LoadConstantInt8(1));
                   b.StoreContext(0xA30, b.LoadConstantInt8(1));
                   // The offsets 0xA30 and 0xA31 adjoin and both bytes are constant, so the
                   // barrier alone keeps the two stores apart.
                   b.MemoryBarrier();
                   b.StoreContext(0xA31, b.LoadConstantInt8(1));
                   b.StoreContext(0xA40, b.LoadConstantInt8(2));
                   // With 0xA40 this makes a run of two, enough for one 16-bit store: 2 in the low
                   // byte and 3 above it give 302.
                   b.StoreContext(0xA41, b.LoadConstantInt8(3));
                 },
                 "<entry>:\n"
                 "  store_context +2596, 1\n"
                 "  v1.i8 = load_context +2592\n"
                 "  store_context +2597, v1.i8\n"
                 "  store_context +2598, 1\n"
                 "  store_context +2600, 1\n"
                 "  store_context +2608, 1\n"
                 "  memory_barrier\n"
                 "  store_context +2609, 1\n"
                 "  store_context +2624, 302\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// load_mmio of the given value (the mapping pointer does not matter here).
HIRValue* LoadMmio(HIRBuilder& b) {
  // Both operands are plain numbers in the offset fields, so no other value feeds this load. A
  // device read can have an effect of its own, and the cases below expect it to stay even when its
  // result has no reader.
  HIRValue* dest = b.NewValue(HIRTypeCode::I32);
  HIRInstruction* instr = b.AppendInstruction(HIROpcode::LoadMmio, 0, dest);
  instr->src1.offset = 0;
  instr->src2.offset = 0x7FC80000;
  return dest;
}

class DeadCodeEliminationTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(DeadCodeEliminationTest, Removes) {
  EXPECT_EQ(GetParam().expected,
            RunPasses(GetParam().build, std::make_unique<DeadCodeEliminationPass>()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeadCodeEliminationTest,
    ::testing::Values(
        PassCase{"UnusedChainDiesBackToItsAddress",
                 [](HIRBuilder& b) {
                   HIRValue* v = b.Load(Address(b), HIRTypeCode::I64);
                   // Nothing reads the sum, so the add can go; that takes the last reader from the
                   // load and then from its address. The unrelated load and store below remain.
                   b.Add(v, b.LoadConstantInt64(1));
                   b.StoreContext(0x48, R3(b));
                 },
                 "<entry>:\n"
                 "  v4.i64 = load_context +56\n"
                 "  store_context +72, v4.i64\n"},
        PassCase{"SharedSourceSurvives",
                 [](HIRBuilder& b) {
                   HIRValue* address = Address(b);
                   b.Load(address, HIRTypeCode::I64);
                   b.StoreContext(0x48, address);
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +64\n"
                 "  store_context +72, v0.i64\n"},
        PassCase{"VolatileSourceNeverRemoved",
                 [](HIRBuilder& b) {
                   HIRValue* old = b.AtomicExchange(Address(b), R3(b));
                   // The neg dies, and old then has no reader. The exchange must stay all the
                   // same, since it also writes memory, and its two operands stay with it.
                   b.Neg(old);
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  v1.i64 = load_context +64\n"
                 "  v2.i64 = atomic_exchange v1.i64, v0.i64\n"},
        PassCase{"MmioLoadSourceNeverRemoved",
                 [](HIRBuilder& b) { b.Neg(LoadMmio(b)); },
                 "<entry>:\n"
                 "  v0.i32 = load_mmio +<ptr>, +2143813632\n"},
        PassCase{"UnusedMmioLoadStays",
                 [](HIRBuilder& b) { LoadMmio(b); },
                 "<entry>:\n"
                 "  v0.i32 = load_mmio +<ptr>, +2143813632\n"},
        PassCase{"AssignDissolvedIntoUsers",
                 [](HIRBuilder& b) {
                   // Both readers end up on v0 and the assign is gone, where the simplification
                   // pass alone would leave it behind unread.
                   HIRValue* copy = b.Assign(R3(b));
                   b.StoreContext(0x48, copy);
                   b.Store(Address(b), copy);
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  store_context +72, v0.i64\n"
                 "  v2.i64 = load_context +64\n"
                 "  store v2.i64, v0.i64\n"},
        PassCase{"InstructionsWithoutResultStay",
                 [](HIRBuilder& b) {
                   b.StoreContext(0x48, R3(b));
                   b.Store(Address(b), b.LoadConstantInt32(1));
                   // A call like this, as the two stores above, has no result to be read, so a
                   // lack of readers must not count as a reason to remove it.
                   b.CallIndirect(b.LoadContext(0x10, HIRTypeCode::I64));
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  store_context +72, v0.i64\n"
                 "  v2.i64 = load_context +64\n"
                 "  store v2.i64, 1\n"
                 "  v3.i64 = load_context +16\n"
                 "  call_indirect v3.i64\n"},
        PassCase{"NopsStayWhenNothingDied",
                 [](HIRBuilder& b) {
                   // The load after the nop is read by the store, so nothing dies, and the nop
                   // alone does not make the pass clean up.
                   b.AppendInstruction(HIROpcode::Nop, 0);
                   b.StoreContext(0x48, R3(b));
                 },
                 "<entry>:\n"
                 "  nop\n"
                 "  v0.i64 = load_context +56\n"
                 "  store_context +72, v0.i64\n"},
        PassCase{"NopsGoWhenSomethingDied",
                 [](HIRBuilder& b) {
                   b.AppendInstruction(HIROpcode::Nop, 0);
                   // The unread load dies, and the nop goes in the same run. The block itself
                   // stays, though empty.
                   R3(b);
                 },
                 "<entry>:\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cvr::cpu::compiler::passes
