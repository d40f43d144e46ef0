/*
 * Edits the intrusive instruction, label and use lists of the HIR in place. An operand slot that
 * holds a value is paired with a use record in that value's list, and SetSrc and Replace change
 * both sides together. Nothing is freed here; unlinked records are simply dropped from their
 * lists.
 */
#include "calvora/cpu/hir/instruction.h"

#include "calvora/cpu/hir/arena.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/value.h"

namespace cvr::cpu::hir {

void HIRInstruction::SetSrc(int n, HIRValue* value) {
  HIROperand& slot = Src(n);
  HIRUse*& use = SrcUse(n);
  // The shortcut needs a use record as well as a matching pointer, so a slot that has no record
  // yet still gets one.
  if (use && slot.value == value) return;
  if (use) {
    slot.value->RemoveUse(use);
    use = nullptr;
  }
  slot.value = value;
  if (!value) return;
  HIRUse* u = ArenaNew<HIRUse>(block->arena);
  u->instr = this;
  u->next = value->use_head;
  if (value->use_head) value->use_head->prev = u;
  value->use_head = u;
  use = u;
}

void HIRInstruction::Unlink() {
  // With no predecessor and a different head, the instruction is already unlinked, and the block's
  // head must stay as it is.
  if (prev) prev->next = next;
  else if (block && block->instr_head == this) block->instr_head = next;
  if (next) next->prev = prev;
  else if (block && block->instr_tail == this) block->instr_tail = prev;
  next = nullptr;
  prev = nullptr;
}

void HIRInstruction::MoveBefore(HIRInstruction* other) {
  if (other == this || other == next) return;
  Unlink();
  HIRBlock* target = other->block;
  prev = other->prev;
  next = other;
  if (other->prev) other->prev->next = this;
  else target->instr_head = this;
  other->prev = this;
  // Set only after Unlink, which needs the old block to repair its head and tail.
  block = target;
}

void HIRInstruction::Replace(const HIROpcodeDescriptor* descriptor, uint16_t new_flags) {
  opcode = descriptor;
  flags = new_flags;
  for (int n = 1; n <= 3; ++n) {
    HIRUse*& use = SrcUse(n);
    // No use record means the slot is empty or holds a label, offset or symbol, which must
    // survive.
    if (!use) continue;
    Src(n).value->RemoveUse(use);
    use = nullptr;
    Src(n).value = nullptr;
  }
}

HIRInstruction* HIRInstruction::Remove() {
  Replace(OpcodeDescriptor(HIROpcode::Nop), 0);
  // Saved first because Unlink clears prev; a caller walking the list can resume from it.
  HIRInstruction* before = prev;
  Unlink();
  return before;
}

void HIRBlock::AppendLabel(HIRLabel* label) {
  label->block = this;
  label->next = nullptr;
  label->prev = label_tail;
  if (label_tail) label_tail->next = label;
  else label_head = label;
  label_tail = label;
}

void HIRBlock::AppendInstruction(HIRInstruction* instr) {
  instr->block = this;
  instr->next = nullptr;
  instr->prev = instr_tail;
  if (instr_tail) instr_tail->next = instr;
  else instr_head = instr;
  instr_tail = instr;
}

}  // namespace cvr::cpu::hir
