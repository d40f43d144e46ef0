#pragma once

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::compiler::passes {

// Deletes unreachable blocks and joins blocks reached only by a plain branch
// from the block just before them.
class ControlFlowSimplificationPass : public CompilerPass {
 public:
  bool Apply(hir::HIRBuilder* builder) override;
};

}  // namespace cvr::cpu::compiler::passes
