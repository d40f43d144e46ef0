#pragma once

#include <cstddef>
#include <cstdint>

#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu {
class GuestFunction;
}

namespace cvr::cpu::frontend {

class PPCTranslationService;

// Guest registers in the GuestContext, as the emitters address them.
namespace ppc_context {
constexpr size_t kLR = 16;
constexpr size_t kCTR = 24;
constexpr size_t GPR(uint32_t n) { return 32 + 8 * size_t(n); }
constexpr size_t FPR(uint32_t n) { return 288 + 8 * size_t(n); }
constexpr size_t VR(uint32_t n) { return 544 + 16 * size_t(n); }
constexpr size_t kCA = 0xA20;
// Condition bit b (crbA, crbB, crbD and BI numbering) is the byte at kCR + b.
constexpr size_t kCR = 0xA24;
constexpr size_t CRBit(uint32_t field, uint32_t bit) { return kCR + 4 * size_t(field) + bit; }
constexpr size_t kFPSCR = 0xA44;
constexpr size_t kSAT = 0xA48;
constexpr size_t kGlobalLockState = 0xA58;
// The instruction word a builtin call carries out (lwarx, stwcx. and their
// doubleword forms).
constexpr size_t kBuiltinWord = 0xA78;
}  // namespace ppc_context

// The HIRBuilder that turns one guest function into HIR: Emit walks the
// function's words and calls each instruction's emitter; the emitters use
// the register writers and condition-register helpers below.
class PPCHIRBuilder : public hir::HIRBuilder {
 public:
  // The trap type that follows an instruction the builder could not emit, so
  // reaching it stops the code instead of skipping the instruction.
  static constexpr uint16_t kUnsupportedInstructionTrap = 0xFFFF;

  explicit PPCHIRBuilder(PPCTranslationService* service);
  ~PPCHIRBuilder() override;

  void Clear() override;

  // Emits the scanned function; answers CloseBlocks (true when the HIR is
  // complete), false when the function's extent is unusable.
  bool Emit(GuestFunction* function);

  PPCTranslationService* service() const { return service_; }
  GuestFunction* function() const { return function_; }
  uint64_t start_address() const { return start_address_; }
  uint64_t instruction_count() const { return instruction_count_; }

  // -- Register writers: one store_context each ---------------------------
  void WriteLR(hir::HIRValue* value);
  void WriteCTR(hir::HIRValue* value);
  void WriteGPR(uint32_t n, hir::HIRValue* value);
  void WriteFPR(uint32_t n, hir::HIRValue* value);
  void WriteVR(uint32_t n, hir::HIRValue* value);
  void WriteCA(hir::HIRValue* value);
  void WriteFPSCR(hir::HIRValue* value);
  // Truncated to I8 first.
  void WriteSaturation(hir::HIRValue* value);

  // -- Condition register ---------------------------------------------------
  // Field n's four bits at their places in the 32-bit CR image, as I64.
  hir::HIRValue* ReadCR(uint32_t field);
  void WriteCR(uint32_t field, hir::HIRValue* value);
  // lt, gt and eq of the field from comparing a with b; so is cleared.
  void SetCRFromCompare(uint32_t field, hir::HIRValue* a, hir::HIRValue* b, bool is_signed);
  // CR0 from the low 32 bits of a result compared with zero.
  void SetCR0FromResult(hir::HIRValue* value, bool is_signed);
  void SetCR6FromVectorCompare(hir::HIRValue* result);

  // -- Labels ------------------------------------------------------------
  // The label of the guest instruction at the address, or null outside the
  // function. An instruction already emitted gets the label placed in
  // front of its first HIR instruction at once.
  hir::HIRLabel* LabelForAddress(uint32_t address);
  // Names the label "loc_%.8X".
  void AnnotateLabel(uint32_t address, hir::HIRLabel* label);

 private:
  uint32_t ReadGuestWord(uint32_t address) const;
  void EmitBreakOnInstruction();

  PPCTranslationService* service_;
  TextBuffer comment_buffer_;
  bool with_debug_info_ = false;
  GuestFunction* function_ = nullptr;
  uint64_t start_address_ = 0;
  uint64_t instruction_count_ = 0;
  hir::HIRInstruction** instr_offset_list_ = nullptr;  // first HIR instruction per guest word
  hir::HIRLabel** label_list_ = nullptr;               // label per guest word, or null
};

}  // namespace cvr::cpu::frontend
