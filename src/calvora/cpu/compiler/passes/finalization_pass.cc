/*
 * Gives each block its position as its ordinal, starting at 0, fills in missing label names from
 * the label ids, and removes a closing unconditional branch whose target comes next anyway.
 */
#include "calvora/cpu/compiler/passes/finalization_pass.h"

#include <cstdio>

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;

bool FinalizationPass::Apply(HIRBuilder* builder) {
  const auto* branch = util::Op(HIROpcode::Branch);
  int16_t ordinal = 0;
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    block->ordinal = ordinal++;

    for (HIRLabel* label = block->label_head; label; label = label->next) {
      if (label->name) continue;
      // Room for every 32-bit id, so names never repeat.
      char name[sizeof("_label4294967295")];
      std::snprintf(name, sizeof(name), "_label%u", label->id);
      // The buffer ends with this iteration, so the label must get the builder's copy.
      label->name = builder->CopyText(name);
    }

    HIRInstruction* last = block->instr_tail;
    if (last && last->opcode == branch && block->next && last->src1.label &&
        last->src1.label->block == block->next) {
      // Only the instruction goes; the edge stays listed.
      last->Remove();
    }
  }
  return true;
}

}  // namespace cvr::cpu::compiler::passes
