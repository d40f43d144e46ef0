/*
 * Walks the blocks and their instructions once, in list order, and rewrites instructions with a
 * single result in place, so their users need no update. Two helpers look behind an operand: one
 * finds the single under a widening, the other the single under a widening that was rounded again.
 * The widenings and double operations that are bypassed stay in the block, and those left without
 * a use are for dead code elimination to remove.
 */
#include "calvora/cpu/compiler/passes/single_precision_fold.h"

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/hir/block.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;
using util::Op;

namespace {

// The single value that `value` widens, or null.
HIRValue* WidenedSingle(HIRValue* value) {
  HIRInstruction* behind = util::InstructionBehind(value);
  // The convert's rounding mode is not checked, because every single is exact in double and
  // widening never rounds.
  if (!behind || !behind->Is(HIROpcode::Convert) || behind->dest->type != HIRTypeCode::F64) {
    return nullptr;
  }
  HIRValue* single = behind->src1.value;
  return single && single->type == HIRTypeCode::F32 ? single : nullptr;
}

constexpr auto kNearest = static_cast<uint16_t>(HIRRoundingMode::Nearest);
constexpr auto kToZero = static_cast<uint16_t>(HIRRoundingMode::ToZero);

bool IsFoldableArithmetic(const HIRInstruction* instr) {
  return instr->Is(HIROpcode::Add) || instr->Is(HIROpcode::Sub) || instr->Is(HIROpcode::Mul) ||
         instr->Is(HIROpcode::Div) || instr->Is(HIROpcode::Sqrt);
}

// Wider than the foldable set: a fused multiply-add may take single operands directly, but its
// double result is not folded, as rounding twice can differ from rounding once there.
bool IsSingleArithmetic(const HIRInstruction* instr) {
  return instr->dest && instr->dest->type == HIRTypeCode::F32 &&
         (IsFoldableArithmetic(instr) || instr->Is(HIROpcode::MulAdd) ||
          instr->Is(HIROpcode::MulSub));
}

// The single value whose widening `value` rounds back to single, or null.
HIRValue* RoundedWidenedSingle(HIRValue* value) {
  HIRInstruction* behind = util::InstructionBehind(value);
  if (!behind || !behind->Is(HIROpcode::Convert) || behind->flags != kNearest ||
      behind->dest->type != HIRTypeCode::F32 || !behind->src1.value ||
      behind->src1.value->type != HIRTypeCode::F64) {
    return nullptr;
  }
  return WidenedSingle(behind->src1.value);
}

// `convert` rounds a double to single: the operation behind it in single, or
// nothing changes.
void FoldRounding(HIRInstruction* convert) {
  HIRInstruction* op = util::InstructionBehind(convert->src1.value);
  if (!op || !IsFoldableArithmetic(op) || op->dest->type != HIRTypeCode::F64) return;
  const bool unary = op->Is(HIROpcode::Sqrt);
  HIRValue* a = WidenedSingle(op->src1.value);
  HIRValue* b = unary ? nullptr : WidenedSingle(op->src2.value);
  // For a square root b is null by design, so it counts as a failed match only for the two-operand
  // operations.
  if (!a || (!unary && !b)) return;
  // Both operands are known by now, so a failed match has left the convert untouched. The double
  // operation is not changed either, since other instructions may still read its result.
  convert->Replace(op->opcode, op->flags);
  convert->SetSrc1(a);
  if (!unary) convert->SetSrc2(b);
}

}  // namespace

void FoldSinglePrecision(HIRBuilder* builder) {
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      if (IsSingleArithmetic(instr)) {
        for (int n = 1; n <= 3; ++n) {
          if (!util::IsValueSlot(instr, n) || !instr->Src(n).value) continue;
          if (HIRValue* single = RoundedWidenedSingle(instr->Src(n).value)) instr->SetSrc(n, single);
        }
        continue;
      }
      if (!instr->Is(HIROpcode::Convert) || !instr->dest || instr->dest->type != HIRTypeCode::F32 ||
          !instr->src1.value || instr->src1.value->type != HIRTypeCode::F64) {
        continue;
      }
      if (instr->flags == kNearest) {
        FoldRounding(instr);
      } else if (instr->flags == kToZero) {
        // Only a direct widening is matched here. Arithmetic behind a toward-zero convert stays in
        // double, because the argument for folding it holds for rounding to nearest.
        if (HIRValue* single = WidenedSingle(instr->src1.value)) {
          util::BecomeUnaryOn(instr, Op(HIROpcode::Assign), 0, single);
        }
      }
    }
  }
}

}  // namespace cvr::cpu::compiler::passes
