/*
 * Drives HIRBuilder directly and compares the result with an expected text dump or with the
 * pointers of blocks, edges, instructions and use lists. The fixture gives each test an empty
 * builder, so value, label and block numbers start at 0 and expected texts can name them. Those
 * numbers depend on creation order, and constants use them up too, so adding a call in the middle
 * of a test shifts the later names. The last groups check instruction edits and the alignment of
 * arena records.
 */
#include "calvora/cpu/hir/hir_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calvora/cpu/backend/target_description.h"
#include "calvora/cpu/chunk_arena.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/hir/arena.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu::hir {
namespace {

// The text is copied into a string, because the buffer is gone when this returns.
std::string DumpOf(const HIRBuilder& b) {
  TextBuffer text;
  b.Dump(&text);
  return text.text();
}

// Counts uses, not users: an instruction with v in both sources counts twice.
int UseCount(const HIRValue* v) {
  int n = 0;
  for (const HIRUse* u = v->use_head; u; u = u->next) ++n;
  return n;
}

// A function symbol as the dump names it; never called here.
class NamedFunction : public cvr::cpu::Function {
 public:
  // The address is arbitrary: the dump prints only the name, or <fn> when the name is empty.
  explicit NamedFunction(const char* name) : Function(nullptr, 0x80000100) { set_name(name); }

 protected:
  bool CallImpl(cvr::cpu::GuestThread*, uint32_t) override { return false; }
};

class HIRBuilderTest : public ::testing::Test {
 protected:
  // Built anew for each test, so no test sees numbers or blocks left by another.
  HIRBuilder b;
};

// -- Dump ---------------------------------------------------------------------

TEST_F(HIRBuilderTest, DumpOfSingleReturn) {
  // No block is started first: the append opens the entry block by itself.
  b.Return();
  EXPECT_EQ(DumpOf(b), "<entry>:\n  return\n");
}

TEST_F(HIRBuilderTest, DumpOfOperandKindsAndConstants) {
  // The margin notes give the value numbers. Constants take numbers but have no line of their own,
  // hence the jump from v0 to v3 in the expected text.
  HIRValue* r = b.LoadContext(32, HIRTypeCode::I64);         // v0
  b.StoreContext(16, b.LoadConstantInt64(1));                 // v1
  b.Comment("guest 80000000");
  b.SourceOffset(0x80000004);                                 // hidden
  // Prints as FFFFFF80: small integers appear sign-extended to 32 bits, even when made from an
  // unsigned type. The -2 below becomes FFFFFFFE in the same way.
  HIRValue* n = b.LoadConstantUint8(0x80);                    // v2
  HIRValue* t = b.Truncate(r, HIRTypeCode::I16);              // v3
  b.Store(t, b.LoadConstantInt16(-2));                        // v4
  b.Store(r, b.LoadConstantUint32(0xDEADBEEF));               // v5
  b.Store(r, b.LoadConstantFloat32(1.5f));                    // v6
  b.Store(r, b.LoadConstantFloat64(-0.25));                   // v7
  vec128_s v{};
  v.f32[0] = 1.0f; v.f32[1] = 2.0f; v.f32[2] = -3.0f; v.f32[3] = 0.5f;
  b.Store(r, b.LoadConstantVec128(v));                        // v8
  b.Store(r, n);
  // The inner load is evaluated first and becomes v9. In swizzle.2 the suffix is the flags word,
  // here the I32 part type, and 0x1B prints as +27.
  b.Swizzle(b.LoadContext(0x100, HIRTypeCode::V128), HIRTypeCode::I32, 0x1B);  // v9, v10
  NamedFunction callee("callee"), unnamed("");
  // A call ends its block, so the load for the next call's condition already opens block1.
  b.CallExtern(&callee);
  b.CallTrue(b.LoadContext(0, HIRTypeCode::I8), &unnamed, 0);  // v11
  // A null function and one without a name both print as <fn>; the .2 is the tail flag.
  b.Call(nullptr, kHIRCallTail);
  EXPECT_EQ(DumpOf(b),
            "<entry>:\n"
            "  v0.i64 = load_context +32\n"
            "  store_context +16, 1\n"
            "  ; guest 80000000\n"
            "  v3.i16 = truncate v0.i64\n"
            "  store v3.i16, FFFFFFFE\n"
            "  store v0.i64, DEADBEEF\n"
            "  store v0.i64, 1.500000\n"
            "  store v0.i64, -0.250000\n"
            "  store v0.i64, (1.000000,2.000000,-3.000000,0.500000)\n"
            "  store v0.i64, FFFFFF80\n"
            "  v9.v128 = load_context +256\n"
            "  v10.v128 = swizzle.2 v9.v128, +27\n"
            "  call_extern callee\n"
            "<block1>:\n"
            "  v11.i8 = load_context +0\n"
            "  call_true v11.i8, <fn>\n"
            "<block2>:\n"
            "  call.2 <fn>\n");
}

TEST_F(HIRBuilderTest, DumpOfBlocksLabelsEdgesLocalsAndRegisters) {
  backend::RegisterBank gpr{0, "gpr", backend::kRegisterBankInteger, 5};
  b.set_attributes(0x1F);
  // The local takes number v0 but belongs to no block, so the dump lists it above the entry block.
  HIRValue* local = b.AllocLocal(HIRTypeCode::I64);            // v0
  HIRLabel* done = b.CreateLabel();                            // label0
  HIRLabel* named = b.CreateLabel();                           // label1
  // A label with a name prints that name in place of its number, both at the block and in branches
  // to it.
  named->name = b.CopyText("loc_80000010");
  HIRValue* x = b.LoadContext(8, HIRTypeCode::I64);            // v1
  // Sets the register by hand. The dump then adds <gpr2> wherever v1 is mentioned, as a source as
  // well as at its definition.
  x->reg_set = &gpr;
  x->reg_index = 2;
  b.BranchTrue(b.IsTrue(x), done);                             // v2
  HIRBlock* entry = b.first_block();
  b.StoreLocal(local, x);                                      // block 1
  HIRBlock* second = b.last_block();
  b.Branch(named, 0);
  // Both labels end up on one block: the first starts it, and the second finds it still empty.
  b.PlaceLabel(done);                                          // block 2
  b.PlaceLabel(named);
  HIRBlock* third = b.last_block();
  b.Return();
  // Edges go in at the front of the lists, so the dump shows them newest first: the edge from
  // second stands above the one from entry in the last block.
  b.LinkBlocks(entry, third, 0);
  b.LinkBlocks(entry, second, kHIREdgeDominates);
  b.LinkBlocks(second, third, kHIREdgeUnconditional);
  EXPECT_EQ(DumpOf(b),
            "; attributes = 0000001F\n"
            "  ; local v0.i64\n"
            "<entry>:\n"
            "  ; out: <block-1>, dom:1, uncond:0\n"
            "  ; out: label0, dom:0, uncond:0\n"
            "  v1.i64<gpr2> = load_context +8\n"
            "  v2.i8 = is_true v1.i64<gpr2>\n"
            "  branch_true v2.i8, label0\n"
            "<block1>:\n"
            "  ; in: <block-1>, dom:1, uncond:0\n"
            "  ; out: label0, dom:0, uncond:1\n"
            "  store_local v0.i64, v1.i64<gpr2>\n"
            "  branch loc_80000010\n"
            "label0:\n"
            "loc_80000010:\n"
            "  ; in: <block-1>, dom:0, uncond:1\n"
            "  ; in: <block-1>, dom:0, uncond:0\n"
            "  return\n");
}

// -- Structure ------------------------------------------------------------------

TEST_F(HIRBuilderTest, EmptyBuilderClosesTrivially) {
  // With nothing appended there is no last instruction, and closing must not create a block just
  // to end it.
  EXPECT_EQ(b.LastInstruction(), nullptr);
  EXPECT_TRUE(b.CloseBlocks());
  EXPECT_EQ(b.first_block(), nullptr);
  EXPECT_EQ(DumpOf(b), "");
}

TEST_F(HIRBuilderTest, CloseBlocksTerminatesEveryBlock) {
  HIRLabel* l = b.CreateLabel();
  // The label has no block yet; it is placed only further down.
  b.BranchTrue(b.LoadContext(0, HIRTypeCode::I8), l);  // not a terminator
  b.Call(nullptr, 0);                                   // no tail flag: not a terminator
  b.CallIndirect(b.LoadContext(8, HIRTypeCode::I32), kHIRCallTail);
  b.StartBlock();                                       // stays empty
  // The second start leaves the block before it empty, and l then lands on this new one instead of
  // starting another.
  b.StartBlock();
  b.PlaceLabel(l);
  b.BranchTrue(b.LoadContext(0, HIRTypeCode::I8), l);   // last block
  EXPECT_TRUE(b.CloseBlocks());
  EXPECT_EQ(b.current_block(), nullptr);
  // Blocks that can run on get a branch to the next one, with labels made where needed, while the
  // tail call needs none. The empty block gets a branch too. The last block has nothing to run on
  // to, so a trap and a return follow its conditional branch.
  EXPECT_EQ(DumpOf(b),
            "<entry>:\n"
            "  v0.i8 = load_context +0\n"
            "  branch_true v0.i8, label0\n"
            "  branch.2 label1\n"
            "label1:\n"
            "  call <fn>\n"
            "  branch.2 label2\n"
            "label2:\n"
            "  v1.i32 = load_context +8\n"
            "  call_indirect.2 v1.i32\n"
            "<block3>:\n"
            "  branch.2 label0\n"
            "label0:\n"
            "  v2.i8 = load_context +0\n"
            "  branch_true v2.i8, label0\n"
            "  trap\n"
            "  return\n");
}

TEST_F(HIRBuilderTest, PlaceLabelOnEmptyCurrentBlockStartsNoBlock) {
  HIRBlock* block = b.StartBlock();
  HIRLabel* l = b.CreateLabel();
  b.PlaceLabel(l);
  EXPECT_EQ(l->block, block);
  // One block is both first and last, so placing the label added none.
  EXPECT_EQ(b.first_block(), b.last_block());
  // With an instruction in it, a new block is started.
  b.Return();
  b.Comment("x");
  HIRLabel* m = b.CreateLabel();
  b.PlaceLabel(m);
  // The comment sits in the second block, so the label must go to a third.
  EXPECT_NE(m->block, b.first_block()->next);
  EXPECT_EQ(m->block, b.last_block());
}

TEST_F(HIRBuilderTest, EdgesTrackTheDominatesBit) {
  HIRBlock* a = b.StartBlock();
  HIRBlock* c = b.StartBlock();
  HIRBlock* d = b.StartBlock();
  // The first edge into d may carry the bit, as it is the only way in. The second link takes it
  // from both, since neither source alone dominates d any more.
  HIREdge* first = b.LinkBlocks(a, d, kHIREdgeDominates);
  HIREdge* second = b.LinkBlocks(c, d, kHIREdgeDominates);
  EXPECT_EQ(first->flags & kHIREdgeDominates, 0u);
  EXPECT_EQ(second->flags & kHIREdgeDominates, 0u);
  EXPECT_EQ(d->incoming_edge_head, second);  // pushed at the front
  b.UnlinkEdge(second);
  // With one way into d left, the remaining edge gets the bit back.
  EXPECT_NE(first->flags & kHIREdgeDominates, 0u);
  EXPECT_EQ(d->incoming_edge_head, first);
  EXPECT_EQ(first->incoming_next, nullptr);
  EXPECT_EQ(c->outgoing_edge_head, nullptr);
  // A removed edge must not keep links into lists it has left.
  EXPECT_EQ(second->incoming_next, nullptr);
  EXPECT_EQ(second->outgoing_next, nullptr);
  // Deleting a block also unlinks its edges, so a has no outgoing edge left, and c becomes the end
  // of the block list.
  b.DeleteBlock(d);
  EXPECT_EQ(a->outgoing_edge_head, nullptr);
  EXPECT_EQ(b.last_block(), c);
  EXPECT_EQ(c->next, nullptr);
}

TEST_F(HIRBuilderTest, InsertLabelAfterSplitsInTheMiddle) {
  HIRInstruction* first = b.Comment("one");
  b.Comment("two");
  b.Comment("three");
  HIRBlock* block = b.first_block();
  HIRBlock* other = b.StartBlock();
  b.Return();
  b.LinkBlocks(block, other, 0);
  HIRLabel* l = b.CreateLabel();
  // "one" stays in place, while "two" and "three" move to a new block between it and other.
  b.InsertLabelAfter(l, first);
  HIRBlock* tail = block->next;
  ASSERT_NE(tail, other);
  EXPECT_EQ(l->block, tail);
  EXPECT_EQ(block->instr_tail, first);
  // The moved instructions must point at their new block; both ends are checked.
  EXPECT_EQ(tail->instr_head->block, tail);
  EXPECT_EQ(tail->instr_tail->block, tail);
  EXPECT_EQ(tail->next, other);
  EXPECT_NE(block->outgoing_edge_head, nullptr);  // edges stay on the first half
  EXPECT_EQ(tail->outgoing_edge_head, nullptr);
  // Behind the last instruction of a block: the next block takes the label.
  HIRLabel* m = b.CreateLabel();
  b.InsertLabelAfter(m, first);
  EXPECT_EQ(m->block, tail);
  // Both labels head the split-off block, so the second call started no further block.
  EXPECT_EQ(DumpOf(b),
            "<entry>:\n"
            "  ; out: <block-1>, dom:0, uncond:0\n"
            "  ; one\n"
            "label0:\n"
            "label1:\n"
            "  ; two\n"
            "  ; three\n"
            "<block2>:\n"
            "  ; in: <block-1>, dom:0, uncond:0\n"
            "  return\n");
}

TEST_F(HIRBuilderTest, InsertLabelAfterTheLastInstructionLabelsNewCode) {
  b.Comment("one");
  HIRInstruction* last = b.Comment("two");
  HIRLabel* l = b.CreateLabel();
  b.InsertLabelAfter(l, last);
  // There is no later block to take the label, so a new one is made at the end, and the Return
  // below goes into it.
  EXPECT_EQ(b.last_block(), l->block);
  EXPECT_NE(l->block, last->block);
  b.Return();
  // The last block's ending instruction: the label starts new code too.
  HIRLabel* m = b.CreateLabel();
  b.InsertLabelAfter(m, b.LastInstruction());
  b.Comment("three");
  EXPECT_EQ(DumpOf(b),
            "<entry>:\n"
            "  ; one\n"
            "  ; two\n"
            "label0:\n"
            "  return\n"
            "label1:\n"
            "  ; three\n");
}

TEST_F(HIRBuilderTest, MergeDropsAConditionalBranchIntoTheMergedBlock) {
  HIRLabel* l = b.CreateLabel();
  // Both ways out of this block lead to the same place: the label is on the block that follows.
  b.BranchTrue(b.LoadContext(0, HIRTypeCode::I8), l);
  HIRBlock* pred = b.first_block();
  b.PlaceLabel(l);
  b.Return();
  HIRBlock* merged = b.last_block();
  b.LinkBlocks(pred, merged, 0);
  // The result is the block after the merged one, null here because it was the last.
  EXPECT_EQ(b.MergeIntoPredecessor(pred, merged), nullptr);
  EXPECT_EQ(b.last_block(), pred);
  EXPECT_EQ(pred->outgoing_edge_head, nullptr);
  // The branch and its label are gone, but the load of the condition stays although nothing uses
  // it now.
  EXPECT_EQ(DumpOf(b), "<entry>:\n  v0.i8 = load_context +0\n  return\n");
}

TEST_F(HIRBuilderTest, CommentFormatThatFailsKeepsNothingReserved) {
  b.Comment("first");
  // "first" has already opened a block, so the differences below contain no block record.
  size_t used = b.arena()->total_used();
  // A wide character the C locale cannot convert makes formatting fail.
  EXPECT_EQ(b.CommentFormat("%ls", L"\u00e9"), nullptr);
  EXPECT_EQ(b.arena()->total_used(), used);
  HIRInstruction* c = b.CommentFormat("%d", 42);
  ASSERT_NE(c, nullptr);
  // Only the stored text stays reserved, not the whole formatting block.
  EXPECT_LT(b.arena()->total_used() - used, 64u + sizeof(HIRInstruction));
}

TEST_F(HIRBuilderTest, ClearStartsCountersAgain) {
  b.LoadContext(0, HIRTypeCode::I32);
  b.CreateLabel();
  b.AllocLocal(HIRTypeCode::I32);
  b.set_attributes(1);
  b.Clear();
  EXPECT_EQ(b.first_block(), nullptr);
  EXPECT_TRUE(b.locals().empty());
  // The numbering must restart as well as the lists, or dumps made after a Clear would depend on
  // earlier code.
  EXPECT_EQ(b.NewValue(HIRTypeCode::I8)->ordinal, 0u);
  EXPECT_EQ(b.CreateLabel()->id, 0u);
  b.Return();
  // No attributes line appears, so Clear has reset that field too.
  EXPECT_EQ(DumpOf(b), "<entry>:\n  return\n");
}

TEST_F(HIRBuilderTest, MergeIntoPredecessor) {
  HIRLabel* unnamed = b.CreateLabel();
  HIRLabel* named = b.CreateLabel();
  named->name = b.CopyText("keep");
  b.Comment("pred");
  b.Branch(unnamed);
  HIRBlock* pred = b.first_block();
  b.PlaceLabel(unnamed);
  b.PlaceLabel(named);
  b.Comment("merged");
  HIRBlock* merged = b.current_block();
  HIRBlock* after = b.StartBlock();
  b.Return();
  b.LinkBlocks(pred, merged, kHIREdgeUnconditional);
  b.LinkBlocks(merged, after, kHIREdgeUnconditional | kHIREdgeDominates);
  // Answers the block after the merged one, so a caller walking the list can go on from there.
  EXPECT_EQ(b.MergeIntoPredecessor(pred, merged), after);
  EXPECT_EQ(pred->next, after);
  EXPECT_EQ(after->prev, pred);
  // The outgoing edge of the merged block now starts at pred and keeps its flags, and after sees
  // pred as its source.
  ASSERT_NE(pred->outgoing_edge_head, nullptr);
  EXPECT_EQ(pred->outgoing_edge_head->dest, after);
  EXPECT_EQ(pred->outgoing_edge_head->flags & kHIREdgeUnconditional, kHIREdgeUnconditional);
  EXPECT_EQ(after->incoming_edge_head->src, pred);
  // The branch between the two blocks is gone and so is the unnamed label, while the named one
  // moves to the front of the joined block.
  EXPECT_EQ(DumpOf(b),
            "<entry>:\n"
            "keep:\n"
            "  ; out: <block-1>, dom:1, uncond:1\n"
            "  ; pred\n"
            "  ; merged\n"
            "<block1>:\n"
            "  ; in: keep, dom:1, uncond:1\n"
            "  return\n");
}

// -- Instruction edits --------------------------------------------------------------

TEST_F(HIRBuilderTest, SetSrcKeepsUseListsExact) {
  HIRValue* x = b.LoadContext(0, HIRTypeCode::I32);
  HIRValue* y = b.LoadContext(4, HIRTypeCode::I32);
  // Neither operand is constant, so Add must append an instruction and the sum has a def to edit.
  HIRValue* sum = b.Add(x, y);
  HIRInstruction* add = sum->def;
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(UseCount(x), 1);
  add->SetSrc2(y);  // same value: no second use
  EXPECT_EQ(UseCount(y), 1);
  add->SetSrc2(x);
  EXPECT_EQ(UseCount(y), 0);
  // x now fills both sources and is counted once for each.
  EXPECT_EQ(UseCount(x), 2);
  EXPECT_EQ(x->use_head->instr, add);
  add->SetSrc1(nullptr);
  EXPECT_EQ(UseCount(x), 1);
  // Clearing a source must also drop the instruction's pointer to its use entry.
  EXPECT_EQ(add->src1_use, nullptr);
  // Replace detaches the remaining value source but keeps the destination, so users of sum stay
  // valid.
  add->Replace(OpcodeDescriptor(HIROpcode::Assign), 0);
  EXPECT_EQ(UseCount(x), 0);
  EXPECT_EQ(add->src2.value, nullptr);
  EXPECT_EQ(add->dest, sum);
}

TEST_F(HIRBuilderTest, ReplaceKeepsLabelsAndRemoveUnlinks) {
  HIRLabel* l = b.CreateLabel();
  HIRValue* c = b.LoadContext(0, HIRTypeCode::I8);
  b.BranchTrue(c, l);
  HIRInstruction* br = b.LastInstruction();
  // The label operand survives the change of opcode but the condition does not: a caller has to
  // set src1 again.
  br->Replace(OpcodeDescriptor(HIROpcode::BranchFalse), 3);
  EXPECT_EQ(br->src2.label, l);
  EXPECT_EQ(br->flags, 3);
  EXPECT_EQ(UseCount(c), 0);
  HIRInstruction* load = c->def;
  // Remove answers the instruction before the removed one, and null when that was the first, as
  // checked further down.
  EXPECT_EQ(br->Remove(), load);
  EXPECT_EQ(b.first_block()->instr_tail, load);
  EXPECT_EQ(load->next, nullptr);
  EXPECT_TRUE(br->Is(HIROpcode::Nop));
  EXPECT_EQ(load->Remove(), nullptr);
  EXPECT_EQ(b.first_block()->instr_head, nullptr);
  EXPECT_EQ(c->def, load);  // left pointing at the removed instruction
}

TEST_F(HIRBuilderTest, MoveBeforeAcrossBlocks) {
  HIRInstruction* a = b.Comment("a");
  HIRInstruction* c = b.Comment("c");
  b.Return();
  HIRInstruction* d = b.Comment("d");
  c->MoveBefore(a);
  EXPECT_EQ(b.first_block()->instr_head, c);
  c->MoveBefore(a);  // before its own successor: nothing changes
  EXPECT_EQ(c->next, a);
  // Moving across blocks has to change the owning block and the head of the list there, not just
  // the neighbours.
  a->MoveBefore(d);
  EXPECT_EQ(a->block, d->block);
  EXPECT_EQ(d->block->instr_head, a);
  EXPECT_EQ(DumpOf(b), "<entry>:\n  ; c\n  return\n<block1>:\n  ; a\n  ; d\n");
}

TEST_F(HIRBuilderTest, RecordsStayAlignedBetweenOddTexts) {
  for (int i = 0; i < 64; ++i) {
    // The text length runs from 1 to 7 and starts over, so the records after it begin at varying
    // offsets in the arena.
    b.CommentFormat("%.*s", i % 7 + 1, "abcdefg");
    b.CopyText("odd");
    HIRValue* v = b.LoadConstantVec128(vec128_s{});
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v) % 16, 0u);
    // The constant holds 16-byte vectors, so its place within the record must keep the alignment
    // too, not only the record itself.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&v->constant) % 16, 0u);
    HIRInstruction* instr = b.Comment("y");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(instr) % alignof(HIRInstruction), 0u);
  }
}

TEST(HIRArenaTest, RecordsAlignedInAPackedArena) {
  // A packed arena places bytes back to back: the records must still land
  // on their alignment after an odd-length text.
  ChunkArena arena(0x10000, ChunkArena::kPacked);
  for (int i = 1; i < 20; ++i) {
    // Sizes 1 to 19 leave the arena at changing offsets before each record.
    arena.Alloc(static_cast<size_t>(i));
    HIRValue* v = ArenaNew<HIRValue>(&arena);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v) % 16, 0u);
    // The record must come back initialised, not as raw arena memory.
    EXPECT_EQ(v->reg_set, nullptr);
    char* t = ArenaCopyText(&arena, "abc");
    EXPECT_STREQ(t, "abc");
  }
}

TEST_F(HIRBuilderTest, CommentFormatTruncatesAndSkipsEmpty) {
  // An empty text appends no instruction, so callers must be ready for null.
  EXPECT_EQ(b.Comment(""), nullptr);
  EXPECT_EQ(b.CommentFormat("%s", ""), nullptr);
  std::string big(2000, 'x');
  HIRInstruction* c = b.CommentFormat("%s", big.c_str());
  ASSERT_NE(c, nullptr);
  // The stored text is cut to 1023 characters, which makes 1024 bytes with the terminator.
  EXPECT_EQ(std::string(c->src1.text), big.substr(0, 1023));
  // A short text after the cut one must not keep any of the earlier characters.
  HIRInstruction* d = b.CommentFormat("r%d", 7);
  EXPECT_STREQ(d->src1.text, "r7");
}

}  // namespace
}  // namespace cvr::cpu::hir
