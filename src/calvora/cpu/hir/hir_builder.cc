/*
 * Builds a function's HIR as linked blocks, instructions, labels, edges and values, with the nodes
 * allocated from one arena. Appending goes to the current block; when there is none, a new block
 * opens at the end of the list, so straight-line callers need not manage blocks. Unlinked nodes
 * keep their memory until Clear rewinds the arena, which invalidates every pointer handed out
 * before. The edge methods also maintain the dominates flag as incoming counts change. CloseBlocks
 * comes after emission and gives fall-through blocks an explicit ending.
 */
#include "calvora/cpu/hir/hir_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "calvora/cpu/chunk_arena.h"
#include "calvora/cpu/hir/arena.h"

namespace cvr::cpu::hir {

namespace {

// Conditional branches, calls and returns don't count, because control can still fall through
// them. A plain call returns to the next instruction, so only one flagged as a tail call ends the
// block. A null instr, as from an empty block, gives false.
bool IsTerminator(const HIRInstruction* instr) {
  if (!instr) return false;
  if (instr->Is(HIROpcode::Branch) || instr->Is(HIROpcode::Return)) return true;
  if (instr->Is(HIROpcode::Call) || instr->Is(HIROpcode::CallIndirect)) {
    return (instr->flags & kHIRCallTail) != 0;
  }
  return false;
}

}  // namespace

HIRBuilder::HIRBuilder() : arena_(std::make_unique<ChunkArena>(kArenaChunkSize)) {}

// The qualified call makes plain that an override of Clear in a derived class does not run here;
// that part of the object is already destroyed.
HIRBuilder::~HIRBuilder() { HIRBuilder::Clear(); }

void HIRBuilder::Clear() {
  attributes_ = 0;
  next_label_id_ = 0;
  next_value_ordinal_ = 0;
  locals_.clear();
  first_block_ = nullptr;
  last_block_ = nullptr;
  current_block_ = nullptr;
  // The blocks and locals dropped above live in this memory, so none of those pointers may survive
  // the rewind.
  arena_->Rewind();
}

void* HIRBuilder::Alloc(size_t size, size_t alignment) {
  return ArenaAllocAligned(arena_.get(), size, alignment);
}

char* HIRBuilder::CopyText(const char* text) { return ArenaCopyText(arena_.get(), text); }

HIRBlock* HIRBuilder::StartBlock() {
  HIRBlock* block = ArenaNew<HIRBlock>(arena_.get());
  block->arena = arena_.get();
  block->ordinal = -1;
  block->prev = last_block_;
  if (last_block_) last_block_->next = block;
  else first_block_ = block;
  last_block_ = block;
  current_block_ = block;
  return block;
}

HIRInstruction* HIRBuilder::AppendInstruction(const HIROpcodeDescriptor* descriptor,
                                              uint16_t flags, HIRValue* dest) {
  if (!current_block_) StartBlock();
  HIRInstruction* instr = ArenaNew<HIRInstruction>(arena_.get());
  instr->opcode = descriptor;
  instr->flags = flags;
  instr->ordinal = -1;
  instr->dest = dest;
  current_block_->AppendInstruction(instr);
  // The value points back at its defining instruction, so passing the same dest to a second append
  // moves def to the later one.
  if (dest) dest->def = instr;
  return instr;
}

// An empty block stays current, so the next append or label reuses it instead of leaving an empty
// block behind.
void HIRBuilder::EndBlock() {
  if (current_block_ && current_block_->instr_tail) current_block_ = nullptr;
}

// An empty or absent current block falls back to the tail of the last block in the list. That can
// be null even though earlier blocks hold instructions.
HIRInstruction* HIRBuilder::LastInstruction() const {
  if (current_block_ && current_block_->instr_tail) return current_block_->instr_tail;
  return last_block_ ? last_block_->instr_tail : nullptr;
}

HIRLabel* HIRBuilder::CreateLabel() {
  HIRLabel* label = ArenaNew<HIRLabel>(arena_.get());
  label->id = static_cast<uint32_t>(next_label_id_++);
  return label;
}

void HIRBuilder::PlaceLabel(HIRLabel* label, HIRBlock* block) {
  if (!block) {
    // Two labels placed in a row share one block: the first call opens it, and the second finds it
    // still empty.
    EndBlock();
    if (!current_block_) StartBlock();
    block = current_block_;
  }
  block->AppendLabel(label);
}

void HIRBuilder::InsertLabelAfter(HIRLabel* label, HIRInstruction* instr) {
  HIRBlock* block = instr->block;
  if (instr == LastInstruction() || (block == last_block_ && !instr->next)) {
    PlaceLabel(label, nullptr);
    return;
  }
  // instr ends its block, so the start of the following block is the same point and no split is
  // needed. A following block exists, since the last-block case returned above.
  if (!instr->next) {
    block->next->AppendLabel(label);
    return;
  }
  // Split: everything after instr moves to a new block right behind.
  HIRBlock* tail = ArenaNew<HIRBlock>(arena_.get());
  tail->arena = arena_.get();
  tail->ordinal = -1;
  tail->prev = block;
  tail->next = block->next;
  if (block->next) block->next->prev = tail;
  else last_block_ = tail;
  block->next = tail;
  tail->AppendLabel(label);
  // The tail takes its head and end before the links at instr are cut; cutting first would lose
  // the rest of the chain.
  tail->instr_head = instr->next;
  tail->instr_tail = block->instr_tail;
  instr->next->prev = nullptr;
  instr->next = nullptr;
  block->instr_tail = instr;
  for (HIRInstruction* i = tail->instr_head; i; i = i->next) i->block = tail;
  // Later appends must land behind the moved instructions, not between instr and the label.
  if (current_block_ == block) current_block_ = tail;
}

HIREdge* HIRBuilder::LinkBlocks(HIRBlock* src, HIRBlock* dest, uint32_t flags) {
  // Taken before the new edge goes in. Going from one incoming edge to two means neither source
  // dominates any longer, so the loop below clears the flag on both, including one passed in
  // flags. With no earlier edge, flags stay as given.
  bool had_one = dest->incoming_edge_head && !dest->incoming_edge_head->incoming_next;
  HIREdge* edge = ArenaNew<HIREdge>(arena_.get());
  edge->src = src;
  edge->dest = dest;
  edge->flags = flags;
  edge->outgoing_next = src->outgoing_edge_head;
  if (src->outgoing_edge_head) src->outgoing_edge_head->outgoing_prev = edge;
  src->outgoing_edge_head = edge;
  edge->incoming_next = dest->incoming_edge_head;
  if (dest->incoming_edge_head) dest->incoming_edge_head->incoming_prev = edge;
  dest->incoming_edge_head = edge;
  if (had_one) {
    for (HIREdge* e = dest->incoming_edge_head; e; e = e->incoming_next) {
      e->flags &= ~kHIREdgeDominates;
    }
  }
  return edge;
}

void HIRBuilder::UnlinkEdge(HIREdge* edge) {
  HIRBlock* src = edge->src;
  HIRBlock* dest = edge->dest;
  if (edge->outgoing_prev) edge->outgoing_prev->outgoing_next = edge->outgoing_next;
  else if (src->outgoing_edge_head == edge) src->outgoing_edge_head = edge->outgoing_next;
  if (edge->outgoing_next) edge->outgoing_next->outgoing_prev = edge->outgoing_prev;
  if (edge->incoming_prev) edge->incoming_prev->incoming_next = edge->incoming_next;
  else if (dest->incoming_edge_head == edge) dest->incoming_edge_head = edge->incoming_next;
  if (edge->incoming_next) edge->incoming_next->incoming_prev = edge->incoming_prev;
  // Cleared links mean the removed edge no longer leads into either list, so a loop walking edges
  // must fetch its successor before calling this.
  edge->outgoing_next = edge->outgoing_prev = nullptr;
  edge->incoming_next = edge->incoming_prev = nullptr;
  HIREdge* head = dest->incoming_edge_head;
  // The mirror of LinkBlocks: when the count drops to one, the remaining edge becomes the
  // dominating one.
  if (head && !head->incoming_next) head->flags |= kHIREdgeDominates;
}

void HIRBuilder::DeleteBlock(HIRBlock* block) {
  while (block->incoming_edge_head) UnlinkEdge(block->incoming_edge_head);
  while (block->outgoing_edge_head) UnlinkEdge(block->outgoing_edge_head);
  if (block->prev) block->prev->next = block->next;
  else if (first_block_ == block) first_block_ = block->next;
  if (block->next) block->next->prev = block->prev;
  else if (last_block_ == block) last_block_ = block->prev;
  if (current_block_ == block) current_block_ = nullptr;
}

HIRBlock* HIRBuilder::MergeIntoPredecessor(HIRBlock* predecessor, HIRBlock* block) {
  // 1. A branch from the predecessor straight into the merged block goes.
  HIRInstruction* last = predecessor->instr_tail;
  // The label sits in src1 for an unconditional branch but in src2 for a conditional one. Other
  // opcodes with the branch flag leave target null and are kept.
  if (last && (last->opcode->flags & kHIROpcodeBranch)) {
    HIRLabel* target = nullptr;
    if (last->Is(HIROpcode::Branch)) target = last->src1.label;
    else if (last->Is(HIROpcode::BranchTrue) || last->Is(HIROpcode::BranchFalse)) {
      target = last->src2.label;
    }
    if (target && target->block == block) last->Remove();
  }
  // 2. Instructions, in order.
  if (block->instr_head) {
    for (HIRInstruction* i = block->instr_head; i; i = i->next) i->block = predecessor;
    block->instr_head->prev = predecessor->instr_tail;
    if (predecessor->instr_tail) predecessor->instr_tail->next = block->instr_head;
    else predecessor->instr_head = block->instr_head;
    predecessor->instr_tail = block->instr_tail;
    block->instr_head = block->instr_tail = nullptr;
  }
  // 3. Named labels follow; unnamed ones are dropped.
  for (HIRLabel* label = block->label_head; label;) {
    // Read first, because AppendLabel puts the label into the predecessor's list.
    HIRLabel* next = label->next;
    if (label->name) predecessor->AppendLabel(label);
    else label->block = nullptr;
    label = next;
  }
  block->label_head = block->label_tail = nullptr;
  // 4. The edge between the two.
  for (HIREdge* e = predecessor->outgoing_edge_head; e; e = e->outgoing_next) {
    if (e->dest == block) {
      UnlinkEdge(e);
      break;
    }
  }
  // 5. The merged block's successors become the predecessor's.
  while (HIREdge* e = block->outgoing_edge_head) {
    HIRBlock* dest = e->dest;
    // Saved before unlinking. If dest had two incoming edges, UnlinkEdge marks the other as
    // dominating and LinkBlocks clears it again, so the move leaves the flags consistent.
    uint32_t flags = e->flags;
    UnlinkEdge(e);
    LinkBlocks(predecessor, dest, flags);
  }
  // 6. The predecessor takes the merged block's place.
  HIRBlock* after = block->next;
  if (block->prev) block->prev->next = block->next;
  else if (first_block_ == block) first_block_ = block->next;
  if (block->next) block->next->prev = block->prev;
  else if (last_block_ == block) last_block_ = block->prev;
  if (current_block_ == block) current_block_ = predecessor;
  return after;
}

bool HIRBuilder::CloseBlocks() {
  for (HIRBlock* block = first_block_; block; block = block->next) {
    // A block ending in a conditional branch gets here as well and receives a second,
    // unconditional branch for the fall-through path.
    if (IsTerminator(block->instr_tail)) continue;
    current_block_ = block;
    if (block->next) {
      BranchToBlock(block->next);
      current_block_ = nullptr;
      continue;
    }
    // The last block falls off the function's end.
    Trap(0);
    // Trap ended the block, so it is made current again; otherwise Return would open a new block
    // behind it.
    current_block_ = block;
    Return();
    break;
  }
  current_block_ = nullptr;
  return true;
}

HIRValue* HIRBuilder::NewValue(HIRTypeCode type) {
  HIRValue* value = ArenaNew<HIRValue>(arena_.get());
  value->ordinal = static_cast<uint32_t>(next_value_ordinal_++);
  value->type = type;
  value->reg_index = -1;
  return value;
}

// The copy gets its own ordinal and takes only type, flags and constant. It does not inherit def,
// so it is not tied to the instruction that produced the source.
HIRValue* HIRBuilder::CopyValue(const HIRValue* source) {
  HIRValue* value = NewValue(source->type);
  value->flags = source->flags;
  value->constant = source->constant;
  return value;
}

// Locals draw ordinals from the same counter as other values, so the two never share a number
// within a function.
HIRValue* HIRBuilder::AllocLocal(HIRTypeCode type) {
  HIRValue* local = NewValue(type);
  locals_.push_back(local);
  return local;
}

HIRValue* HIRBuilder::NewConstant(HIRTypeCode type) {
  HIRValue* value = NewValue(type);
  value->SetZero(type);
  return value;
}

HIRInstruction* HIRBuilder::Comment(const char* text) {
  if (!text || !*text) return nullptr;
  char* copy = CopyText(text);
  HIRInstruction* instr = AppendInstruction(HIROpcode::Comment, 0);
  instr->src1.text = copy;
  return instr;
}

HIRInstruction* HIRBuilder::CommentFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  HIRInstruction* instr = CommentFormatList(format, args);
  va_end(args);
  return instr;
}

HIRInstruction* HIRBuilder::CommentFormatList(const char* format, va_list args) {
  constexpr size_t kBlock = 1024;
  char* text = static_cast<char*>(arena_->Alloc(kBlock));
  int n = std::vsnprintf(text, kBlock, format, args);
  if (n <= 0) {
    // Failed or empty: nothing is appended and the block goes back.
    arena_->ReleaseTail(kBlock);
    return nullptr;
  }
  // vsnprintf returns the full length even when it truncates, hence the clamp. With n = 5, 6 bytes
  // are kept and 1018 released; with n = 3000, all 1024 are kept, ending in the terminator.
  size_t stored = std::min<size_t>(static_cast<size_t>(n), kBlock - 1) + 1;
  // Must precede AppendInstruction, which allocates from the same arena and would otherwise sit
  // behind the unused bytes.
  arena_->ReleaseTail(kBlock - stored);
  HIRInstruction* instr = AppendInstruction(HIROpcode::Comment, 0);
  instr->src1.text = text;
  return instr;
}

HIRInstruction* HIRBuilder::SourceOffset(uint64_t guest_address) {
  HIRInstruction* instr = AppendInstruction(HIROpcode::SourceOffset, 0);
  instr->src1.offset = guest_address;
  return instr;
}

}  // namespace cvr::cpu::hir
