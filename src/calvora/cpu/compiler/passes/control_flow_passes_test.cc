/*
 * Runs the control flow, finalization and validation passes on small hand-built functions. In the
 * parameterized suites a PassCase pairs a build function with the expected dump, and the whole
 * text is compared, so the order of edges and their flags count as well. The simplification and
 * finalization suites run the analysis first, because the edges in their dumps come from it. The
 * validation tests look only at the pass's answer, on sound functions and on functions with one
 * broken rule.
 */
#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/control_flow_analysis_pass.h"
#include "calvora/cpu/compiler/passes/control_flow_simplification_pass.h"
#include "calvora/cpu/compiler/passes/finalization_pass.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"
#include "calvora/cpu/compiler/passes/validation_pass.h"

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;
using testing::PassCase;
using testing::RunPasses;

// A value read at run time, not a constant, so a branch on it stays conditional. Offset 0xA24
// appears as +2596 in the dumps.
HIRValue* Flag(HIRBuilder& b) { return b.LoadContext(0xA24, HIRTypeCode::I8); }
// Constants are printed in place, as in "store_context +32, 1", and get no line of their own.
HIRValue* One(HIRBuilder& b) { return b.LoadConstantInt64(1); }

// entry: branch_true to L0, else fall into block 1; both reach L0.
void Diamond(HIRBuilder& b) {
  // Created first, so it is label0 in the dumps. The block behind the conditional branch has no
  // label here and shows up as label1.
  HIRLabel* join = b.CreateLabel();
  b.BranchTrue(Flag(b), join);
  b.StoreContext(0x20, One(b));
  // No Branch is written before this label, yet the block above must reach it: the dump shows the
  // builder's own "branch.2 label0" there.
  b.PlaceLabel(join);
  b.Return();
  b.CloseBlocks();
}

class ControlFlowAnalysisTest : public ::testing::TestWithParam<PassCase> {};

// Only the analysis runs, so blocks still have their built shape. A block without a label is
// printed by its ordinal, which is -1 until FinalizationPass numbers it: hence <block-1> for the
// entry.
TEST_P(ControlFlowAnalysisTest, BuildsEdges) {
  EXPECT_EQ(GetParam().expected,
            RunPasses(GetParam().build, std::make_unique<ControlFlowAnalysisPass>()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFlowAnalysisTest,
    ::testing::Values(
        PassCase{"ConditionalAndFallThrough", Diamond,
                 "<entry>:\n"
                 "  ; out: label0, dom:0, uncond:0\n"
                 "  ; out: label1, dom:1, uncond:1\n"
                 "  v0.i8 = load_context +2596\n"
                 "  branch_true v0.i8, label0\n"
                 "  branch.2 label1\n"
                 "label1:\n"
                 "  ; in: <block-1>, dom:1, uncond:1\n"
                 "  ; out: label0, dom:0, uncond:1\n"
                 "  store_context +32, 1\n"
                 "  branch.2 label0\n"
                 "label0:\n"
                 "  ; in: label1, dom:0, uncond:1\n"
                 "  ; in: <block-1>, dom:0, uncond:0\n"
                 "  return\n"},
        PassCase{"SingleIncomingEdgesDominate",
                 [](HIRBuilder& b) {
                   HIRLabel* taken = b.CreateLabel();
                   HIRLabel* other = b.CreateLabel();
                   b.BranchTrue(Flag(b), taken);
                   // BranchTrue has already ended the entry, so this branch becomes a block of its
                   // own, label2 in the dump. Each of the three blocks behind the entry then has
                   // exactly one incoming edge, which is why all edges show dom:1, the conditional
                   // one included.
                   b.Branch(other);
                   b.PlaceLabel(taken);
                   b.Return();
                   b.PlaceLabel(other);
                   b.Return();
                   b.CloseBlocks();
                 },
                 "<entry>:\n"
                 "  ; out: label0, dom:1, uncond:0\n"
                 "  ; out: label2, dom:1, uncond:1\n"
                 "  v0.i8 = load_context +2596\n"
                 "  branch_true v0.i8, label0\n"
                 "  branch.2 label2\n"
                 "label2:\n"
                 "  ; in: <block-1>, dom:1, uncond:1\n"
                 "  ; out: label1, dom:1, uncond:1\n"
                 "  branch label1\n"
                 "label0:\n"
                 "  ; in: <block-1>, dom:1, uncond:0\n"
                 "  return\n"
                 "label1:\n"
                 "  ; in: label2, dom:1, uncond:1\n"
                 "  return\n"},
        PassCase{"CallsAndReturnsLeaveNoEdge",
                 [](HIRBuilder& b) {
                   // The call ends the entry, and the return lands in a second block. The single
                   // edge comes from the branch.2 the builder puts behind the call; neither the
                   // call nor the return adds one.
                   b.CallIndirect(b.LoadContext(0x10, HIRTypeCode::I64));
                   b.Return();
                   b.CloseBlocks();
                 },
                 "<entry>:\n"
                 "  ; out: label0, dom:1, uncond:1\n"
                 "  v0.i64 = load_context +16\n"
                 "  call_indirect v0.i64\n"
                 "  branch.2 label0\n"
                 "label0:\n"
                 "  ; in: <block-1>, dom:1, uncond:1\n"
                 "  return\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class ControlFlowSimplificationTest : public ::testing::TestWithParam<PassCase> {};

// The analysis has to come first: simplification deletes blocks without an incoming edge and joins
// blocks by the unconditional and dominating flags.
TEST_P(ControlFlowSimplificationTest, Simplifies) {
  EXPECT_EQ(GetParam().expected,
            RunPasses(GetParam().build, std::make_unique<ControlFlowAnalysisPass>(),
                      std::make_unique<ControlFlowSimplificationPass>()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFlowSimplificationTest,
    ::testing::Values(
        PassCase{"ChainCollapsesIntoEntry",
                 [](HIRBuilder& b) {
                   // The pass walks from the last block: third is joined to second, then second,
                   // now holding the return, to the entry. Both branches and both edges disappear,
                   // leaving one block.
                   HIRLabel* second = b.CreateLabel();
                   HIRLabel* third = b.CreateLabel();
                   b.StoreContext(0x20, One(b));
                   b.Branch(second);
                   b.PlaceLabel(second);
                   b.StoreContext(0x28, One(b));
                   b.Branch(third);
                   b.PlaceLabel(third);
                   b.Return();
                   b.CloseBlocks();
                 },
                 "<entry>:\n"
                 "  store_context +32, 1\n"
                 "  store_context +40, 1\n"
                 "  return\n"},
        PassCase{"ConditionalTargetIsNotMerged", Diamond,
                 "<entry>:\n"
                 "  ; out: label0, dom:0, uncond:1\n"
                 "  ; out: label0, dom:0, uncond:0\n"
                 "  v0.i8 = load_context +2596\n"
                 "  branch_true v0.i8, label0\n"
                 "  store_context +32, 1\n"
                 "  branch.2 label0\n"
                 "label0:\n"
                 "  ; in: <block-1>, dom:0, uncond:1\n"
                 "  ; in: <block-1>, dom:0, uncond:0\n"
                 "  return\n"},
        PassCase{"UnreachableBlockGoesButItsTargetStays",
                 [](HIRBuilder& b) {
                   // entry -> L1; block 1 (unreachable) -> L1 too.
                   HIRLabel* target = b.CreateLabel();
                   b.BranchTrue(Flag(b), target);
                   // The entry ended at BranchTrue, so this branch is a separate block that the
                   // entry falls into. It is reachable over one plain edge and is merged into the
                   // entry, which is why the entry ends in "branch label0".
                   b.Branch(target);
                   // Behind an unconditional branch this store opens a block that nothing reaches.
                   // The sweep deletes it together with its edge to target. Target keeps its two
                   // other edges, one conditional and one not, and so stays a separate block.
                   b.StoreContext(0x20, One(b));
                   b.Branch(target);
                   b.PlaceLabel(target);
                   b.Return();
                   b.CloseBlocks();
                 },
                 "<entry>:\n"
                 "  ; out: label0, dom:0, uncond:1\n"
                 "  ; out: label0, dom:0, uncond:0\n"
                 "  v0.i8 = load_context +2596\n"
                 "  branch_true v0.i8, label0\n"
                 "  branch label0\n"
                 "label0:\n"
                 "  ; in: <block-1>, dom:0, uncond:1\n"
                 "  ; in: <block-1>, dom:0, uncond:0\n"
                 "  return\n"},
        // The call is not last: the branch behind it is, so the blocks join.
        PassCase{"CallFollowedByBranchIsMergedAcross",
                 [](HIRBuilder& b) {
                   // The second block is entered only over the branch.2 behind the call, a plain
                   // dominating edge, so it is joined and that branch goes.
                   b.CallIndirect(b.LoadContext(0x10, HIRTypeCode::I64));
                   b.StoreContext(0x20, One(b));
                   b.Return();
                   b.CloseBlocks();
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +16\n"
                 "  call_indirect v0.i64\n"
                 "  store_context +32, 1\n"
                 "  return\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class FinalizationTest : public ::testing::TestWithParam<PassCase> {};

// Finalization does not read the edges; the analysis runs so that the dump can show them. They
// outlast a dropped branch: _label1 still lists its edge to _label0 although its branch.2 is gone.
// The entry is now <block0>, since it has been numbered.
TEST_P(FinalizationTest, Finalizes) {
  EXPECT_EQ(GetParam().expected,
            RunPasses(GetParam().build, std::make_unique<ControlFlowAnalysisPass>(),
                      std::make_unique<FinalizationPass>()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinalizationTest,
    ::testing::Values(
        // The second predecessor keeps the blocks apart, but the branch to
        // the next block still goes: control falls through.
        PassCase{"BranchToNextBlockDropped", Diamond,
                 "<entry>:\n"
                 "  ; out: _label0, dom:0, uncond:0\n"
                 "  ; out: _label1, dom:1, uncond:1\n"
                 "  v0.i8 = load_context +2596\n"
                 "  branch_true v0.i8, _label0\n"
                 "_label1:\n"
                 "  ; in: <block0>, dom:1, uncond:1\n"
                 "  ; out: _label0, dom:0, uncond:1\n"
                 "  store_context +32, 1\n"
                 "_label0:\n"
                 "  ; in: _label1, dom:0, uncond:1\n"
                 "  ; in: <block0>, dom:0, uncond:0\n"
                 "  return\n"},
        PassCase{"NamesStayUniquePastTenThousandLabels",
                 [](HIRBuilder& b) {
                   // These labels are never placed; they only use up ids 0 to 9999. The next two
                   // ids have five digits, and a name buffer with room for four would cut both to
                   // "_label1000".
                   for (int i = 0; i < 10000; ++i) b.CreateLabel();
                   HIRLabel* a = b.CreateLabel();  // id 10000
                   HIRLabel* c = b.CreateLabel();  // id 10001
                   b.BranchTrue(Flag(b), c);
                   // Control runs from the entry into this label, so the branch to it is dropped,
                   // as is the later one from here to c.
                   b.PlaceLabel(a);
                   b.StoreContext(0x20, One(b));
                   b.PlaceLabel(c);
                   b.Return();
                   b.CloseBlocks();
                 },
                 "<entry>:\n"
                 "  ; out: _label10001, dom:0, uncond:0\n"
                 "  ; out: _label10000, dom:1, uncond:1\n"
                 "  v0.i8 = load_context +2596\n"
                 "  branch_true v0.i8, _label10001\n"
                 "_label10000:\n"
                 "  ; in: <block0>, dom:1, uncond:1\n"
                 "  ; out: _label10001, dom:0, uncond:1\n"
                 "  store_context +32, 1\n"
                 "_label10001:\n"
                 "  ; in: _label10000, dom:0, uncond:1\n"
                 "  ; in: <block0>, dom:0, uncond:0\n"
                 "  return\n"},
        PassCase{"NamedLabelKeepsItsName",
                 [](HIRBuilder& b) {
                   HIRLabel* named = b.CreateLabel();
                   // Set before the pass runs, so the pass finds a name and does not replace it
                   // with "_label0".
                   named->name = b.CopyText("loop");
                   // The entry is still empty, so the label is attached to it and the branch leads
                   // back to the entry itself. That is its only incoming edge, hence dom:1. With
                   // no following block, the branch is kept.
                   b.PlaceLabel(named);
                   b.Branch(named);
                   b.CloseBlocks();
                 },
                 "<entry>:\n"
                 "loop:\n"
                 "  ; in: loop, dom:1, uncond:1\n"
                 "  ; out: loop, dom:1, uncond:1\n"
                 "  branch loop\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Validation: a well-formed function passes; each kind of broken link fails.
class ValidationTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so damage done to one function does not reach
  // the next test.
  void SetUp() override { Diamond(builder_); }
  // Calls the pass directly, without a PassRunner, so its answer is the only result seen.
  bool Validate() {
    ValidationPass pass;
    return pass.Apply(&builder_);
  }
  HIRBuilder builder_;
};

// The baseline for the tests below: the undamaged function passes, so their failures come from the
// one field they change.
TEST_F(ValidationTest, WellFormedFunctionPasses) { EXPECT_TRUE(Validate()); }

TEST_F(ValidationTest, InstructionNamingAnotherBlockFails) {
  // The instruction stays in the first block's list and only its block pointer is wrong, so the
  // lists alone look sound.
  builder_.first_block()->instr_head->block = builder_.last_block();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(Validate());
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());  // silent
}

TEST_F(ValidationTest, LabelNamingAnotherBlockFails) {
  // The last block is the one holding the join label. The label remains in that block's list while
  // pointing at the first.
  builder_.last_block()->label_head->block = builder_.first_block();
  EXPECT_FALSE(Validate());
}

TEST_F(ValidationTest, BrokenBackLinkFails) {
  // The entry starts with load_context and branch_true, so this is the branch. Clearing its prev
  // leaves the forward chain whole, and only a check of the backward links can notice.
  HIRInstruction* second = builder_.first_block()->instr_head->next;
  ASSERT_NE(second, nullptr);
  second->prev = nullptr;
  EXPECT_FALSE(Validate());
}

TEST(ValidationOperandTest, ValueDefinedInAnotherBlockFails) {
  // Both rounds build the same two blocks and differ only in the last stored value: loaded in the
  // second block, which must pass, or v from the first, which must fail although its definition
  // always runs earlier.
  for (bool across : {false, true}) {
    HIRBuilder b;
    HIRLabel* next = b.CreateLabel();
    HIRValue* v = b.LoadContext(8, HIRTypeCode::I64);
    b.StoreContext(16, v);
    b.Branch(next);
    b.PlaceLabel(next);
    // Only the chosen arm is evaluated, so the second load exists just in the passing round.
    b.StoreContext(24, across ? v : b.LoadContext(8, HIRTypeCode::I64));
    b.Return();
    ValidationPass pass;
    EXPECT_EQ(pass.Apply(&b), !across) << across;
  }
}

TEST_F(ValidationTest, StaleTailFails) {
  HIRBlock* block = builder_.first_block();
  // The head still has a next instruction, so the recorded tail is no longer the end of the list.
  block->instr_tail = block->instr_head;
  EXPECT_FALSE(Validate());
}

}  // namespace
}  // namespace cvr::cpu::compiler::passes
