#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace cvr {
class ChunkArena;
}
namespace cvr::cpu {
class GuestCpu;
}
namespace cvr::cpu::hir {
class HIRBuilder;
}

namespace cvr::cpu::compiler {

class PassRunner;

// One optimisation or lowering step over the HIR of a function.
class CompilerPass {
 public:
  CompilerPass() = default;
  virtual ~CompilerPass() = default;
  CompilerPass(const CompilerPass&) = delete;
  CompilerPass& operator=(const CompilerPass&) = delete;

  // Called once when the pass joins a runner; remembers the runner and its
  // guest CPU.
  virtual bool Bind(PassRunner* runner);
  // Runs over the builder's HIR; false stops the compilation.
  virtual bool Apply(hir::HIRBuilder* builder) = 0;

  GuestCpu* guest_cpu() const { return guest_cpu_; }
  PassRunner* runner() const { return runner_; }

 protected:
  GuestCpu* guest_cpu_ = nullptr;
  PassRunner* runner_ = nullptr;
};

// An ordered list of owned passes run over one builder at a time.
class PassRunner {
 public:
  explicit PassRunner(GuestCpu* guest_cpu);
  ~PassRunner();
  PassRunner(const PassRunner&) = delete;
  PassRunner& operator=(const PassRunner&) = delete;

  // Binds the pass to this runner and appends it; the runner owns it.
  void AddPass(std::unique_ptr<CompilerPass> pass);
  // Applies every pass in order; false at the first pass that answers false.
  bool Compile(hir::HIRBuilder* builder);

  GuestCpu* guest_cpu() const { return guest_cpu_; }
  // Temporary memory for the pass being applied; emptied before each pass.
  ChunkArena* scratch_arena() const { return scratch_arena_.get(); }
  size_t pass_count() const { return passes_.size(); }
  CompilerPass* pass(size_t index) const { return passes_[index].get(); }

 private:
  GuestCpu* guest_cpu_;
  std::unique_ptr<ChunkArena> scratch_arena_;
  std::vector<std::unique_ptr<CompilerPass>> passes_;
};

}  // namespace cvr::cpu::compiler
