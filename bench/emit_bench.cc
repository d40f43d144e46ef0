// Emission of one large optimised HIR function into x86-64 code.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/compiler/passes/compiler_pass.h"
#include "calvora/cpu/compiler/passes/pass_pipeline.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/memory/memory.h"

namespace {

using cvr::cpu::GuestContext;
using cvr::cpu::hir::HIRTypeCode;
using cvr::cpu::hir::HIRValue;

// Register arithmetic of `count` guest instructions: each reads two guest
// registers, adds and writes a third, as an add instruction does.
void BuildArithmetic(cvr::cpu::hir::HIRBuilder& b, int count) {
  auto r = [](int n) { return offsetof(GuestContext, r) + 8 * (n % 32); };
  for (int i = 0; i < count; ++i) {
    b.SourceOffset(0x80000000u + 4u * i);
    HIRValue* x = b.LoadContext(r(i), HIRTypeCode::I64);
    HIRValue* y = b.LoadContext(r(i + 7), HIRTypeCode::I64);
    b.StoreContext(r(i + 3), b.Add(b.Add(x, y), b.LoadConstantInt64(i)));
  }
  b.Return();
}

// The emitter's part only: the HIR is built and optimised once, and the
// code is emitted again each time without being placed.
void BM_EmitLargeFunction(benchmark::State& state) {
  cvr::GuestMemory memory;
  if (memory.MapAddressSpace() != 0) {
    state.SkipWithError("guest memory cannot be mapped");
    return;
  }
  cvr::cpu::GuestCpu cpu(&memory);
  cvr::cpu::backend::x64::X64Backend backend(&cpu);
  if (!backend.Initialize()) {
    state.SkipWithError("the backend cannot be set up");
    return;
  }
  cvr::cpu::hir::HIRBuilder builder;
  BuildArithmetic(builder, static_cast<int>(state.range(0)));
  cvr::cpu::compiler::PassRunner runner(&cpu);
  cvr::cpu::compiler::AddStandardPasses(&runner, backend.target_description(), false);
  if (!runner.Compile(&builder)) {
    state.SkipWithError("the passes refused the function");
    return;
  }
  cvr::cpu::backend::x64::XbyakAllocator allocator;
  cvr::cpu::backend::x64::X64Emitter emitter(&backend, &allocator);
  size_t bytes = 0;
  for (auto _ : state) {
    size_t stack_size = 0;
    if (!emitter.EmitBody(&builder, &stack_size)) {
      state.SkipWithError("a variant is missing");
      break;
    }
    bytes = emitter.getSize();
    emitter.reset();
  }
  state.counters["code_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmitLargeFunction)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace
