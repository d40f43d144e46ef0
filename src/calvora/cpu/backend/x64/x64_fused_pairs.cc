#include "calvora/cpu/backend/x64/x64_fused_pairs.h"

#include "calvora/cpu/backend/x64/x64_zero_extension.h"
#include "calvora/cpu/hir/value.h"

namespace cvr::cpu::backend::x64 {

using hir::HIROpcode;

bool NotFeedsCarryOfAdd(const hir::HIRInstruction* not_instr) {
  const hir::HIRValue* n = not_instr->dest;
  const hir::HIRInstruction* compare = not_instr->next;
  if (!not_instr->Is(HIROpcode::Not) || !n || n->type != hir::HIRTypeCode::I32 || !compare ||
      !compare->Is(HIROpcode::CompareUgt) || compare->src2.value != n ||
      compare->src1.value == n || !not_instr->src1.value || not_instr->src1.value->IsConstant()) {
    return false;
  }
  // The compare is the only use, and the `not` works in a's register, which
  // then still holds a for the compare's add.
  return n->use_head && !n->use_head->next && n->use_head->instr == compare &&
         InSameGpr(n, not_instr->src1.value);
}

}  // namespace cvr::cpu::backend::x64
