#include "calvora/cpu/compiler/passes/simplification_pass.h"

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/compiler/passes/single_precision_fold.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;
using util::Op;

namespace {

void CancelConversionPairs(HIRBuilder* builder) {
  const auto* truncate = Op(HIROpcode::Truncate);
  const auto* sign_extend = Op(HIROpcode::SignExtend);
  const auto* zero_extend = Op(HIROpcode::ZeroExtend);
  const auto* byte_swap = Op(HIROpcode::ByteSwap);
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      if (!instr->dest || !instr->src1.value) continue;
      if (instr->opcode == truncate) {
        // truncate(extend(x)) back to x's type is x.
        HIRInstruction* behind = util::InstructionBehind(instr->src1.value);
        if (behind && (behind->opcode == sign_extend || behind->opcode == zero_extend) &&
            behind->src1.value && behind->src1.value->type == instr->dest->type) {
          util::BecomeUnaryOn(instr, Op(HIROpcode::Assign), 0, behind->src1.value);
        }
      } else if (instr->opcode == byte_swap) {
        // Two swaps of the same width cancel.
        HIRInstruction* behind = util::InstructionBehind(instr->src1.value);
        if (behind && behind->opcode == byte_swap && behind->src1.value &&
            behind->src1.value->type == instr->dest->type) {
          util::BecomeUnaryOn(instr, Op(HIROpcode::Assign), 0, behind->src1.value);
        }
      }
    }
  }
}

void ForwardAssigns(HIRBuilder* builder) {
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      for (int n = 1; n <= 3; ++n) {
        if (!util::IsValueSlot(instr, n)) continue;
        HIRValue* value = instr->Src(n).value;
        HIRValue* root = util::AssignChainRoot(value);
        if (root != value) instr->SetSrc(n, root);
      }
    }
  }
}

}  // namespace

bool SimplificationPass::Apply(HIRBuilder* builder) {
  CancelConversionPairs(builder);
  FoldSinglePrecision(builder);
  ForwardAssigns(builder);
  return true;
}

}  // namespace cvr::cpu::compiler::passes
