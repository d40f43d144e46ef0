#include "calvora/cpu/compiler/passes/simplification_pass.h"

#include <utility>

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/compiler/passes/single_precision_fold.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;
using util::Op;

namespace {

// truncate(extend(x)) back to x's type is x; two byte swaps of the same
// width cancel.
void CancelConversionPair(HIRInstruction* instr) {
  if (!instr->dest || !instr->src1.value) return;
  HIRInstruction* behind = util::InstructionBehind(instr->src1.value);
  if (!behind) return;
  const bool pair = instr->Is(HIROpcode::Truncate)
                        ? behind->Is(HIROpcode::SignExtend) || behind->Is(HIROpcode::ZeroExtend)
                        : behind->Is(HIROpcode::ByteSwap);
  HIRValue* original = pair ? behind->src1.value : nullptr;
  if (original && original->type == instr->dest->type) {
    util::BecomeUnaryOn(instr, Op(HIROpcode::Assign), 0, original);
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
void FoldTruthTests(HIRInstruction* instr, bool branch) {
  const auto* branch_true = Op(HIROpcode::BranchTrue);
  const auto* branch_false = Op(HIROpcode::BranchFalse);
  bool negated = false;
  while (HIRValue* tested = TruthTested(instr->src1.value, &negated)) {
    if (negated && !branch) break;
    if (negated) instr->opcode = instr->opcode == branch_true ? branch_false : branch_true;
    instr->SetSrc1(tested);
  }
}

bool HasSingleUse(const HIRValue* value, const HIRInstruction* user) {
  return value && value->use_head && !value->use_head->next && value->use_head->instr == user;
}

// A 32-bit rotate by k, widened and masked to the bits a shift keeps:
//   and(zero_extend(rotate_left(x, k)), 0xFFFFFFFF << k)  is  zero_extend(x << k)
//   and(zero_extend(rotate_left(x, k)), 0xFFFFFFFF >> (32 - k))  is  zero_extend(x >> (32 - k))
// The rotate becomes the shift and the and a copy, when nothing else reads
// the rotate or its widening.
void FoldMaskedRotate(HIRBuilder* builder, HIRInstruction* masking) {
  HIRValue* mask_value = masking->src2.value;
  HIRValue* widened = masking->src1.value;
  if (!mask_value || !mask_value->IsConstant()) std::swap(mask_value, widened);
  if (!mask_value || !mask_value->IsConstant() || !widened || widened->IsConstant()) return;
  HIRInstruction* widening = widened->def;
  if (!widening || !widening->Is(HIROpcode::ZeroExtend) || !HasSingleUse(widened, masking)) return;
  HIRValue* rotated = widening->src1.value;
  HIRInstruction* rotate = rotated ? rotated->def : nullptr;
  if (!rotate || !rotate->Is(HIROpcode::RotateLeft) || rotated->type != HIRTypeCode::I32 ||
      !HasSingleUse(rotated, widening) || !rotate->src2.value->IsConstant()) {
    return;
  }
  const unsigned k = rotate->src2.value->constant.u8 & 31;
  const uint64_t mask = mask_value->constant.u64;
  if (k == 0) return;
  if (mask == (uint64_t{0xFFFFFFFF} << k & 0xFFFFFFFF)) {
    rotate->opcode = Op(HIROpcode::Shl);
  } else if (mask == uint64_t{0xFFFFFFFF} >> (32 - k)) {
    rotate->opcode = Op(HIROpcode::Shr);
    rotate->SetSrc2(builder->LoadConstantInt8(int8_t(32 - k)));
  } else {
    return;
  }
  util::BecomeUnaryOn(masking, Op(HIROpcode::Assign), 0, widened);
}

// and(zero_extend(truncate(x)), mask) of an I64 x through 32 bits, with a
// mask below 2^32, is and(x, mask): the mask drops what the pair drops.
void FoldMaskedLowWord(HIRInstruction* masking) {
  for (int n = 1; n <= 2; ++n) {
    HIRValue* mask = masking->Src(3 - n).value;
    HIRValue* widened = masking->Src(n).value;
    if (!mask || !mask->IsConstant() || mask->constant.u64 >> 32 || !widened) continue;
    HIRInstruction* widening = widened->def;
    if (!widening || !widening->Is(HIROpcode::ZeroExtend)) continue;
    HIRInstruction* narrowing = widening->src1.value ? widening->src1.value->def : nullptr;
    if (!narrowing || !narrowing->Is(HIROpcode::Truncate)) continue;
    HIRValue* x = narrowing->src1.value;
    if (x && x->type == HIRTypeCode::I64 && narrowing->dest->type == HIRTypeCode::I32) {
      masking->SetSrc(n, x);
    }
    return;
  }
}

// One sweep in block order: conversion pairs cancel, every value operand
// skips its chain of assigns, and on the forwarded operands the folds of
// single instructions apply. Each step looks only at definitions before the
// instruction, which the sweep has finished with.
void SimplifyInstructions(HIRBuilder* builder) {
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      if (instr->Is(HIROpcode::Truncate) || instr->Is(HIROpcode::ByteSwap)) {
        CancelConversionPair(instr);
      }
      for (int n = 1; n <= 3; ++n) {
        if (!util::IsValueSlot(instr, n)) continue;
        HIRValue* value = instr->Src(n).value;
        HIRValue* root = util::AssignChainRoot(value);
        if (root != value) instr->SetSrc(n, root);
      }
      switch (static_cast<HIROpcode>(instr->opcode->number)) {
        case HIROpcode::BranchTrue:
        case HIROpcode::BranchFalse:
          FoldTruthTests(instr, true);
          break;
        case HIROpcode::TrapTrue:
        case HIROpcode::CallTrue:
        case HIROpcode::CallIndirectTrue:
        case HIROpcode::ReturnTrue:
        case HIROpcode::DebugBreakTrue:
          FoldTruthTests(instr, false);
          break;
        case HIROpcode::And:
          if (instr->dest && instr->dest->type == HIRTypeCode::I64) {
            FoldMaskedRotate(builder, instr);
            if (instr->Is(HIROpcode::And)) FoldMaskedLowWord(instr);
          }
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace

bool SimplificationPass::Apply(HIRBuilder* builder) {
  // (The single-precision folds look at float conversions only, which the
  // sweep leaves alone, and the sweep forwards the copies they leave.)
  FoldSinglePrecision(builder);
  SimplifyInstructions(builder);
  return true;
}

}  // namespace cvr::cpu::compiler::passes
