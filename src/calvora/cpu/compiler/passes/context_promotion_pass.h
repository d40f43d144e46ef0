#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::hir {
struct HIRBlock;
struct HIRValue;
}  // namespace cvr::cpu::hir

namespace cvr::cpu::compiler::passes {

// Keeps guest register values in HIR values within a block: a context load
// whose value is already known becomes an assign of it, and a context store
// that a later store in the block overwrites is removed.
class ContextPromotionPass : public CompilerPass {
 public:
  ContextPromotionPass();
  ~ContextPromotionPass() override;

  // Sizes the tables to the guest context.
  bool Bind(PassRunner* runner) override;
  bool Apply(hir::HIRBuilder* builder) override;

  size_t context_size() const { return values_.size(); }

 private:
  // One bit per context byte.
  class BitSet {
   public:
    void Resize(size_t bit_count);
    void ClearAll();
    bool Test(size_t bit) const { return (words_[bit >> 6] >> (bit & 63)) & 1; }
    void Set(size_t bit) { words_[bit >> 6] |= uint64_t(1) << (bit & 63); }
    void Clear(size_t bit) { words_[bit >> 6] &= ~(uint64_t(1) << (bit & 63)); }
    size_t size() const { return bit_count_; }

   private:
    std::vector<uint64_t> words_;
    size_t bit_count_ = 0;
  };

  void PromoteBlock(hir::HIRBlock* block);
  void RemoveDeadStores(hir::HIRBlock* block);
  // Forgets every known value whose bytes overlap [offset, offset + width).
  void ForgetOverlapping(size_t offset, size_t width);

  // Value known at each byte offset (valid where `known_` is set).
  std::vector<hir::HIRValue*> values_;
  BitSet known_;
};

}  // namespace cvr::cpu::compiler::passes
