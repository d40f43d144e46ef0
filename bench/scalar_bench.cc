// Scalar code: the translation of a large generated guest function with
// integer, memory and branch instructions, and four guest loops (integer,
// memory, dependent floating point, single-precision products over two
// arrays; bench/loops/) against the same loops in C.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench_machine.h"
#include "loop_suites.h"

namespace {

using cvr::bench::BenchMachine;
using cvr::bench::LoopInput;
using cvr::bench::RunLoopSuite;

// Instruction words from their fields.
uint32_t D(uint32_t op, uint32_t d, uint32_t a, int32_t imm) {
  return op | d << 21 | a << 16 | (uint32_t(imm) & 0xFFFF);
}
uint32_t X(uint32_t op, uint32_t d, uint32_t a, uint32_t b) {
  return op | d << 21 | a << 16 | b << 11;
}
uint32_t Rlwinm(uint32_t a, uint32_t s, uint32_t sh, uint32_t mb, uint32_t me) {
  return 0x54000000 | s << 21 | a << 16 | sh << 11 | mb << 6 | me << 1;
}
// A conditional branch by `words` instructions (negative: back).
uint32_t Bc(uint32_t bo_bi, int32_t words) { return bo_bi | (uint32_t(words * 4) & 0xFFFC); }

constexpr uint32_t kLwz = 0x80000000, kStw = 0x90000000, kAddi = 0x38000000,
                   kCmpwi = 0x2C000000, kAdd = 0x7C000214, kXor = 0x7C000278,
                   kBlr = 0x4E800020, kBne = 0x40820000;

// `groups` of eight instructions (load, adds, rotate, store, compare, a
// forward branch over an xor), then blr.
std::vector<uint32_t> ScalarFunction(int groups) {
  std::vector<uint32_t> words;
  for (int g = 0; g < groups; ++g) {
    const int32_t offset = (g * 4) % 4096;
    words.push_back(D(kLwz, 5, 3, offset));
    words.push_back(D(kAddi, 6, 5, 7));
    words.push_back(X(kAdd, 7, 6, 5));
    words.push_back(Rlwinm(8, 7, 5, 0, 26));
    words.push_back(D(kStw, 8, 3, offset));
    words.push_back(D(kCmpwi, 0, 8, 0));
    words.push_back(Bc(kBne, 2));
    words.push_back(X(kXor, 7, 9, 9));  // xor r9, r7, r9
  }
  words.push_back(kBlr);
  return words;
}

// Guest instructions per second through scan, HIR, passes and emission.
void BM_TranslateScalarFunction(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  BenchMachine machine("scalar_bench", ScalarFunction(groups));
  cvr::bench::TranslateEachIteration(state, machine, 8 * groups + 1);
}
// The code of every translation stays in the code cache: keep the count low.
BENCHMARK(BM_TranslateScalarFunction)->Arg(512)->Iterations(40)->Unit(benchmark::kMillisecond);

// -- Integer: multiply, shift, xor, add (bench/loops/integer.s) -------------

void BM_GuestIntegerLoop(benchmark::State& state) { RunLoopSuite(state, "integer"); }
BENCHMARK(BM_GuestIntegerLoop)->Unit(benchmark::kMillisecond);

void BM_NativeIntegerLoop(benchmark::State& state) {
  const auto count = int64_t(LoopInput(state, "integer", "r3"));
  const auto factor = int64_t(LoopInput(state, "integer", "r5"));
  for (auto _ : state) {
    int64_t r4 = 1, r5 = factor, r7 = 0;
    for (int64_t n = 0; n < count; ++n) {
      r4 = int64_t(int32_t(r4)) * int64_t(int32_t(r5));
      const int64_t r6 = uint32_t(r4 << 3);
      r7 ^= r6;
      r4 += r7;
    }
    benchmark::DoNotOptimize(r4);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NativeIntegerLoop)->Unit(benchmark::kMillisecond);

// -- Memory: load, add, store, counted branch over an array (memory.s) --------

void BM_GuestMemoryLoop(benchmark::State& state) { RunLoopSuite(state, "memory"); }
BENCHMARK(BM_GuestMemoryLoop)->Unit(benchmark::kMillisecond);

// Kept scalar, as the guest loop is: the vectorised form would measure
// something else.
__attribute__((optimize("no-tree-vectorize"))) void NativeMemoryPasses(uint32_t* a, int64_t words,
                                                                       int64_t passes,
                                                                       uint32_t step) {
  for (int64_t pass = 0; pass < passes; ++pass) {
    for (int64_t n = 0; n < words; ++n) a[n] += step;
    benchmark::ClobberMemory();
  }
}

void BM_NativeMemoryLoop(benchmark::State& state) {
  const auto words = int64_t(LoopInput(state, "memory", "r3"));
  const auto step = uint32_t(LoopInput(state, "memory", "r6"));
  const auto passes = int64_t(LoopInput(state, "memory", "r9"));
  std::vector<uint32_t> array(static_cast<size_t>(words));
  for (auto _ : state) {
    std::fill(array.begin(), array.end(), 0);
    NativeMemoryPasses(array.data(), words, passes, step);
    benchmark::DoNotOptimize(array.data());
  }
  state.SetItemsProcessed(state.iterations() * words * passes);
}
BENCHMARK(BM_NativeMemoryLoop)->Unit(benchmark::kMillisecond);

// -- Dependent floating point: multiply, add, divide ---------------------------

// (float.s)

void BM_GuestFloatLoop(benchmark::State& state) { RunLoopSuite(state, "float"); }
BENCHMARK(BM_GuestFloatLoop)->Unit(benchmark::kMillisecond);

void BM_NativeFloatLoop(benchmark::State& state) {
  const auto count = int64_t(LoopInput(state, "float", "r3"));
  for (auto _ : state) {
    double x = 1.0, a = 0.5, b = 0.25, c = 1.25;
    for (int64_t n = 0; n < count; ++n) {
      asm volatile("" : "+x"(a));
      x = (x * a + b) / c;
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NativeFloatLoop)->Unit(benchmark::kMillisecond);

// -- Single precision: products of two arrays summed (single.s) --------------

void BM_GuestSingleLoop(benchmark::State& state) { RunLoopSuite(state, "single"); }
BENCHMARK(BM_GuestSingleLoop)->Unit(benchmark::kMillisecond);

// The guest case's arrays: alternating signs keep the sum small; no
// denormals on either side.
float SingleInput(int64_t n, int64_t words, bool second) {
  if (second) return 0.75f + float(n % 7) * 0.125f;
  return (n % 2 ? -1.0f : 1.0f) * (1.0f + float(n) / float(words));
}

__attribute__((optimize("no-tree-vectorize"))) float NativeSinglePasses(const float* a,
                                                                         const float* b,
                                                                         int64_t words,
                                                                         int64_t passes) {
  float sum = 0.0f;
  for (int64_t pass = 0; pass < passes; ++pass) {
    for (int64_t n = 0; n < words; ++n) sum += a[n] * b[n];
    benchmark::ClobberMemory();
  }
  return sum;
}

void BM_NativeSingleLoop(benchmark::State& state) {
  const auto words = int64_t(LoopInput(state, "single", "r3"));
  const auto passes = int64_t(LoopInput(state, "single", "r9"));
  std::vector<float> a(static_cast<size_t>(words)), b(static_cast<size_t>(words));
  for (int64_t n = 0; n < words; ++n) {
    a[n] = SingleInput(n, words, false);
    b[n] = SingleInput(n, words, true);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(NativeSinglePasses(a.data(), b.data(), words, passes));
  }
  state.SetItemsProcessed(state.iterations() * words * passes);
}
BENCHMARK(BM_NativeSingleLoop)->Unit(benchmark::kMillisecond);

}  // namespace
