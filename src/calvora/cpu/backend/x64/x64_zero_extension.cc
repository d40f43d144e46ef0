#include "calvora/cpu/backend/x64/x64_zero_extension.h"

#include "calvora/cpu/backend/x64/x64_fused_pairs.h"
#include "calvora/cpu/hir/instruction.h"

namespace cvr::cpu::backend::x64 {

using hir::HIROpcode;
using hir::HIRTypeCode;

bool InSameGpr(const hir::HIRValue* a, const hir::HIRValue* b) {
  return a && b && !a->IsConstant() && !b->IsConstant() && hir::IsIntegerType(a->type) &&
         hir::IsIntegerType(b->type) && a->reg_index >= 0 && a->reg_index == b->reg_index;
}

namespace {

// A shift or rotate by a constant that moves the bits: by a count of zero
// the host may leave the register as it was.
bool MovesByConstant(const hir::HIRInstruction* def) {
  const hir::HIRValue* count = def->src2.value;
  return count && count->IsConstant() && (count->constant.u8 & 31) != 0;
}

// I32 results whose code ends in a write of the 32-bit register.
bool WritesLow32(const hir::HIRInstruction* def) {
  switch (static_cast<HIROpcode>(def->opcode->number)) {
    case HIROpcode::Load:
    case HIROpcode::LoadContext:
    case HIROpcode::LoadLocal:
    case HIROpcode::Add:
    case HIROpcode::Sub:
    case HIROpcode::And:
    case HIROpcode::Or:
    case HIROpcode::Xor:
    case HIROpcode::Not:
    case HIROpcode::Neg:
    case HIROpcode::ByteSwap:
    case HIROpcode::Select:
    case HIROpcode::ZeroExtend:
      return true;
    case HIROpcode::Shl:
    case HIROpcode::Shr:
    case HIROpcode::Sha:
    case HIROpcode::RotateLeft:
      return MovesByConstant(def);
    default:
      return false;
  }
}

}  // namespace

bool AddsInLow32(const X64Emitter& e, const hir::HIRInstruction* add) {
  if (!add->Is(HIROpcode::Add) || !add->dest || add->dest->type != HIRTypeCode::I64) {
    return false;
  }
  const hir::HIRValue* a = add->src1.value;
  const hir::HIRValue* b = add->src2.value;
  if (a->IsConstant() && b->IsConstant()) return false;
  if (!add->dest->use_head) return false;
  for (const hir::HIRUse* use = add->dest->use_head; use; use = use->next) {
    if (!use->instr->Is(HIROpcode::Truncate)) return false;
  }
  // The forms that take a source from the context keep to 64 bits.
  return !OperatesInContext(e, add) && !FoldedContextLoad(e, a, add) &&
         !FoldedContextLoad(e, b, add);
}

bool HoldsZeroExtended(const X64Emitter& e, const hir::HIRValue* value) {
  const hir::HIRInstruction* def = value ? value->def : nullptr;
  if (!def || value->IsConstant() || value->reg_index < 0) return false;
  // A load (or truncation of one) that its user reads from memory wrote no
  // register.
  if (WritesNoRegister(e, def)) return false;
  if (value->type == HIRTypeCode::I32) {
    if (!def->Is(HIROpcode::Truncate)) return WritesLow32(def);
    // A truncation in place emits nothing: the register is as its source
    // left it. Another register gets a 32-bit move.
    const hir::HIRValue* source = def->src1.value;
    if (!InSameGpr(def->dest, source)) return true;
    return source->def && AddsInLow32(e, source->def);
  }
  if (value->type == HIRTypeCode::I8) {
    // Byte loads and narrowings write the register with movzx.
    return def->Is(HIROpcode::Load) || def->Is(HIROpcode::LoadContext) ||
           def->Is(HIROpcode::LoadLocal) || def->Is(HIROpcode::Truncate);
  }
  return false;
}

}  // namespace cvr::cpu::backend::x64
