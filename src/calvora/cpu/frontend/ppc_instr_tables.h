#pragma once

// The record arrays behind the lookup tables; only the decoder and its tests
// reach them directly.
#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {

extern PPCInstructionRecord kPrimaryRecords[64];
extern PPCInstructionRecord kPrimary4Records[117];
extern PPCInstructionRecord kPrimary19Records[12];
extern PPCInstructionRecord kPrimary30Records[1];
extern PPCInstructionRecord kPrimary31Records[145];
extern PPCInstructionRecord kPrimary58Records[3];
extern PPCInstructionRecord kPrimary59Records[10];
extern PPCInstructionRecord kPrimary62Records[2];
extern PPCInstructionRecord kPrimary63Records[29];
extern PPCInstructionRecord kScanRecords[102];

constexpr size_t kRecordArrayCount = 10;
extern const PPCRecordArray kRecordArrays[kRecordArrayCount];

}  // namespace cvr::cpu::frontend
