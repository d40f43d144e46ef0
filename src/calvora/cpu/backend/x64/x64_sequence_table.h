#pragma once

// The variant table: one entry per (opcode, operand kinds) the backend
// emits, each with the slots that take constants and its emit body.
//
// How to add an emit body:
//  1. In your family's file (x64_seq_<family>.cc) write a body
//       bool MyBody(X64Emitter& e, const VariantInstr<I32Op, I32Op, I32Op>& i);
//     (a template over the record types serves several variants). It
//     appends code and answers true, or answers false, emitting nothing,
//     for an input it does not handle (unknown flags or element type, a
//     control operand that is not constant...): the function then fails.
//  2. Bind it in the family's Bind...Sequences function:
//       binder.Bind(hir::HIROpcode::Add, &MyBody);
//     The key comes from the record types. The variant must be listed in
//     kVariantTable (x64_sequence_table.cc) or Bind logs an error; an entry
//     without a body answers false when an instruction needs it.
//  3. Operands: a constant reaches the body (is_constant set, reg left at
//     register 0 of its class) only in a slot the table marks as taking
//     constants. In every other slot the common operand loading first puts
//     it into r11 (integer slots) or xmm3/xmm4/xmm5 (XMM slots 1/2/3), so
//     the body sees a register there. A non-constant value without a host
//     register fails the instruction before the body runs. A body that
//     takes constants in other slots changes its row's constant_slots in
//     kVariantTable (kConstKeepSrc1/2: at most one of two sources).
//  Scratch for bodies: rax, r8-r10, xmm0-xmm2 (rcx and rdx restored before
//  the body ends: EmitReloadContext, EmitReloadMembase).

#include <cstddef>
#include <cstdint>

#include "calvora/cpu/backend/x64/x64_op.h"

namespace cvr::cpu::backend::x64 {

class X64Emitter;
struct VariantEntry;

// Emits one instruction for an entry: loads the operands, runs the body.
using VariantSelector = bool (*)(X64Emitter& e, const hir::HIRInstruction* instr,
                                 const VariantEntry& entry);
using ErasedBody = void (*)();

// Bits of VariantEntry::constant_slots.
enum ConstantSlots : uint8_t {
  kConstNone = 0,
  kConstSrc1 = 1 << 1,
  kConstSrc2 = 1 << 2,
  kConstSrc3 = 1 << 3,
  // Both sources may not be constants at once: with both constant, the
  // other one is loaded into a register.
  kConstKeepSrc1 = 1 << 4,
  kConstKeepSrc2 = 1 << 5,
};

struct VariantEntry {
  SequenceKey key;
  uint8_t constant_slots;
  VariantSelector select;  // null until a body is bound
  ErasedBody body;
};

// Fills the process-wide table once (later calls change nothing) and binds
// every family's bodies.
void PopulateSequenceTable();
// The entry of a key, or null; valid after PopulateSequenceTable.
const VariantEntry* FindVariant(SequenceKey key);
// Number of variants in the table (380).
size_t SequenceTableSize();
// Calls `visit` for every entry (tests: every key has a body, ...).
void ForEachVariant(void (*visit)(const VariantEntry& entry, void* context), void* context);

// The host register number of a general register index (GprRegisterMap),
// or -1 for an index outside it.
int GprHostRegister(int reg_index);

// The scratch registers the operand loading puts constants into for the
// instruction (constants in slots its variant does not take): bit 11 for
// r11, bits 3-5 for xmm3-xmm5. All of them for an instruction without a
// variant.
constexpr uint32_t kConstantScratchR11 = 1u << 11;
constexpr uint32_t kConstantScratchXmm = 0x38;
uint32_t ConstantScratchOf(const hir::HIRInstruction* instr);

// Operand loading shared by all selectors (x64_sequence_table.cc).
namespace detail {
constexpr int kOperandFails = -2;
constexpr int kOperandIsConstant = -1;
// The host register number that holds slot `slot` (0 = destination),
// loading a constant the body does not take into r11 or xmm3-xmm5;
// kOperandIsConstant when the body takes it as it is; kOperandFails when
// it has no register or a second integer constant would need r11.
int PlaceValueOperand(X64Emitter& e, const hir::HIRInstruction* instr, int slot,
                      SequenceOperandKind kind, uint8_t constant_slots, int* r11_users);
}  // namespace detail

// Fills a record from an instruction of the record's key; false when the
// key differs or an operand cannot be loaded.
template <typename VI>
bool LoadVariantOperands(X64Emitter& e, VI& record, const hir::HIRInstruction* instr,
                         uint8_t constant_slots) {
  if (MakeSequenceKey(instr) != VI::Key(static_cast<hir::HIROpcode>(instr->opcode->number))) {
    return false;
  }
  record.instr = instr;
  int r11_users = 0;
  auto load = [&](auto& op, int slot, const hir::HIROperand* operand) -> bool {
    using T = std::remove_reference_t<decltype(op)>;
    if constexpr (kIsValueOp<T>) {
      op.value = slot == 0 ? instr->dest : operand->value;
      int reg = detail::PlaceValueOperand(e, instr, slot, T::kKind, constant_slots, &r11_users);
      if (reg == detail::kOperandFails) return false;
      op.is_constant = reg == detail::kOperandIsConstant;
      if (reg >= 0) op.reg = typename T::RegType(reg);
    } else if constexpr (std::is_same_v<T, LabelOp>) {
      op.value = operand->label;
    } else if constexpr (std::is_same_v<T, OffsetOp>) {
      op.value = operand->offset;
    } else if constexpr (std::is_same_v<T, SymbolOp>) {
      op.value = operand->symbol;
    }
    return true;
  };
  return load(record.dest, 0, nullptr) && load(record.src1, 1, &instr->src1) &&
         load(record.src2, 2, &instr->src2) && load(record.src3, 3, &instr->src3);
}

template <typename VI>
bool SelectVariant(X64Emitter& e, const hir::HIRInstruction* instr, const VariantEntry& entry) {
  VI record;
  if (!LoadVariantOperands(e, record, instr, entry.constant_slots)) return false;
  auto body = reinterpret_cast<bool (*)(X64Emitter&, const VI&)>(entry.body);
  return body(e, record);
}

// Binds bodies to table entries; handed to each family's Bind function.
class SequenceBinder {
 public:
  template <typename VI>
  void Bind(hir::HIROpcode opcode, bool (*body)(X64Emitter&, const VI&)) {
    BindErased(VI::Key(opcode), &SelectVariant<VI>, reinterpret_cast<ErasedBody>(body));
  }

 private:
  void BindErased(SequenceKey key, VariantSelector select, ErasedBody body);
};

// One per family file. Each binds its bodies; unbound entries stay empty.
void BindControlSequences(SequenceBinder& binder);        // x64_seq_control.cc
void BindMemorySequences(SequenceBinder& binder);         // x64_seq_memory.cc
void BindAddSequences(SequenceBinder& binder);            // x64_seq_add.cc
void BindConvertSequences(SequenceBinder& binder);        // x64_seq_convert.cc
void BindCompareSequences(SequenceBinder& binder);        // x64_seq_compare.cc
void BindMinMaxSequences(SequenceBinder& binder);         // x64_seq_minmax.cc
void BindMulDivSequences(SequenceBinder& binder);         // x64_seq_muldiv.cc
void BindLogicSequences(SequenceBinder& binder);          // x64_seq_logic.cc
void BindShiftSequences(SequenceBinder& binder);          // x64_seq_shift.cc
void BindFloatSequences(SequenceBinder& binder);          // x64_seq_float.cc
void BindVectorCompareSequences(SequenceBinder& binder);  // x64_seq_vector_compare.cc
void BindVectorArithSequences(SequenceBinder& binder);    // x64_seq_vector_arith.cc
void BindVectorElementSequences(SequenceBinder& binder);  // x64_seq_vector_element.cc
void BindPackSequences(SequenceBinder& binder);           // x64_seq_pack.cc

}  // namespace cvr::cpu::backend::x64
