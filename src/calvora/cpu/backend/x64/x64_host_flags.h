#pragma once

// Host condition codes, and what the host flags (and eax) hold between
// emitted instructions: a compare or truth test whose flags still stand
// lets a following compare of the same operands skip its own compare and a
// branch on its result jump on the flags; a guest address left in eax by
// one memory access serves the next one at that address.

#include <xbyak/xbyak.h>

#include <cstdint>
#include <string>

#include "calvora/cpu/hir/instruction.h"

namespace cvr::cpu::backend::x64 {

class X64Emitter;

enum class HostCond : uint8_t { Eq, Ne, Lt, Le, Gt, Ge, B, Be, A, Ae };

// The condition with the compared operands exchanged.
HostCond Mirror(HostCond c);
// The condition that holds exactly when `c` does not.
HostCond Negate(HostCond c);
// dest is an 8-bit register or a byte in memory.
void SetOnCondition(X64Emitter& e, HostCond c, const Xbyak::Operand& dest);
void JumpOnCondition(X64Emitter& e, HostCond c, const std::string& label);

// What the flags were last set by: a compare of two values or a test of
// one. Values do not change once defined, so the flags stand for every
// compare of the same operands in the same way.
struct HostFlags {
  enum class Kind : uint8_t { None, IntegerCompare, FloatCompare, Test };
  Kind kind = Kind::None;
  // The operands in the order the host compared them (b null for a test).
  const hir::HIRValue* a = nullptr;
  const hir::HIRValue* b = nullptr;

  // Whether the flags come from comparing exactly these operands, in this
  // order and way (constants count as equal when type and bits are).
  bool Compared(Kind how, const hir::HIRValue* first, const hir::HIRValue* second) const;
};

// The condition under which the flags make the compare or truth test
// `test` answer 1, when they stand for its operands (x64_seq_compare.cc);
// false otherwise.
bool ConditionFromFlags(const HostFlags& flags, const hir::HIRInstruction* test, HostCond* cond);

// What the code of an instruction, its operand loading included, leaves as
// it was: the host flags (moves, loads and stores of the context and the
// frame, widenings), and rax (moves of registers, context loads and stores
// but those of float and vector constants, integer operations of registers
// and small constants). `traced` when source_offset instructions count
// guest instructions, `marks` when they also or instead write eax.
struct KeptHostState {
  bool flags;
  bool rax;
};
KeptHostState HostStateKept(const hir::HIRInstruction* instr, bool traced, bool marks);

}  // namespace cvr::cpu::backend::x64
