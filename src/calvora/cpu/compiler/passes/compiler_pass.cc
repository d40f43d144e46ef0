/*
 * Runs the added passes in order over one builder, stopping at the first failure, and lends them a
 * shared scratch arena.
 */
#include "calvora/cpu/compiler/passes/compiler_pass.h"

#include "calvora/cpu/chunk_arena.h"

namespace cvr::cpu::compiler {

namespace {
constexpr size_t kScratchChunkSize = 0x400000;
}

bool CompilerPass::Bind(PassRunner* runner) {
  runner_ = runner;
  guest_cpu_ = runner ? runner->guest_cpu() : nullptr;
  return true;
}

PassRunner::PassRunner(GuestCpu* guest_cpu)
    : guest_cpu_(guest_cpu), scratch_arena_(std::make_unique<ChunkArena>(kScratchChunkSize)) {}

PassRunner::~PassRunner() {
  // Passes first: one may still refer to scratch memory while it dies.
  passes_.clear();
  scratch_arena_.reset();
}

void PassRunner::AddPass(std::unique_ptr<CompilerPass> pass) {
  if (!pass) return;
  pass->Bind(this);
  passes_.push_back(std::move(pass));
}

bool PassRunner::Compile(hir::HIRBuilder* builder) {
  for (auto& pass : passes_) {
    // Scratch memory does not outlive a pass: a pointer into it that is left in the HIR would be
    // overwritten by the next pass.
    scratch_arena_->Rewind();
    if (!pass->Apply(builder)) return false;
  }
  return true;
}

}  // namespace cvr::cpu::compiler
