#pragma once

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::compiler::passes {

// Rebuilds the edges between blocks from their trailing branches.
class ControlFlowAnalysisPass : public CompilerPass {
 public:
  bool Apply(hir::HIRBuilder* builder) override;
};

}  // namespace cvr::cpu::compiler::passes
