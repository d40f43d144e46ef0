#pragma once

#include <cstdint>

namespace cvr::cpu::hir {
class HIRValue;
}

namespace cvr::cpu::frontend {

class PPCHIRBuilder;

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

// Effective addresses, as I64 values.
// GPR rB alone when rA is 0, else GPR rA + GPR rB (rB is loaded first).
hir::HIRValue* IndexedEA(PPCHIRBuilder& f, uint32_t ra, uint32_t rb);
// The constant d when rA is 0, else GPR rA + d.
hir::HIRValue* DisplacedEA(PPCHIRBuilder& f, uint32_t ra, int64_t d);
// GPR rA + d; rA 0 is an ordinary register here (the update forms).
hir::HIRValue* UpdateEA(PPCHIRBuilder& f, uint32_t ra, int64_t d);
// GPR n as I64.
hir::HIRValue* LoadGPR(PPCHIRBuilder& f, uint32_t n);

}  // namespace cvr::cpu::frontend
