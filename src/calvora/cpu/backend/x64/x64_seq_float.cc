#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {

// No bodies yet: every variant of this family answers false.
void BindFloatSequences(SequenceBinder& binder) { (void)binder; }

}  // namespace cvr::cpu::backend::x64
