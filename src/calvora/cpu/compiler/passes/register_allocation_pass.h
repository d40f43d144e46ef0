#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calvora/cpu/compiler/passes/compiler_pass.h"

namespace cvr::cpu::backend {
struct RegisterBank;
struct TargetDescription;
}  // namespace cvr::cpu::backend

namespace cvr::cpu::hir {
struct HIRBlock;
struct HIRInstruction;
struct HIRUse;
struct HIRValue;
}  // namespace cvr::cpu::hir

namespace cvr::cpu::compiler::passes {

// Linear scan within each block over the backend's register banks. Every
// block starts with all registers free; when a bank runs out, the value whose
// next use is farthest away goes to a local stack slot.
class RegisterAllocationPass : public CompilerPass {
 public:
  // Values point at the target's bank entries, so the target must outlive
  // the HIR this pass allocates (the backend's description does).
  explicit RegisterAllocationPass(const backend::TargetDescription& target);
  ~RegisterAllocationPass() override;

  bool Apply(hir::HIRBuilder* builder) override;

 private:
  struct InUse {
    hir::HIRValue* value;
    hir::HIRUse* next_use;
  };
  struct BankRecord {
    const backend::RegisterBank* bank = nullptr;
    uint32_t count = 0;
    uint32_t free = 0;
    std::vector<InUse> in_use;
  };

  BankRecord* RecordForValue(const hir::HIRValue* value) const;
  void ReleaseUsedBy(hir::HIRInstruction* instr);
  // Frees one register of the record for the destination of `current`.
  bool Spill(hir::HIRBuilder* builder, hir::HIRInstruction* current, BankRecord* record);
  static int LowestFree(const BankRecord& record);

  BankRecord* integer_set_ = nullptr;
  BankRecord* float_set_ = nullptr;
  BankRecord* vector_set_ = nullptr;
  std::vector<std::unique_ptr<BankRecord>> records_;
  std::vector<InUse> advanced_;  // scratch of ReleaseUsedBy
};

}  // namespace cvr::cpu::compiler::passes
