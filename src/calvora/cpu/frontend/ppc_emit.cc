/*
 * Gives the instruction emitters their common helpers: a logged failure for forms not handled, the
 * binding of emitters to table records by mnemonic, and the HIR that loads general registers and
 * forms effective addresses. The address helpers build values and access no guest memory; of the
 * three forms, UpdateEA alone narrows its sum to 32 bits.
 */
#include "calvora/cpu/frontend/ppc_emit.h"

#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"

namespace cvr::cpu::frontend {

int InstrEmitUnimplemented(const char* mnemonic) {
  LogPrintf(LogLevel::Error, "Unimplemented instruction: %s%s", "cvr::cpu::frontend::InstrEmit_",
            mnemonic);
  return 1;
}

void BindEmitters(const EmitterBinding* bindings, size_t count) {
  size_t array_count = 0;
  const PPCRecordArray* arrays = GetPPCRecordArrays(&array_count);
  for (size_t b = 0; b < count; ++b) {
    for (size_t a = 0; a < array_count; ++a) {
      for (size_t r = 0; r < arrays[a].count; ++r) {
        const PPCInstructionRecord& record = arrays[a].records[r];
        // A binding whose mnemonic matches no record registers nothing and reports nothing.
        if (record.opcode != 0 && std::strcmp(record.mnemonic, bindings[b].mnemonic) == 0) {
          RegisterInstructionEmitter(record.opcode, bindings[b].emitter);
        }
      }
    }
  }
}

hir::HIRValue* LoadGPR(PPCHIRBuilder& f, uint32_t n) {
  return f.LoadContext(ppc_context::GPR(n), hir::HIRTypeCode::I64);
}

hir::HIRValue* IndexedEA(PPCHIRBuilder& f, uint32_t ra, uint32_t rb) {
  hir::HIRValue* b = LoadGPR(f, rb);
  if (ra == 0) return b;
  return f.Add(LoadGPR(f, ra), b);
}

hir::HIRValue* DisplacedEA(PPCHIRBuilder& f, uint32_t ra, int64_t d) {
  if (ra == 0) return f.LoadConstantInt64(d);
  return f.Add(LoadGPR(f, ra), f.LoadConstantInt64(d));
}

hir::HIRValue* UpdateEA(PPCHIRBuilder& f, uint32_t ra, int64_t d) {
  return EffectiveAddress32(f, f.Add(LoadGPR(f, ra), f.LoadConstantInt64(d)));
}

// Truncating and then zero-extending drops the carry: FFFFFFFFh + 2 becomes 1.
hir::HIRValue* EffectiveAddress32(PPCHIRBuilder& f, hir::HIRValue* sum) {
  return f.ZeroExtend(f.Truncate(sum, hir::HIRTypeCode::I32), hir::HIRTypeCode::I64);
}

}  // namespace cvr::cpu::frontend
