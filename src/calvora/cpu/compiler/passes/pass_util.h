#pragma once

#include "calvora/cpu/hir/instruction.h"
#include "calvora/cpu/hir/opcodes.h"
#include "calvora/cpu/hir/value.h"

// Small helpers shared by the passes of this folder.
namespace cvr::cpu::compiler::passes::util {

inline const hir::HIROpcodeDescriptor* Op(hir::HIROpcode op) {
  return hir::OpcodeDescriptor(op);
}

inline bool HasFlag(const hir::HIRInstruction* instr, uint32_t flag) {
  return (instr->opcode->flags & flag) != 0;
}

// Whether operand slot n (1..3) of the instruction holds a value.
inline bool IsValueSlot(const hir::HIRInstruction* instr, int n) {
  return instr->opcode->kind(n) == hir::HIROperandKind::Value;
}

// Gives the instruction a new opcode and flags with `operand` as its only
// operand; the use lists stay right.
inline void BecomeUnaryOn(hir::HIRInstruction* instr, const hir::HIROpcodeDescriptor* opcode,
                          uint16_t flags, hir::HIRValue* operand) {
  instr->Replace(opcode, flags);
  instr->src2.offset = 0;
  instr->src3.offset = 0;
  instr->SetSrc1(operand);
}

// The value reached from `value` by following assign instructions to their
// operand. Constants end the walk: their defining instruction, when one is
// left, has been removed.
inline hir::HIRValue* AssignChainRoot(hir::HIRValue* value) {
  const auto* assign = Op(hir::HIROpcode::Assign);
  for (int guard = 0; value && !value->IsConstant() && value->def &&
                      value->def->opcode == assign && value->def->src1.value &&
                      guard < (1 << 20);
       ++guard) {
    value = value->def->src1.value;
  }
  return value;
}

// The instruction behind a value's assign chain, or null.
inline hir::HIRInstruction* InstructionBehind(hir::HIRValue* value) {
  hir::HIRValue* root = AssignChainRoot(value);
  if (!root || root->IsConstant()) return nullptr;
  return root->def;
}

}  // namespace cvr::cpu::compiler::passes::util
