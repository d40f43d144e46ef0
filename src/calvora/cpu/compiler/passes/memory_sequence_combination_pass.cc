#include "calvora/cpu/compiler/passes/memory_sequence_combination_pass.h"

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;
using util::Op;

namespace {

// The backend's byte-swapping moves exist for these widths only.
bool SwappableType(HIRTypeCode type) {
  return type == HIRTypeCode::I16 || type == HIRTypeCode::I32 || type == HIRTypeCode::I64 ||
         type == HIRTypeCode::V128;
}

void CombineLoad(HIRInstruction* load) {
  const auto* byte_swap = Op(HIROpcode::ByteSwap);
  HIRValue* dest = load->dest;
  if (!dest || !dest->use_head || !SwappableType(dest->type)) return;
  for (HIRUse* use = dest->use_head; use; use = use->next) {
    if (use->instr->opcode != byte_swap) return;
  }
  load->flags ^= kHIRLoadStoreByteSwap;
  for (HIRUse* use = dest->use_head; use; use = use->next) {
    // The swap's operand stays the load's destination; it is now a copy.
    use->instr->opcode = Op(HIROpcode::Assign);
    use->instr->flags = 0;
  }
}

void CombineStore(HIRInstruction* store) {
  HIRValue* value = store->src2.value;
  if (!value || value->IsConstant() || !SwappableType(value->type)) return;
  HIRInstruction* behind = util::InstructionBehind(value);
  if (!behind || behind->opcode != Op(HIROpcode::ByteSwap)) return;
  HIRValue* unswapped = behind->src1.value;
  if (!unswapped || unswapped->IsConstant() || unswapped->type != value->type) return;
  store->flags ^= kHIRLoadStoreByteSwap;
  store->SetSrc2(unswapped);
}

}  // namespace

bool MemorySequenceCombinationPass::Apply(HIRBuilder* builder) {
  const auto* load = Op(HIROpcode::Load);
  const auto* store = Op(HIROpcode::Store);
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      if (instr->opcode == load) {
        CombineLoad(instr);
      } else if (instr->opcode == store) {
        CombineStore(instr);
      }
    }
  }
  return true;
}

}  // namespace cvr::cpu::compiler::passes
