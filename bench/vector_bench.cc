// Vector code: the translation of a large generated guest function, and a
// guest vector loop (bench/loops/vector.s) against the same loop written
// natively.

#include <benchmark/benchmark.h>
#include <gflags/gflags.h>
#include <immintrin.h>

#include <cstdint>
#include <vector>

#include "bench_machine.h"
#include "loop_suites.h"

DECLARE_bool(enable_haswell_instructions);

namespace {

// Instruction words: vD, vA, vB (and vC) in their standard fields.
uint32_t VX(uint32_t op, uint32_t d, uint32_t a, uint32_t b) {
  return op | d << 21 | a << 16 | b << 11;
}
uint32_t VA(uint32_t op, uint32_t d, uint32_t a, uint32_t b, uint32_t c) {
  return VX(op, d, a, b) | c << 6;
}
constexpr uint32_t kLvx = 0x7C0000CE, kStvx = 0x7C0001CE, kVmaddfp = 0x1000002E,
                   kVadduwm = 0x10000080, kVperm = 0x1000002B, kVcmpgtfpRecord = 0x100006C6,
                   kVsldoi = 0x1000002C, kVmaxfp = 0x1000040A, kBlr = 0x4E800020;

// A machine with the words loaded as its image at the code base.
class VectorMachine : public cvr::bench::BenchMachine {
 public:
  explicit VectorMachine(const std::vector<uint32_t>& words)
      : BenchMachine("vector_bench", words) {}
};

// `groups` of eight vector instructions (loads, multiply-adds, integer adds,
// permutes, a recording compare, stores) over rotating registers, then blr.
std::vector<uint32_t> VectorFunction(int groups) {
  std::vector<uint32_t> words;
  for (int g = 0; g < groups; ++g) {
    const uint32_t v = uint32_t(g % 24);
    words.push_back(VX(kLvx, v, 3, 4));
    words.push_back(VA(kVmaddfp, v + 1, v, v + 2, v + 3));
    words.push_back(VX(kVadduwm, v + 4, v + 5, v + 6));
    words.push_back(VA(kVperm, v + 7, v, v + 1, v + 2));
    words.push_back(VX(kVcmpgtfpRecord, v + 3, v + 1, v));
    words.push_back(VA(kVsldoi, v + 5, v + 6, v + 7, 4));
    words.push_back(VX(kVmaxfp, v + 2, v + 1, v + 4));
    words.push_back(VX(kStvx, v + 1, 3, 4));
  }
  words.push_back(kBlr);
  return words;
}

// Guest instructions per second through scan, HIR, passes and emission.
void BM_TranslateVectorFunction(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  VectorMachine machine(VectorFunction(groups));
  cvr::bench::TranslateEachIteration(state, machine, 8 * groups + 1);
}
// The code of every translation stays in the code cache: keep the count low.
BENCHMARK(BM_TranslateVectorFunction)->Arg(512)->Iterations(40)->Unit(benchmark::kMillisecond);

// Two vmaddfp, two vadduwm and bdnz (bench/loops/vector.s). The argument is
// the enable_haswell_instructions setting the loop is translated with:
// without FMA, vmaddfp takes the path through doubles.
void BM_GuestVectorLoop(benchmark::State& state) {
  const bool saved = FLAGS_enable_haswell_instructions;
  FLAGS_enable_haswell_instructions = state.range(0) != 0;
  cvr::bench::RunLoopSuite(state, "vector");
  FLAGS_enable_haswell_instructions = saved;
}
BENCHMARK(BM_GuestVectorLoop)->ArgName("haswell")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same loop with host vectors: multiply then add (the guest's
// vmaddfp is translated as two roundings), and 32-bit adds.
void BM_NativeVectorLoop(benchmark::State& state) {
  const auto count = int64_t(cvr::bench::LoopInput(state, "vector", "r3"));
  for (auto _ : state) {
    __m128 a = _mm_set1_ps(1.0f), b = _mm_set1_ps(2.0f);
    const __m128 factor = _mm_set1_ps(0.5f), addend = _mm_set1_ps(0.75f);
    __m128i x = _mm_setzero_si128(), y = _mm_set1_epi32(7), step = _mm_set1_epi32(3);
    for (int64_t n = 0; n < count; ++n) {
      // Keeps the compiler from folding the integer adds into one multiply.
      asm volatile("" : "+x"(step));
      a = _mm_add_ps(_mm_mul_ps(a, factor), addend);
      b = _mm_add_ps(_mm_mul_ps(b, factor), addend);
      x = _mm_add_epi32(x, step);
      y = _mm_add_epi32(y, step);
    }
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NativeVectorLoop)->Unit(benchmark::kMillisecond);

}  // namespace
