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

// An I8 constant stored to the context by this instruction, or null.
HIRValue* ConstantContextByte(const HIRInstruction* instr) {
  if (!instr || !instr->Is(HIROpcode::StoreContext)) return nullptr;
  HIRValue* value = instr->src2.value;
  return value && value->IsConstant() && value->type == HIRTypeCode::I8 ? value : nullptr;
}

// Adjacent stores of constant bytes to consecutive context offsets (the
// flags of a condition field, say) become one store of 2, 4 or 8 bytes: the
// bytes in host order, the first offset's lowest.
void CombineContextBytes(HIRBuilder* builder, HIRInstruction* first) {
  uint64_t bytes = 0;
  int count = 0;
  for (const HIRInstruction* at = first; count < 8; at = at->next, ++count) {
    const HIRValue* value = ConstantContextByte(at);
    if (!value || at->src1.offset != first->src1.offset + uint64_t(count)) break;
    bytes |= uint64_t(value->constant.u8) << (8 * count);
  }
  const int wide = count >= 8 ? 8 : count >= 4 ? 4 : count >= 2 ? 2 : 1;
  if (wide == 1) return;
  first->SetSrc2(wide == 8   ? builder->LoadConstantUint64(bytes)
                 : wide == 4 ? builder->LoadConstantUint32(uint32_t(bytes))
                             : builder->LoadConstantUint16(uint16_t(bytes)));
  for (int n = 1; n < wide; ++n) first->next->Remove();
}

}  // namespace

bool MemorySequenceCombinationPass::Apply(HIRBuilder* builder) {
  const auto* load = Op(HIROpcode::Load);
  const auto* store = Op(HIROpcode::Store);
  const auto* store_context = Op(HIROpcode::StoreContext);
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      if (instr->opcode == load) {
        CombineLoad(instr);
      } else if (instr->opcode == store) {
        CombineStore(instr);
      } else if (instr->opcode == store_context && ConstantContextByte(instr)) {
        CombineContextBytes(builder, instr);
      }
    }
  }
  return true;
}

}  // namespace cvr::cpu::compiler::passes
