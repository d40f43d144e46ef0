#pragma once

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::compiler::passes {

// Does single-precision work done in double in single, cancels conversion
// pairs, lets operands skip over chains of assign, lets conditional control
// instructions test the value behind an is_true or is_false themselves,
// turns masked 32-bit rotates that are shifts into shifts and lets masks
// below 2^32 take the wide value behind a 32-bit truncation and widening.
class SimplificationPass : public CompilerPass {
 public:
  bool Apply(hir::HIRBuilder* builder) override;
};

}  // namespace cvr::cpu::compiler::passes
