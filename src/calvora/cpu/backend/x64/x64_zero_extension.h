#pragma once

// What a value's host register holds above the value, as far as the code of
// its defining instruction tells: a 32-bit operation clears the upper half
// of its register, so a zero extension after it needs no instruction.

#include "calvora/cpu/hir/value.h"

namespace cvr::cpu::backend::x64 {

class X64Emitter;

// Both values live in the same general register.
bool InSameGpr(const hir::HIRValue* a, const hir::HIRValue* b);

// The 64-bit register of the I8 or I32 value holds it zero-extended, from
// the code its defining instruction emits.
bool HoldsZeroExtended(const X64Emitter& e, const hir::HIRValue* value);

// A 64-bit add of registers and constants whose sum is only ever truncated
// (an effective address, mostly): nothing reads its upper half, so it is
// done in 32 bits, which leaves the truncation zero-extended.
bool AddsInLow32(const X64Emitter& e, const hir::HIRInstruction* add);

}  // namespace cvr::cpu::backend::x64
