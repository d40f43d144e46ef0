// Annotations, breakpoints, traps, calls, returns and branches.

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_host_flags.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/hir/block.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

// Integer conditions are true when any bit of their width is set; float
// conditions when any bit of the whole register is (so -0.0 is true).
template <typename C>
void TestCondition(X64Emitter& e, const C& cond) {
  // Both forms leave the zero flag set exactly when the condition is false: vptest ANDs all 128
  // bits of the register with themselves, test does the same at the operand's width. Callers can
  // therefore use jz and jnz without knowing the operand type.
  if constexpr (kIsXmmOp<C>) {
    e.vptest(cond.reg, cond.reg);
  } else {
    e.test(cond.reg, cond.reg);
  }
}

// An annotation emits nothing but still counts as handled, so it answers true; false is what the
// bodies below give for an operand they refuse.
bool CommentBody(X64Emitter&, const VariantInstr<VoidOp, OffsetOp>&) { return true; }

bool NopBody(X64Emitter& e, const VariantInstr<VoidOp>&) {
  e.EmitNop();
  return true;
}

bool SourceOffsetBody(X64Emitter& e, const VariantInstr<VoidOp, OffsetOp>& i) {
  e.MarkSourceOffset(i.instr);
  return true;
}

bool DebugBreakBody(X64Emitter& e, const VariantInstr<VoidOp>&) {
  e.int3();
  return true;
}

template <typename C>
bool DebugBreakTrueBody(X64Emitter& e, const VariantInstr<VoidOp, C>& i) {
  Xbyak::Label over;
  TestCondition(e, i.src1);
  // Jumps past the breakpoint on zero. The short form reaches because int3 is a single byte.
  e.jz(over, e.T_SHORT);
  e.int3();
  e.L(over);
  return true;
}

bool TrapBody(X64Emitter& e, const VariantInstr<VoidOp>& i) {
  e.EmitTrap(i.instr->flags);
  return true;
}

template <typename C>
bool TrapTrueBody(X64Emitter& e, const VariantInstr<VoidOp, C>& i) {
  Xbyak::Label over;
  TestCondition(e, i.src1);
  // A short jump spans at most 127 bytes forward, so whatever EmitTrap emits for these flags has
  // to fit in that; Xbyak reports an error for a label out of reach.
  e.jz(over, e.T_SHORT);
  e.EmitTrap(i.instr->flags);
  e.L(over);
  return true;
}

bool CallBody(X64Emitter& e, const VariantInstr<VoidOp, SymbolOp>& i) {
  // A call without a symbol is refused before anything is emitted.
  if (!i.src1.value) return false;
  e.EmitCall(i.instr, i.src1.value);
  return true;
}

template <typename C>
bool CallTrueBody(X64Emitter& e, const VariantInstr<VoidOp, C, SymbolOp>& i) {
  // Checked ahead of the test and the jump, so a refusal leaves no half-built sequence behind.
  if (!i.src2.value) return false;
  Xbyak::Label over;
  TestCondition(e, i.src1);
  // The same 127-byte limit applies to the code of EmitCall here.
  e.jz(over, e.T_SHORT);
  e.EmitCall(i.instr, i.src2.value);
  e.L(over);
  return true;
}

// A constant target (one no module owned when the caller was translated)
// is resolved at translation time as far as its slot goes.
void CallIndirectTo(X64Emitter& e, const hir::HIRInstruction* instr, const I64Op& target) {
  // A constant is cut to its low 32 bits, so 0xFFFFFFFF82000010 would call 0x82000010; a register
  // target is handed over whole.
  if (target.is_constant) {
    e.EmitCallIndirect(instr, static_cast<uint32_t>(target.constant()));
  } else {
    e.EmitCallIndirect(instr, target.reg);
  }
}

bool CallIndirectBody(X64Emitter& e, const VariantInstr<VoidOp, I64Op>& i) {
  CallIndirectTo(e, i.instr, i.src1);
  return true;
}

template <typename C>
bool CallIndirectTrueBody(X64Emitter& e, const VariantInstr<VoidOp, C, I64Op>& i) {
  Xbyak::Label over;
  TestCondition(e, i.src1);
  // The near form has a 32-bit displacement, so the length of the indirect call sequence does not
  // matter here.
  e.jz(over, e.T_NEAR);
  CallIndirectTo(e, i.instr, i.src2);
  e.L(over);
  return true;
}

bool CallExternBody(X64Emitter& e, const VariantInstr<VoidOp, SymbolOp>& i) {
  if (!i.src1.value) return false;
  e.EmitCallExtern(i.instr, i.src1.value);
  return true;
}

// The return that ends the last block falls into the epilog.
bool ReturnBody(X64Emitter& e, const VariantInstr<VoidOp>& i) {
  // Both links have to be null before the jump can be left out: a later instruction or a later
  // block puts code between this point and the epilog.
  if (i.instr->next || i.instr->block->next) e.jmp(e.epilog_label(), e.T_NEAR);
  return true;
}

template <typename C>
bool ReturnTrueBody(X64Emitter& e, const VariantInstr<VoidOp, C>& i) {
  TestCondition(e, i.src1);
  // Needs no label to skip over: non-zero goes straight to the epilog, zero runs on into the next
  // instruction.
  e.jnz(e.epilog_label(), e.T_NEAR);
  return true;
}

bool SetReturnAddressBody(X64Emitter& e, const VariantInstr<VoidOp, I64Op>& i) {
  if (i.src1.is_constant) {
    e.EmitSetReturnAddress(static_cast<uint64_t>(i.src1.constant()));
  } else {
    // The slot is addressed from rsp, so the stack pointer must be at its frame position when this
    // store runs.
    e.mov(e.qword[e.rsp + StackFrameLayout::kCallReturnAddress], i.src1.reg);
  }
  return true;
}

bool BranchBody(X64Emitter& e, const VariantInstr<VoidOp, LabelOp>& i) {
  if (!i.src1.value) return false;
  e.jmp(X64Emitter::HIRLabelName(i.src1.value), e.T_NEAR);
  return true;
}

// Jumps when the condition is non-zero (kTrue) or zero. When the host flags
// still stand for the compare or test that made the condition, or for a
// test of the condition itself, they are used as they are.
template <bool kTrue, typename C>
bool ConditionalBranchBody(X64Emitter& e, const VariantInstr<VoidOp, C, LabelOp>& i) {
  if (!i.src2.value) return false;
  const std::string label = e.BranchTargetName(i.src2.value);
  // A value may have no defining instruction, hence the null check before its flags are looked up.
  const hir::HIRInstruction* def = i.src1.value->def;
  HostCond cond = HostCond::Ne;
  if (!(def && ConditionFromFlags(e.host_flags(), def, &cond)) &&
      !e.host_flags().Compared(HostFlags::Kind::Test, i.src1.value, nullptr)) {
    // After a fresh test non-zero reads as Ne, whatever the failed lookup was given.
    cond = HostCond::Ne;
    TestCondition(e, i.src1);
    // Recorded so that a second branch on the same value, with the flags still intact, emits only
    // its jump.
    e.SetHostFlags({HostFlags::Kind::Test, i.src1.value, nullptr});
  }
  // cond tells when the value is non-zero. If a compare made it with equality, BranchTrue jumps on
  // equal and BranchFalse on not equal.
  JumpOnCondition(e, kTrue ? cond : Negate(cond), label);
  return true;
}

}  // namespace

// Ties each control opcode to its body. The conditional opcodes are bound once per condition type,
// since the operand type is part of the body's signature.
void BindControlSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::Comment, &CommentBody);
  binder.Bind(HIROpcode::Nop, &NopBody);
  binder.Bind(HIROpcode::SourceOffset, &SourceOffsetBody);
  binder.Bind(HIROpcode::DebugBreak, &DebugBreakBody);
  binder.Bind(HIROpcode::Trap, &TrapBody);
  binder.Bind(HIROpcode::Call, &CallBody);
  binder.Bind(HIROpcode::CallIndirect, &CallIndirectBody);
  binder.Bind(HIROpcode::CallExtern, &CallExternBody);
  binder.Bind(HIROpcode::Return, &ReturnBody);
  binder.Bind(HIROpcode::SetReturnAddress, &SetReturnAddressBody);
  binder.Bind(HIROpcode::Branch, &BranchBody);
  // The type parameter cannot be deduced from an empty argument list, which is why the calls below
  // name operator() explicitly. A new condition type needs one more such call, and TestCondition
  // must be able to test it.
  auto bind_conditional = [&]<typename C>() {
    binder.Bind(HIROpcode::DebugBreakTrue, &DebugBreakTrueBody<C>);
    binder.Bind(HIROpcode::TrapTrue, &TrapTrueBody<C>);
    binder.Bind(HIROpcode::CallTrue, &CallTrueBody<C>);
    binder.Bind(HIROpcode::CallIndirectTrue, &CallIndirectTrueBody<C>);
    binder.Bind(HIROpcode::ReturnTrue, &ReturnTrueBody<C>);
    binder.Bind(HIROpcode::BranchTrue, &ConditionalBranchBody<true, C>);
    binder.Bind(HIROpcode::BranchFalse, &ConditionalBranchBody<false, C>);
  };
  bind_conditional.operator()<I8Op>();
  bind_conditional.operator()<I16Op>();
  bind_conditional.operator()<I32Op>();
  bind_conditional.operator()<I64Op>();
  bind_conditional.operator()<F32Op>();
  bind_conditional.operator()<F64Op>();
}

}  // namespace cvr::cpu::backend::x64
