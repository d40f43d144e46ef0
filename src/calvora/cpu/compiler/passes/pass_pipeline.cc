/*
 * Sets the order in which the passes run over a function. The shorter overload reads the flag and
 * calls the other, which only fills the runner; nothing is compiled here. Several passes depend on
 * what an earlier one leaves behind, so their order is not free.
 */
#include "calvora/cpu/compiler/passes/pass_pipeline.h"

#include <memory>

#include <gflags/gflags.h>

#include "calvora/cpu/backend/target_description.h"
#include "calvora/cpu/compiler/passes/constant_propagation_pass.h"
#include "calvora/cpu/compiler/passes/context_promotion_pass.h"
#include "calvora/cpu/compiler/passes/control_flow_analysis_pass.h"
#include "calvora/cpu/compiler/passes/control_flow_simplification_pass.h"
#include "calvora/cpu/compiler/passes/dead_code_elimination_pass.h"
#include "calvora/cpu/compiler/passes/finalization_pass.h"
#include "calvora/cpu/compiler/passes/memory_sequence_combination_pass.h"
#include "calvora/cpu/compiler/passes/register_allocation_pass.h"
#include "calvora/cpu/compiler/passes/simplification_pass.h"
#include "calvora/cpu/compiler/passes/validation_pass.h"

DECLARE_bool(validate_hir);

namespace cvr::cpu::compiler {

void AddStandardPasses(PassRunner* runner, const backend::TargetDescription& target,
                       bool validate) {
  using namespace passes;
  auto validated = [&](std::unique_ptr<CompilerPass> pass) {
    runner->AddPass(std::move(pass));
    if (validate) runner->AddPass(std::make_unique<ValidationPass>());
  };
  // Supplies the edges by which the next pass deletes and joins blocks.
  runner->AddPass(std::make_unique<ControlFlowAnalysisPass>());
  validated(std::make_unique<ControlFlowSimplificationPass>());
  validated(std::make_unique<ContextPromotionPass>());
  validated(std::make_unique<SimplificationPass>());
  validated(std::make_unique<ConstantPropagationPass>());
  if (target.has_extended_load_store) {
    // Turns folded byte_swaps into assigns, so it must stay ahead of DeadCodeEliminationPass,
    // which dissolves them.
    validated(std::make_unique<MemorySequenceCombinationPass>());
  }
  validated(std::make_unique<SimplificationPass>());
  validated(std::make_unique<DeadCodeEliminationPass>());
  validated(std::make_unique<RegisterAllocationPass>(target));
  // Stays last: once it drops a branch to the next block, ControlFlowAnalysisPass could no longer
  // find that edge.
  runner->AddPass(std::make_unique<FinalizationPass>());
}

void AddStandardPasses(PassRunner* runner, const backend::TargetDescription& target) {
  AddStandardPasses(runner, target, FLAGS_validate_hir);
}

}  // namespace cvr::cpu::compiler
