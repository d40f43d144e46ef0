#pragma once

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::compiler::passes {

// Folds a byte_swap behind a guest load, or in front of a guest store, into the
// access's byte-swap flag (for hosts with byte-swapping moves), and joins
// adjacent stores of constant bytes to consecutive context offsets into one
// wider store.
class MemorySequenceCombinationPass : public CompilerPass {
 public:
  bool Apply(hir::HIRBuilder* builder) override;
};

}  // namespace cvr::cpu::compiler::passes
