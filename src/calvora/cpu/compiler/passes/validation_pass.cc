/*
 * Walks the linked lists forward, blocks first and then the labels and instructions of each,
 * comparing every back pointer with the node just visited and every tail with the last one
 * reached. It stops at the first mismatch and changes nothing.
 */
#include "calvora/cpu/compiler/passes/validation_pass.h"

#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/hir/instruction.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;

namespace {

// Values live within one block; the backend allocates registers per block.
bool OperandsDefinedInBlock(const HIRInstruction* instr) {
  for (int n = 1; n <= 3; ++n) {
    if (instr->opcode->kind(n) != HIROperandKind::Value) continue;
    const HIRValue* value = instr->Src(n).value;
    // An empty slot, or a value that no instruction defines, passes: there is no defining block to
    // compare.
    if (value && value->def && value->def->block != instr->block) return false;
  }
  return true;
}

}  // namespace

bool ValidationPass::Apply(HIRBuilder* builder) {
  HIRBlock* prev_block = nullptr;
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    if (block->prev != prev_block) return false;
    prev_block = block;

    HIRLabel* prev_label = nullptr;
    for (HIRLabel* label = block->label_head; label; label = label->next) {
      if (label->block != block || label->prev != prev_label) return false;
      prev_label = label;
    }
    // For an empty list prev_label is still null, so the tail must be null too.
    if (block->label_tail != prev_label) return false;

    HIRInstruction* prev_instr = nullptr;
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      if (instr->block != block || instr->prev != prev_instr) return false;
      if (!OperandsDefinedInBlock(instr)) return false;
      prev_instr = instr;
    }
    if (block->instr_tail != prev_instr) return false;
  }
  // A function without blocks passes only if its last block is null.
  return builder->last_block() == prev_block;
}

}  // namespace cvr::cpu::compiler::passes
