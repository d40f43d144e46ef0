#pragma once

#include <cstddef>
#include <cstdint>

#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/hir/opcodes.h"

namespace cvr::cpu::hir {
class HIRValue;
}

namespace cvr::cpu::frontend {

class PPCHIRBuilder;

// Short names the emitters share for value types and arithmetic flags.
inline constexpr hir::HIRTypeCode kI8 = hir::HIRTypeCode::I8;
inline constexpr hir::HIRTypeCode kI16 = hir::HIRTypeCode::I16;
inline constexpr hir::HIRTypeCode kI32 = hir::HIRTypeCode::I32;
inline constexpr hir::HIRTypeCode kI64 = hir::HIRTypeCode::I64;
inline constexpr hir::HIRTypeCode kF32 = hir::HIRTypeCode::F32;
inline constexpr hir::HIRTypeCode kF64 = hir::HIRTypeCode::F64;
inline constexpr hir::HIRTypeCode kV128 = hir::HIRTypeCode::V128;
inline constexpr uint16_t kUnsigned = hir::kHIRArithmeticUnsigned;
inline constexpr uint16_t kSaturate = hir::kHIRArithmeticSaturate;

// Bind the emitters of one instruction group to their records. The
// translation service runs them once per process, in this order; a later
// registration for the same record replaces an earlier one.
void RegisterAltivecEmitters();
void RegisterIntegerEmitters();
void RegisterControlEmitters();
void RegisterFloatEmitters();
void RegisterMemoryEmitters();

// For an emitter that does not handle the form it was given: logs
// "Unimplemented instruction: cvr::cpu::frontend::InstrEmit_<mnemonic>" and
// answers 1, which the builder reports in turn.
int InstrEmitUnimplemented(const char* mnemonic);
// An emitter for a form that is never handled; the mnemonic is a constant
// character array.
template <const char* mnemonic>
int InstrEmitStub(PPCHIRBuilder&, PPCDecodedInstruction&) {
  return InstrEmitUnimplemented(mnemonic);
}

// Binds each emitter to every record carrying its mnemonic (a mnemonic may
// have records in several tables), through RegisterInstructionEmitter.
struct EmitterBinding {
  const char* mnemonic;
  InstrEmitFn emitter;
};
void BindEmitters(const EmitterBinding* bindings, size_t count);
template <size_t N>
void BindEmitters(const EmitterBinding (&bindings)[N]) {
  BindEmitters(bindings, N);
}

// Effective addresses, as I64 values.
// GPR rB alone when rA is 0, else GPR rA + GPR rB (rB is loaded first).
hir::HIRValue* IndexedEA(PPCHIRBuilder& f, uint32_t ra, uint32_t rb);
// The constant d when rA is 0, else GPR rA + d.
hir::HIRValue* DisplacedEA(PPCHIRBuilder& f, uint32_t ra, int64_t d);
// GPR rA + d; rA 0 is an ordinary register here (the update forms). In
// 32-bit mode the address, and so what the update form writes back to rA,
// is the low 32 bits of the sum, zero-extended.
hir::HIRValue* UpdateEA(PPCHIRBuilder& f, uint32_t ra, int64_t d);
// The 32-bit-mode effective address of a 64-bit sum.
hir::HIRValue* EffectiveAddress32(PPCHIRBuilder& f, hir::HIRValue* sum);
// The 64-bit mask with the guest's bits begin..end set (bit 0 the most
// significant), wrapping round when end < begin.
uint64_t MakeRotateMask64(uint32_t begin, uint32_t end);

// GPR n as I64.
hir::HIRValue* LoadGPR(PPCHIRBuilder& f, uint32_t n);

}  // namespace cvr::cpu::frontend
