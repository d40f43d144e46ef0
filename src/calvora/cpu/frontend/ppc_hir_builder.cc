/*
 * Turns the words of one guest function into HIR in a single forward pass: each word is looked up,
 * given a comment and a source offset, and handed to the emitter bound to its record, with a trap
 * where that fails. Two per-word lists, one of first HIR instructions and one of labels, let an
 * emitter ask for the label of a word before or after the pass has reached it. Emitters call back
 * into the register and condition helpers, which store to fixed GuestContext offsets. Clear drops
 * the per-function state and Emit sets it up again.
 */
#include "calvora/cpu/frontend/ppc_hir_builder.h"

#include <cstddef>
#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/base/profiling.h"
#include "calvora/cpu/chunk_arena.h"
#include "calvora/cpu/cpu_flags.h"
#include "calvora/cpu/frontend/ppc_disasm.h"
#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/module.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::frontend {

// The emitters address guest registers by these offsets; they must be the
// fields that the runtime and the code generator read.
static_assert(ppc_context::kLR == offsetof(GuestContext, lr));
static_assert(ppc_context::kCTR == offsetof(GuestContext, ctr));
// Checking the last element pins the start of the array: GPR(31) is 32 + 8 * 31 = 280, so r has to
// begin at 32.
static_assert(ppc_context::GPR(31) == offsetof(GuestContext, r) + 8 * 31);
static_assert(ppc_context::FPR(31) == offsetof(GuestContext, f) + 8 * 31);
static_assert(ppc_context::VR(127) == offsetof(GuestContext, v) + 16 * 127);
static_assert(ppc_context::kCA == offsetof(GuestContext, xer_ca));
static_assert(ppc_context::kCR == offsetof(GuestContext, cr));
// The 32 condition bytes end right where fpscr starts: CRBit(7, 3) is 0xA24 + 31 = 0xA43, one
// below 0xA44.
static_assert(ppc_context::CRBit(7, 3) + 1 == offsetof(GuestContext, fpscr));
static_assert(ppc_context::kFPSCR == offsetof(GuestContext, fpscr));
static_assert(ppc_context::kSAT == offsetof(GuestContext, vscr_sat));
static_assert(ppc_context::kGlobalLockState == offsetof(GuestContext, global_lock_state));
static_assert(ppc_context::kBuiltinWord == offsetof(GuestContext, builtin_word));

using hir::HIRInstruction;
using hir::HIRLabel;
using hir::HIRTypeCode;
using hir::HIRValue;

PPCHIRBuilder::PPCHIRBuilder(PPCTranslationService* service)
    : service_(service), comment_buffer_(16384) {}

PPCHIRBuilder::~PPCHIRBuilder() = default;

// The lists come from Alloc, so only their pointers are dropped here. With the count at 0,
// LabelForAddress answers null for every address until the next Emit.
void PPCHIRBuilder::Clear() {
  with_debug_info_ = false;
  function_ = nullptr;
  start_address_ = 0;
  instruction_count_ = 0;
  instr_offset_list_ = nullptr;
  label_list_ = nullptr;
  HIRBuilder::Clear();
}

// Needs function_ to be set. The module's memory is preferred; the CPU's serves a function without
// a module or a module without memory, and one of the two must supply it.
uint32_t PPCHIRBuilder::ReadGuestWord(uint32_t address) const {
  GuestMemory* memory = function_->module() ? function_->module()->memory() : nullptr;
  if (!memory && service_ && service_->cpu()) memory = service_->cpu()->memory();
  return LoadInstructionWord(memory->TranslateVirtual(address));
}

bool PPCHIRBuilder::Emit(GuestFunction* function) {
  CVR_PROFILE_SCOPE("cpu", "cvr::cpu::frontend::PPCHIRBuilder::Emit");
  const uint32_t start = function->address();
  const uint32_t end = function->end_address();
  // The end is the address of the last instruction, not one past it, so end == start is a one-word
  // function and 0x80000000 to 0x80000004 counts 4 / 4 + 1 = 2 words. A rejected extent leaves the
  // builder's state as it was.
  if (end < start || (end - start) % 4 != 0) {
    LogPrintf(LogLevel::Error, "PPCHIRBuilder::Emit function %.8X has no usable end address %.8X",
              start, end);
    return false;
  }
  function_ = function;
  start_address_ = start;
  instruction_count_ = uint32_t((end - start) / 4 + 1);
  with_debug_info_ = true;

  const char* module_name = function->module() ? function->module()->ModuleName().c_str() : "";
  CommentFormat("%s fn %.8X-%.8X %s", module_name, start, end, function->name().c_str());

  const size_t list_size = sizeof(void*) * instruction_count_;
  instr_offset_list_ = static_cast<HIRInstruction**>(Alloc(list_size, alignof(void*)));
  label_list_ = static_cast<HIRLabel**>(Alloc(list_size, alignof(void*)));
  // LabelForAddress reads null in the first list as "not reached yet" and null in the second as
  // "no label yet", so both must start out zeroed.
  std::memset(instr_offset_list_, 0, list_size);
  std::memset(label_list_, 0, list_size);
  label_list_[0] = CreateLabel();

  for (uint64_t i = 0; i < instruction_count_; ++i) {
    const uint32_t address = start + uint32_t(4 * i);
    const uint32_t word = ReadGuestWord(address);
    PPCDecodedInstruction decoded{LookupInstructionRecord(word), address, word};

    // Apart from the entry label, a label found here was requested by an earlier instruction that
    // refers forward. It has to head a block, so the running block is ended first, and it gets its
    // name only now.
    if (HIRLabel* label = label_list_[i]) {
      EndBlock();
      if (!current_block()) StartBlock();
      current_block()->AppendLabel(label);
      AnnotateLabel(address, label);
    }

    HIRInstruction* first = nullptr;
    if (with_debug_info_) {
      comment_buffer_.Reset();
      comment_buffer_.AppendPrintf("%.8X %.8X ", address, word);
      if (decoded.record) {
        DisassemblePPC(decoded, comment_buffer_);
      } else {
        comment_buffer_.AppendPrintf("???");
      }
      first = Comment(comment_buffer_.text());
    }
    HIRInstruction* offset = SourceOffset(address);
    // Recorded before the emitter runs, so that a branch to its own address finds this word
    // already emitted. The comment precedes the source offset, so it is the first instruction
    // whenever there is one.
    instr_offset_list_[i] = first ? first : offset;

    // An unknown word does not end the translation: a trap takes its place and the walk goes on,
    // so Emit can still answer true.
    if (!decoded.record) {
      LogPrintf(LogLevel::Error, "Invalid instruction %.8llX %.8X",
                static_cast<unsigned long long>(address), word);
      Comment("INVALID!");
      Trap(kUnsupportedInstructionTrap);
      continue;
    }
    // Counted before the emitter is tried, so unimplemented forms are in the tally too.
    CountEmitted(decoded.record);
    if (uint64_t(address) == FLAGS_break_on_instruction) EmitBreakOnInstruction();
    const InstrEmitFn emitter = decoded.record->emitter;
    // HIR that an emitter appended before answering non-zero stays in place; the trap comes after
    // it.
    if (!emitter || emitter(*this, decoded)) {
      LogPrintf(LogLevel::Error, "Unimplemented instr %.8llX %.8X %s",
                static_cast<unsigned long long>(address), word, decoded.record->mnemonic);
      Comment("UNIMPLEMENTED!");
      Trap(kUnsupportedInstructionTrap);
    }
  }
  return CloseBlocks();
}

void PPCHIRBuilder::EmitBreakOnInstruction() {
  Comment("--break-on-instruction target");
  const int32_t gpr = FLAGS_break_condition_gpr;
  if (gpr > 31) {
    // Only r0-r31 can be compared; anything higher would read outside them.
    LogPrintf(LogLevel::Warning,
              "PPCHIRBuilder::Emit break_condition_gpr %d is not a general register; breaking "
              "unconditionally",
              gpr);
  }
  // A negative number means no condition, and breaks unconditionally without the warning.
  if (gpr < 0 || gpr > 31) {
    DebugBreak();
    return;
  }
  HIRValue* reg = LoadContext(ppc_context::GPR(uint32_t(gpr)), HIRTypeCode::I64);
  HIRValue* value = LoadConstantUint64(FLAGS_break_condition_value);
  // Comparing only the low words lets a register holding 0xFFFFFFFF80000000 match the value
  // 0x80000000.
  if (FLAGS_break_condition_truncate) {
    reg = Truncate(reg, HIRTypeCode::I32);
    value = Truncate(value, HIRTypeCode::I32);
  }
  TrapTrue(CompareEQ(reg, value));
}

void PPCHIRBuilder::WriteLR(HIRValue* value) { StoreContext(ppc_context::kLR, value); }
void PPCHIRBuilder::WriteCTR(HIRValue* value) { StoreContext(ppc_context::kCTR, value); }
void PPCHIRBuilder::WriteGPR(uint32_t n, HIRValue* value) {
  StoreContext(ppc_context::GPR(n), value);
}
void PPCHIRBuilder::WriteFPR(uint32_t n, HIRValue* value) {
  StoreContext(ppc_context::FPR(n), value);
}
void PPCHIRBuilder::WriteVR(uint32_t n, HIRValue* value) {
  StoreContext(ppc_context::VR(n), value);
}
void PPCHIRBuilder::WriteCA(HIRValue* value) { StoreContext(ppc_context::kCA, value); }
void PPCHIRBuilder::WriteFPSCR(HIRValue* value) { StoreContext(ppc_context::kFPSCR, value); }
void PPCHIRBuilder::WriteSaturation(HIRValue* value) {
  StoreContext(ppc_context::kSAT, Truncate(value, HIRTypeCode::I8));
}

// Bit k goes to position 31 - 4 * field - k, so field 0 fills bits 31 to 28 and field 7 bits 3 to
// 0. Each byte is widened before the shift because an I8 has no room for those positions, and it
// must hold 0 or 1 or it would spill into its neighbours.
HIRValue* PPCHIRBuilder::ReadCR(uint32_t field) {
  HIRValue* result = nullptr;
  for (uint32_t k = 0; k < 4; ++k) {
    HIRValue* bit = LoadContext(ppc_context::CRBit(field, k), HIRTypeCode::I8);
    bit = ShlByConstant(ZeroExtend(bit, HIRTypeCode::I64), int8_t(31 - 4 * field - k));
    result = result ? Or(result, bit) : bit;
  }
  return result;
}

// The inverse of ReadCR: value is a CR image with the field in place, not shifted down. For field
// 6 the shifts are 7, 6, 5 and 4, so 0x80 sets only the first bit.
void PPCHIRBuilder::WriteCR(uint32_t field, HIRValue* value) {
  for (uint32_t k = 0; k < 4; ++k) {
    HIRValue* bit = ShrByConstant(value, int8_t(31 - 4 * field - k));
    bit = And(Truncate(bit, HIRTypeCode::I8), LoadConstantInt8(1));
    StoreContext(ppc_context::CRBit(field, k), bit);
  }
}

// The same bits can order either way: as 32-bit values, 0xFFFFFFFF against 0 gives lt when signed
// and gt when unsigned.
void PPCHIRBuilder::SetCRFromCompare(uint32_t field, HIRValue* a, HIRValue* b, bool is_signed) {
  HIRValue* lt = is_signed ? CompareSLT(a, b) : CompareULT(a, b);
  HIRValue* gt = is_signed ? CompareSGT(a, b) : CompareUGT(a, b);
  HIRValue* eq = CompareEQ(a, b);
  StoreContext(ppc_context::CRBit(field, 0), lt);
  StoreContext(ppc_context::CRBit(field, 1), gt);
  StoreContext(ppc_context::CRBit(field, 2), eq);
  // SO is never set in this model; a stale value must not survive a compare.
  StoreContext(ppc_context::CRBit(field, 3), LoadConstantInt8(0));
}

// The cut to 32 bits decides the outcome: 0x100000000 sets eq although the full value is not zero.
void PPCHIRBuilder::SetCR0FromResult(HIRValue* value, bool is_signed) {
  SetCRFromCompare(0, Truncate(value, HIRTypeCode::I32), LoadConstantInt32(0), is_signed);
}

// The first bit means that every bit of the result is one (all elements matched), the third that
// every bit is zero (none matched). A mixed result leaves the whole field clear.
void PPCHIRBuilder::SetCR6FromVectorCompare(HIRValue* result) {
  StoreContext(ppc_context::CRBit(6, 1), LoadConstantInt8(0));
  StoreContext(ppc_context::CRBit(6, 3), LoadConstantInt8(0));
  StoreContext(ppc_context::CRBit(6, 0), IsFalse(Not(result)));
  StoreContext(ppc_context::CRBit(6, 2), IsFalse(result));
}

HIRLabel* PPCHIRBuilder::LabelForAddress(uint32_t address) {
  // The bound is computed in 64 bits, so it does not wrap for a function that ends at the top of
  // the address space.
  if (address < start_address_ || address >= start_address_ + 4 * instruction_count_ ||
      (address - start_address_) % 4 != 0) {
    return nullptr;
  }
  const size_t index = (address - start_address_) / 4;
  if (HIRLabel* label = label_list_[index]) return label;
  HIRLabel* label = CreateLabel();
  label_list_[index] = label;
  // For a word not reached yet the list entry is enough: Emit places and names the label when it
  // gets there.
  if (HIRInstruction* first = instr_offset_list_[index]) {
    // Already emitted: the label goes in front of its first HIR instruction.
    if (first->prev) {
      InsertLabelAfter(label, first->prev);
    } else {
      // With no predecessor the instruction heads its block, so the label goes on the block
      // itself.
      PlaceLabel(label, first->block);
    }
    AnnotateLabel(address, label);
  }
  return label;
}

void PPCHIRBuilder::AnnotateLabel(uint32_t address, HIRLabel* label) {
  // "loc_" plus eight digits plus the terminator makes 13. The buffer is local, so the label needs
  // its own copy of the text.
  char name[13];
  std::snprintf(name, sizeof(name), "loc_%.8X", address);
  label->name = CopyText(name);
}

}  // namespace cvr::cpu::frontend
