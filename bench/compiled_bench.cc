// Compiled-style guest loops (bench/loops/*.c as clang builds them for
// 32-bit PowerPC) against the same C built natively with the bench, given
// the sizes and pass counts of the guest case.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "loop_suites.h"

extern "C" {
// C linkage carries no parameter types, so these declarations must be kept in step by hand with
// the definitions in bench/loops; a mismatch would still link and then pass wrong arguments.
uint32_t crc32_run(uint8_t* buffer, uint32_t* table, uint32_t size, uint32_t passes);
int32_t sort_run(int32_t* a, int32_t count, int32_t passes);
float dot_run(uint32_t* a, uint32_t* b, uint32_t* minus_b, int32_t n, int32_t passes,
              float sum);
float vmadd_run(uint32_t* a, uint32_t* b, uint32_t* minus_b, int32_t n, int32_t passes);
}

namespace {

using cvr::bench::LoopInput;
using cvr::bench::RunLoopSuite;

void BM_GuestCrc32Loop(benchmark::State& state) { RunLoopSuite(state, "crc32"); }
BENCHMARK(BM_GuestCrc32Loop)->Unit(benchmark::kMillisecond);

// The registers follow the argument order of crc32_run, counted from r3: buffer r3, table r4, size
// r5, passes r6. When an input is missing, LoopInput has already put the state in error, so the
// timed loop runs zero times.
void BM_NativeCrc32Loop(benchmark::State& state) {
  const auto size = uint32_t(LoopInput(state, "crc32", "r5"));
  const auto passes = uint32_t(LoopInput(state, "crc32", "r6"));
  std::vector<uint8_t> buffer(size);
  // One entry per byte value. crc32_run refills the table and the buffer at every call, so their
  // contents here do not matter and the filling is part of the measured time.
  std::vector<uint32_t> table(256);
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32_run(buffer.data(), table.data(), size, passes));
  }
}
BENCHMARK(BM_NativeCrc32Loop)->Unit(benchmark::kMillisecond);

void BM_GuestSortLoop(benchmark::State& state) { RunLoopSuite(state, "sort"); }
BENCHMARK(BM_GuestSortLoop)->Unit(benchmark::kMillisecond);

void BM_NativeSortLoop(benchmark::State& state) {
  const auto count = int32_t(LoopInput(state, "sort", "r4"));
  const auto passes = int32_t(LoopInput(state, "sort", "r5"));
  // sort_run takes a remainder by count, so a zero must not reach it; the 0 returned for a missing
  // input does not, because the loop body is then skipped.
  std::vector<int32_t> a(static_cast<size_t>(count));
  for (auto _ : state) benchmark::DoNotOptimize(sort_run(a.data(), count, passes));
}
BENCHMARK(BM_NativeSortLoop)->Unit(benchmark::kMillisecond);

void BM_GuestDotLoop(benchmark::State& state) { RunLoopSuite(state, "dot"); }
BENCHMARK(BM_GuestDotLoop)->Unit(benchmark::kMillisecond);

void BM_NativeDotLoop(benchmark::State& state) {
  const auto n = int32_t(LoopInput(state, "dot", "r6"));
  const auto passes = int32_t(LoopInput(state, "dot", "r7"));
  const auto size = static_cast<size_t>(n);
  std::vector<uint32_t> a(size), b(size), minus_b(size);
  for (auto _ : state) {
    // The sum is passed in as 0 at each call, so no iteration carries on from the one before.
    benchmark::DoNotOptimize(dot_run(a.data(), b.data(), minus_b.data(), n, passes, 0.0f));
  }
}
BENCHMARK(BM_NativeDotLoop)->Unit(benchmark::kMillisecond);

void BM_GuestVmaddLoop(benchmark::State& state) { RunLoopSuite(state, "vmadd"); }
BENCHMARK(BM_GuestVmaddLoop)->Unit(benchmark::kMillisecond);

void BM_NativeVmaddLoop(benchmark::State& state) {
  const auto n = int32_t(LoopInput(state, "vmadd", "r6"));
  const auto passes = int32_t(LoopInput(state, "vmadd", "r7"));
  // Read as four-float vectors: 16-byte aligned.
  struct alignas(16) Vector {
    uint32_t words[4];
  };
  // Here n counts vectors, not words: an n of 256 gives 1024 contiguous words in each array.
  const auto size = static_cast<size_t>(n);
  std::vector<Vector> a(size), b(size), minus_b(size);
  auto words = [](std::vector<Vector>& v) { return v.data()->words; };
  for (auto _ : state) {
    benchmark::DoNotOptimize(vmadd_run(words(a), words(b), words(minus_b), n, passes));
  }
}
BENCHMARK(BM_NativeVmaddLoop)->Unit(benchmark::kMillisecond);

}  // namespace
