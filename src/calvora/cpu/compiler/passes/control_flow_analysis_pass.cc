/*
 * Rebuilds the control flow graph from the branches that end the blocks. Apply empties the edge
 * lists, links each block to the placed labels its trailing branches name, then flags an edge that
 * is its target's only way in. ControlFlowSimplificationPass decides by these edges and flags.
 */
#include "calvora/cpu/compiler/passes/control_flow_analysis_pass.h"

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;
using util::Op;

bool ControlFlowAnalysisPass::Apply(HIRBuilder* builder) {
  // Old edges are dropped, not freed: they stay in the arena.
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    // Clear all blocks before linking any: an edge also joins its target's incoming list, and that
    // target is often a later block.
    block->incoming_edge_head = nullptr;
    block->outgoing_edge_head = nullptr;
  }

  const auto* branch = Op(HIROpcode::Branch);
  const auto* branch_true = Op(HIROpcode::BranchTrue);
  const auto* branch_false = Op(HIROpcode::BranchFalse);
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_tail;
         instr && util::HasFlag(instr, kHIROpcodeBranch); instr = instr->prev) {
      HIRLabel* label = nullptr;
      uint32_t flags = 0;
      if (instr->opcode == branch) {
        label = instr->src1.label;
        flags = kHIREdgeUnconditional;
      } else if (instr->opcode == branch_true || instr->opcode == branch_false) {
        label = instr->src2.label;
      } else {
        continue;  // calls and returns leave no edge
      }
      // A label that was never placed has no block to reach.
      if (label && label->block) builder->LinkBlocks(block, label->block, flags);
    }
  }

  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    HIREdge* edge = block->incoming_edge_head;
    // Edges are counted, not predecessors: branch_true and branch from one block to the same label
    // make two, so neither gets the flag.
    if (edge && !edge->incoming_next) edge->flags |= kHIREdgeDominates;
  }
  return true;
}

}  // namespace cvr::cpu::compiler::passes
