#pragma once

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::compiler::passes {

// Evaluates instructions whose operands are constants, resolves conditional
// control with a constant condition, and turns accesses at constant guest
// addresses into MMIO accesses or, for read-only memory, into constants.
class ConstantPropagationPass : public CompilerPass {
 public:
  bool Apply(hir::HIRBuilder* builder) override;
};

}  // namespace cvr::cpu::compiler::passes
