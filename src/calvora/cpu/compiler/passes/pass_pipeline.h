#pragma once

namespace cvr::cpu::backend {
struct TargetDescription;
}

namespace cvr::cpu::compiler {

class PassRunner;

// Adds the translator's fixed pipeline to the runner. With `validate`, a
// ValidationPass follows every pass but the first and the last.
// MemorySequenceCombinationPass is added only when the target has
// byte-swapping loads and stores.
void AddStandardPasses(PassRunner* runner, const backend::TargetDescription& target,
                       bool validate);
// The same, validating when flag `validate_hir` is set.
void AddStandardPasses(PassRunner* runner, const backend::TargetDescription& target);

}  // namespace cvr::cpu::compiler
