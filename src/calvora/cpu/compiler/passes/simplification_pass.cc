#include "calvora/cpu/compiler/passes/simplification_pass.h"

#include "calvora/cpu/compiler/passes/pass_util.h"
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

// The value an is_true or is_false condition tests, when the conditional
// instruction can test it itself: the control opcodes test a register of
// any type but V128 for being non-zero, as is_true does.
HIRValue* TruthTested(HIRValue* cond, bool* negated) {
  HIRInstruction* test = util::InstructionBehind(cond);
  if (!test || !(test->Is(HIROpcode::IsTrue) || test->Is(HIROpcode::IsFalse))) return nullptr;
  HIRValue* tested = test->src1.value;
  if (!tested || tested->IsConstant() || tested->type == HIRTypeCode::V128) return nullptr;
  *negated = test->Is(HIROpcode::IsFalse);
  return tested;
}

// branch_true(is_false(x)) is branch_false(x), and so on: the control
// opcodes take the tested value as their condition. Only branches have a
// form for each sense; the other conditional opcodes fold is_true alone.
void FoldTruthTests(HIRBuilder* builder) {
  const auto* branch_true = Op(HIROpcode::BranchTrue);
  const auto* branch_false = Op(HIROpcode::BranchFalse);
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      const bool branch = instr->opcode == branch_true || instr->opcode == branch_false;
      const bool conditional = branch || instr->Is(HIROpcode::TrapTrue) ||
                               instr->Is(HIROpcode::CallTrue) ||
                               instr->Is(HIROpcode::CallIndirectTrue) ||
                               instr->Is(HIROpcode::ReturnTrue) ||
                               instr->Is(HIROpcode::DebugBreakTrue);
      if (!conditional) continue;
      bool negated = false;
      while (HIRValue* tested = TruthTested(instr->src1.value, &negated)) {
        if (negated && !branch) break;
        if (negated) instr->opcode = instr->opcode == branch_true ? branch_false : branch_true;
        instr->SetSrc1(tested);
      }
    }
  }
}

}  // namespace

bool SimplificationPass::Apply(HIRBuilder* builder) {
  CancelConversionPairs(builder);
  ForwardAssigns(builder);
  FoldTruthTests(builder);
  return true;
}

}  // namespace cvr::cpu::compiler::passes
