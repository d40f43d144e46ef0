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

}  // namespace cvr::cpu::frontend
