#pragma once

// Pairs of adjacent HIR instructions that the backend emits as one host
// sequence: the first emits nothing and the second does the work of both.
// Both sequences ask the same question here, so they agree.

#include "calvora/cpu/hir/instruction.h"

namespace cvr::cpu::backend::x64 {

// The carry out of a 32-bit add as the frontend writes it:
//   n = not a; c = compare_ugt b, n
// (the sum carries exactly when b > ~a). When the I32 `not` works in a's
// register, has no other use and the compare follows it, the compare adds
// b to that register on the host and takes the carry flag; the `not` emits
// nothing.
bool NotFeedsCarryOfAdd(const hir::HIRInstruction* not_instr);

}  // namespace cvr::cpu::backend::x64
