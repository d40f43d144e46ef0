#pragma once

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::compiler::passes {

// Last step before code generation: numbers the blocks, names every label and
// drops branches to the following block.
class FinalizationPass : public CompilerPass {
 public:
  bool Apply(hir::HIRBuilder* builder) override;
};

}  // namespace cvr::cpu::compiler::passes
