/*
 * Maps host condition codes to set and jump instructions, and answers what may be reused from
 * earlier code. HostFlags::Compared tells whether the flags already stand for a given compare, and
 * HostStateKept tells whether an instruction's code leaves the flags and rax alone, so that such
 * knowledge can outlive it. Both lean to the cautious side: a false answer costs only a repeated
 * compare or address load, while a wrong true would make later code act on stale state.
 */
#include "calvora/cpu/backend/x64/x64_host_flags.h"

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/hir/value.h"

namespace cvr::cpu::backend::x64 {

using hir::HIROpcode;

// Exchanging operands is not negation: 3 < 5 becomes 5 > 3, and Le becomes Ge because both hold
// for equal operands. Eq and Ne are symmetric and fall to the default.
HostCond Mirror(HostCond c) {
  switch (c) {
    case HostCond::Lt: return HostCond::Gt;
    case HostCond::Le: return HostCond::Ge;
    case HostCond::Gt: return HostCond::Lt;
    case HostCond::Ge: return HostCond::Le;
    case HostCond::B: return HostCond::A;
    case HostCond::Be: return HostCond::Ae;
    case HostCond::A: return HostCond::B;
    case HostCond::Ae: return HostCond::Be;
    default: return c;
  }
}

// Each pair tests the same host flags for opposite outcomes, so exactly one of the two holds
// whatever set the flags. With 5 and 5, Le holds and its negation Gt does not.
HostCond Negate(HostCond c) {
  switch (c) {
    case HostCond::Eq: return HostCond::Ne;
    case HostCond::Ne: return HostCond::Eq;
    case HostCond::Lt: return HostCond::Ge;
    case HostCond::Le: return HostCond::Gt;
    case HostCond::Gt: return HostCond::Le;
    case HostCond::Ge: return HostCond::Lt;
    case HostCond::B: return HostCond::Ae;
    case HostCond::Be: return HostCond::A;
    case HostCond::A: return HostCond::Be;
    case HostCond::Ae: return HostCond::B;
  }
  return c;
}

// Writes a single byte, so the upper bits of a wider register stay as they were. Neither this nor
// the jump below changes the flags.
void SetOnCondition(X64Emitter& e, HostCond c, const Xbyak::Operand& d) {
  switch (c) {
    case HostCond::Eq: e.sete(d); break;
    case HostCond::Ne: e.setne(d); break;
    case HostCond::Lt: e.setl(d); break;
    case HostCond::Le: e.setle(d); break;
    case HostCond::Gt: e.setg(d); break;
    case HostCond::Ge: e.setge(d); break;
    case HostCond::B: e.setb(d); break;
    case HostCond::Be: e.setbe(d); break;
    case HostCond::A: e.seta(d); break;
    case HostCond::Ae: e.setae(d); break;
  }
}

// T_NEAR asks for the 32-bit displacement form, so a label not yet placed may end up beyond the
// reach of a short jump.
void JumpOnCondition(X64Emitter& e, HostCond c, const std::string& label) {
  switch (c) {
    case HostCond::Eq: e.je(label, e.T_NEAR); break;
    case HostCond::Ne: e.jne(label, e.T_NEAR); break;
    case HostCond::Lt: e.jl(label, e.T_NEAR); break;
    case HostCond::Le: e.jle(label, e.T_NEAR); break;
    case HostCond::Gt: e.jg(label, e.T_NEAR); break;
    case HostCond::Ge: e.jge(label, e.T_NEAR); break;
    case HostCond::B: e.jb(label, e.T_NEAR); break;
    case HostCond::Be: e.jbe(label, e.T_NEAR); break;
    case HostCond::A: e.ja(label, e.T_NEAR); break;
    case HostCond::Ae: e.jae(label, e.T_NEAR); break;
  }
}

namespace {

// Two nulls match, which lets a Test compare its absent second operand. Constants are matched by
// bits, not by numeric value: a NaN equals the same NaN, while +0.0 and -0.0 differ.
bool SameOperand(const hir::HIRValue* x, const hir::HIRValue* y) {
  if (x == y) return true;
  if (!x || !y || !x->IsConstant() || !y->IsConstant() || x->type != y->type) return false;
  return x->constant.v128.u64[0] == y->constant.v128.u64[0] &&
         x->constant.v128.u64[1] == y->constant.v128.u64[1];
}

}  // namespace

bool HostFlags::Compared(Kind how, const hir::HIRValue* first,
                         const hir::HIRValue* second) const {
  return kind != Kind::None && kind == how && SameOperand(a, first) && SameOperand(b, second);
}

namespace {

bool IsConstant(const hir::HIRValue* value) { return value && value->IsConstant(); }

// A constant the integer sequences take as an immediate (a wider one goes
// through rax).
bool SmallIntegerConstant(const hir::HIRValue* value) {
  // Host immediates are 32 bits, sign-extended for 64-bit operations: as I64, 0x7FFFFFFF passes
  // and 0x80000000 does not. Narrower integers pass whatever their value.
  if (!hir::IsIntegerType(value->type)) return false;
  const int64_t v = value->constant.i64;
  return value->type != hir::HIRTypeCode::I64 || (v >= INT32_MIN && v <= INT32_MAX);
}

// An integer add, and, or or xor of registers and small constants.
bool IntegerOpKeepsRax(const hir::HIRInstruction* instr) {
  // (Float and vector forms keep fix-ups that work in rax.)
  if (!instr->dest || !hir::IsIntegerType(instr->dest->type)) return false;
  const hir::HIRValue* a = instr->src1.value;
  const hir::HIRValue* b = instr->src2.value;
  // With two constants neither operand is already in a register, so rax is reported as lost.
  if (IsConstant(a) && IsConstant(b)) return false;
  if (IsConstant(a)) return SmallIntegerConstant(a);
  if (IsConstant(b)) return SmallIntegerConstant(b);
  return true;
}

}  // namespace

// Opcodes not listed lose both, so an opcode added later is handled cautiously until it gets a
// case of its own.
KeptHostState HostStateKept(const hir::HIRInstruction* instr, bool traced, bool marks) {
  switch (static_cast<HIROpcode>(instr->opcode->number)) {
    case HIROpcode::Comment:
    case HIROpcode::LoadContext:
      return {true, true};
    case HIROpcode::SourceOffset:
      // The instruction counters are incremented with lock inc, through rax.
      return {!traced, !marks};
    case HIROpcode::StoreContext:
      // Vector constants are built through rax, and so are double
      // constants stored to a field a loop keeps in an XMM register.
      return {true, !IsConstant(instr->src2.value) || hir::IsIntegerType(instr->src2.value->type)};
    case HIROpcode::LoadLocal:
    case HIROpcode::StoreLocal:
      return {true, false};
    case HIROpcode::Assign:
    case HIROpcode::Cast:
    case HIROpcode::ZeroExtend:
    case HIROpcode::SignExtend:
    case HIROpcode::Truncate:
      // Only the constant case gives up rax; the flags are reported as kept either way.
      return {true, !IsConstant(instr->src1.value)};
    case HIROpcode::Add:
    case HIROpcode::And:
    case HIROpcode::Or:
    case HIROpcode::Xor:
      // The host forms of these operations set the flags themselves, so the flags are lost even
      // when rax survives.
      return {false, IntegerOpKeepsRax(instr)};
    default:
      return {false, false};
  }
}

}  // namespace cvr::cpu::backend::x64
