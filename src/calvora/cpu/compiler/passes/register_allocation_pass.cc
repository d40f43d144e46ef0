#include "calvora/cpu/compiler/passes/register_allocation_pass.h"

#include <algorithm>
#include <vector>

#include "calvora/base/logging.h"
#include "calvora/cpu/backend/target_description.h"
#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;
using backend::RegisterBank;
using backend::TargetDescription;

namespace {

// Ordinals compare unsigned, so an instruction not yet numbered (-1) counts
// as the farthest.
uint32_t OrdinalOf(const HIRUse* use) { return static_cast<uint32_t>(use->instr->ordinal); }

// Sorts the value's use list by instruction ordinal, keeping the order of
// uses by one instruction.
void SortUses(HIRValue* value) {
  std::vector<HIRUse*> uses;
  for (HIRUse* use = value->use_head; use; use = use->next) uses.push_back(use);
  std::stable_sort(uses.begin(), uses.end(),
                   [](const HIRUse* a, const HIRUse* b) { return OrdinalOf(a) < OrdinalOf(b); });
  HIRUse* prev = nullptr;
  for (HIRUse* use : uses) {
    use->prev = prev;
    use->next = nullptr;
    if (prev) prev->next = use;
    prev = use;
  }
  value->use_head = uses.empty() ? nullptr : uses.front();
}

// Puts instr right behind `after` in after's block.
void MoveAfter(HIRInstruction* instr, HIRInstruction* after) {
  if (after->next) {
    instr->MoveBefore(after->next);
    return;
  }
  instr->Unlink();
  HIRBlock* block = after->block;
  instr->block = block;
  instr->prev = after;
  instr->next = nullptr;
  after->next = instr;
  block->instr_tail = instr;
}

}  // namespace

RegisterAllocationPass::RegisterAllocationPass(const TargetDescription& target) {
  for (const RegisterBank& bank : target.register_banks) {
    if (bank.count == 0) break;
    auto record = std::make_unique<BankRecord>();
    record->bank = &bank;
    // Free sets are 32 bits wide.
    record->count = std::min<uint32_t>(bank.count, 32);
    if (bank.types & backend::kRegisterBankInteger) integer_set_ = record.get();
    if (bank.types & backend::kRegisterBankFloat) float_set_ = record.get();
    if (bank.types & backend::kRegisterBankVector) vector_set_ = record.get();
    records_.push_back(std::move(record));
  }
}

RegisterAllocationPass::~RegisterAllocationPass() = default;

RegisterAllocationPass::BankRecord* RegisterAllocationPass::RecordForValue(
    const HIRValue* value) const {
  if (IsIntegerType(value->type)) return integer_set_;
  if (IsFloatType(value->type)) return float_set_;
  if (IsVectorType(value->type)) return vector_set_;
  return nullptr;
}

int RegisterAllocationPass::LowestFree(const BankRecord& record) {
  if (!record.free) return -1;
  int index = __builtin_ctz(record.free);
  return static_cast<uint32_t>(index) < record.count ? index : -1;
}

void RegisterAllocationPass::ReleaseUsedBy(HIRInstruction* instr) {
  for (auto& record : records_) {
    // Entries that stay keep their order; entries that move past this
    // instruction go to the end, in the order they were met. Most
    // instructions use few of the values in registers: without one here
    // (or one with no use left), nothing changes.
    std::vector<InUse>& entries = record->in_use;
    bool touched = false;
    for (const InUse& entry : entries) {
      if (!entry.next_use || entry.next_use->instr == instr) {
        touched = true;
        break;
      }
    }
    if (!touched) continue;
    advanced_.clear();
    size_t kept = 0;
    for (InUse entry : entries) {
      if (entry.next_use && entry.next_use->instr == instr) {
        while (entry.next_use && entry.next_use->instr == instr) {
          entry.next_use = entry.next_use->next;
        }
        if (entry.next_use) {
          advanced_.push_back(entry);
          continue;
        }
      } else if (entry.next_use) {
        entries[kept++] = entry;
        continue;
      }
      record->free |= 1u << entry.value->reg_index;
    }
    entries.resize(kept);
    entries.insert(entries.end(), advanced_.begin(), advanced_.end());
  }
}

bool RegisterAllocationPass::Spill(HIRBuilder* builder, HIRInstruction* current,
                                   BankRecord* record) {
  if (record->in_use.empty()) {
    LogPrintf(LogLevel::Error, "Unable to spill any registers");
    return false;
  }
  // While reloading for an instruction, a value that instruction reads
  // would need a reload of its own in front of it, which would spill again:
  // with too few registers for one instruction's operands that never ends.
  const bool reloading = current->opcode == util::Op(HIROpcode::LoadLocal);
  auto imminent = [current, reloading](const HIRUse* use) {
    if (!reloading) return false;
    for (HIRInstruction* instr = current->next; instr; instr = instr->next) {
      if (instr == use->instr) return true;
      if (instr->opcode != util::Op(HIROpcode::LoadLocal)) return false;
    }
    return false;
  };
  size_t chosen = record->in_use.size();
  uint32_t farthest = 0;
  for (size_t i = 0; i < record->in_use.size(); ++i) {
    const HIRUse* use = record->in_use[i].next_use;
    if (use && imminent(use)) continue;
    uint32_t ordinal = use ? OrdinalOf(use) : 0;
    if (chosen == record->in_use.size() || ordinal > farthest) {
      chosen = i;
      farthest = ordinal;
    }
  }
  // Nothing can go; the caller finds no free register and fails.
  if (chosen == record->in_use.size()) return true;
  InUse entry = record->in_use[chosen];
  record->in_use.erase(record->in_use.begin() + chosen);

  HIRValue* value = entry.value;
  HIRUse* next_use = entry.next_use;
  if (next_use) {
    HIRUse* before = next_use->prev;
    if (!value->local_slot) {
      value->local_slot = builder->AllocLocal(value->type);
      builder->StoreLocal(value->local_slot, value);
      HIRInstruction* store = builder->LastInstruction();
      if (before && util::HasFlag(before->instr, kHIROpcodePaired)) {
        MoveAfter(store, before->instr);
        value->last_use = store;
      } else if (before) {
        store->MoveBefore(before->instr);
        value->last_use = before->instr;
      } else if (value->def) {
        MoveAfter(store, value->def);
        value->last_use = store;
      }
    }

    HIRValue* reloaded = builder->LoadLocal(value->local_slot);
    reloaded->def->MoveBefore(next_use->instr);
    reloaded->local_slot = value->local_slot;

    // Collect first: re-pointing a slot unlinks its use from the list.
    std::vector<HIRInstruction*> users;
    for (HIRUse* use = next_use; use; use = use->next) users.push_back(use->instr);
    for (HIRInstruction* user : users) {
      for (int n = 1; n <= 3; ++n) {
        if (user->SrcUse(n) && user->Src(n).value == value) user->SetSrc(n, reloaded);
      }
    }
    reloaded->last_use = users.empty() ? nullptr : users.back();
  }

  // Give the register back to the bank it came from.
  for (BankRecord* owner : {integer_set_, float_set_, vector_set_}) {
    if (owner && owner->bank == value->reg_set) {
      owner->free |= 1u << value->reg_index;
      break;
    }
  }
  return true;
}

bool RegisterAllocationPass::Apply(HIRBuilder* builder) {
  int16_t block_ordinal = 0;
  int32_t instr_ordinal = 0;
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    block->ordinal = block_ordinal++;
    for (auto& record : records_) {
      record->free = 0xFFFFFFFFu;
      record->in_use.clear();
    }
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      instr->ordinal = instr_ordinal++;
    }

    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      ReleaseUsedBy(instr);
      HIRValue* dest = instr->dest;
      if (!dest || !instr->opcode->has_dest()) continue;

      SortUses(dest);
      HIRUse* last = dest->use_head;
      while (last && last->next) last = last->next;
      if (last) dest->last_use = last->instr;

      BankRecord* record = RecordForValue(dest);
      int index = record ? LowestFree(*record) : -1;
      if (index < 0 && record) {
        if (!Spill(builder, instr, record)) return false;
        index = LowestFree(*record);
      }
      if (index < 0) {
        LogPrintf(LogLevel::Error, "Register allocation failed");
        return false;
      }
      dest->reg_set = record->bank;
      dest->reg_index = index;
      record->free &= ~(1u << index);
      record->in_use.push_back(InUse{dest, dest->use_head});
    }
  }
  return true;
}

}  // namespace cvr::cpu::compiler::passes
