#pragma once

namespace cvr::cpu::frontend {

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

}  // namespace cvr::cpu::frontend
