#pragma once

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::compiler::passes {

// Removes instructions whose results are unused, and the assigns left over.
class DeadCodeEliminationPass : public CompilerPass {
 public:
  bool Apply(hir::HIRBuilder* builder) override;
};

}  // namespace cvr::cpu::compiler::passes
