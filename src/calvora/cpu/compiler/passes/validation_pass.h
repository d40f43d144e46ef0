#pragma once

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::compiler::passes {

// Checks that every label and instruction names the block whose list holds it
// and that the lists link up, and that every operand value is defined in the
// block that uses it. Answers false, silently, when they do not.
class ValidationPass : public CompilerPass {
 public:
  bool Apply(hir::HIRBuilder* builder) override;
};

}  // namespace cvr::cpu::compiler::passes
