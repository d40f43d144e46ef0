#pragma once

#include <cstdint>

#include "calvora/cpu/hir/opcodes.h"

namespace cvr::cpu {
class Function;
struct MMIOMapping;
}

namespace cvr::cpu::hir {

struct HIRBlock;
struct HIRLabel;
struct HIRValue;
struct HIRInstruction;

// One operand use of a value, linked into the value's use list.
struct HIRUse {
  HIRInstruction* instr;
  HIRUse* prev;
  HIRUse* next;
};

// One 64-bit operand slot; what it holds is given by the signature.
union HIROperand {
  HIRValue* value;
  HIRLabel* label;
  uint64_t offset;
  cvr::cpu::Function* symbol;
  const char* text;                   // comment (kept in the offset slot)
  const cvr::cpu::MMIOMapping* mmio;  // load_mmio, store_mmio operand 1
  void* pointer;
};
static_assert(sizeof(HIROperand) == 8);

struct HIRInstruction {
  HIRBlock* block;
  HIRInstruction* next;
  HIRInstruction* prev;
  const HIROpcodeDescriptor* opcode;
  uint16_t flags;
  int32_t ordinal;  // -1 until numbered by register allocation
  HIRValue* dest;
  HIROperand src1;
  HIROperand src2;
  HIROperand src3;
  HIRUse* src1_use;
  HIRUse* src2_use;
  HIRUse* src3_use;

  bool Is(HIROpcode op) const { return opcode == OpcodeDescriptor(op); }

  // n is 1, 2 or 3.
  HIROperand& Src(int n) { return n == 1 ? src1 : n == 2 ? src2 : src3; }
  const HIROperand& Src(int n) const { return n == 1 ? src1 : n == 2 ? src2 : src3; }
  HIRUse*& SrcUse(int n) { return n == 1 ? src1_use : n == 2 ? src2_use : src3_use; }

  // Puts a value into an operand slot and keeps the use lists right: no
  // effect when the slot holds the value already; otherwise the old use is
  // unlinked and, for a non-null value, a new use (from the block's arena)
  // is pushed at the front of the value's list.
  void SetSrc1(HIRValue* value) { SetSrc(1, value); }
  void SetSrc2(HIRValue* value) { SetSrc(2, value); }
  void SetSrc3(HIRValue* value) { SetSrc(3, value); }
  void SetSrc(int n, HIRValue* value);

  // Moves this instruction just before other (possibly in another block).
  void MoveBefore(HIRInstruction* other);
  // New opcode and flags; every value operand is released and its slot
  // cleared. Label, offset and symbol slots and the destination stay.
  void Replace(const HIROpcodeDescriptor* descriptor, uint16_t new_flags);
  // Replace(nop, 0), then unlink from the block. Answers the instruction
  // that was before it (null when it was first).
  HIRInstruction* Remove();

  // Unlinks the instruction from its block's list; block stays set.
  void Unlink();
};

}  // namespace cvr::cpu::hir
