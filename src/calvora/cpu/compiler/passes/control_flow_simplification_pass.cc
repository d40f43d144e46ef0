#include "calvora/cpu/compiler/passes/control_flow_simplification_pass.h"

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;

bool ControlFlowSimplificationPass::Apply(HIRBuilder* builder) {
  // Unreachable blocks, in one forward sweep: a block that loses its last
  // edge through a deletion goes too when it comes later.
  HIRBlock* first = builder->first_block();
  for (HIRBlock* block = first ? first->next : nullptr; block;) {
    HIRBlock* next = block->next;
    if (!block->incoming_edge_head) builder->DeleteBlock(block);
    block = next;
  }

  // Straight-line pairs, from the end so that chains collapse into one.
  constexpr uint32_t kPlainDominating = kHIREdgeUnconditional | kHIREdgeDominates;
  for (HIRBlock* block = builder->last_block(); block;) {
    HIRBlock* prev = block->prev;
    HIREdge* edge = block->incoming_edge_head;
    if (prev && edge && (edge->flags & kPlainDominating) == kPlainDominating &&
        edge->src == prev && prev->instr_tail &&
        !util::HasFlag(prev->instr_tail, kHIROpcodeVolatile)) {
      builder->MergeIntoPredecessor(prev, block);
    }
    block = prev;
  }
  return true;
}

}  // namespace cvr::cpu::compiler::passes
