// Scalar code: the translation of a large generated guest function with
// integer, memory and branch instructions, and four guest loops (integer,
// memory, dependent floating point, single-precision products over two
// arrays) against the same loops in C.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_machine.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"
#include "calvora/cpu/frontend/ppc_translator.h"
#include "calvora/cpu/frontend/testing/test_bench.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/guest_thread.h"
#include "calvora/memory/memory.h"

namespace {

using cvr::bench::BenchMachine;
using cvr::cpu::test::kTestDataAddress;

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
uint32_t Fmul(uint32_t d, uint32_t a, uint32_t c) { return 0xFC000032 | d << 21 | a << 16 | c << 6; }
uint32_t Fmuls(uint32_t d, uint32_t a, uint32_t c) { return 0xEC000032 | d << 21 | a << 16 | c << 6; }
// A conditional branch by `words` instructions (negative: back).
uint32_t Bc(uint32_t bo_bi, int32_t words) { return bo_bi | (uint32_t(words * 4) & 0xFFFC); }

constexpr uint32_t kLwz = 0x80000000, kLwzu = 0x84000000, kStw = 0x90000000, kAddi = 0x38000000,
                   kAddicRecord = 0x34000000, kCmpwi = 0x2C000000, kAdd = 0x7C000214,
                   kMullw = 0x7C0001D6, kXor = 0x7C000278, kFadd = 0xFC00002A,
                   kFdiv = 0xFC000024, kFadds = 0xEC00002A, kLfsu = 0xC4000000, kMtctrR3 = 0x7C6903A6, kBlr = 0x4E800020,
                   kBdnz = 0x42000000, kBne = 0x40820000;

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

// Runs a guest loop once per iteration; `set` gives the inputs.
template <typename Set>
void RunGuestLoop(benchmark::State& state, const std::vector<uint32_t>& words, Set set,
                  int64_t items) {
  BenchMachine machine("scalar_loop_bench", words);
  cvr::bench::InvokeEachIteration(state, machine, set, items);
}

// -- Integer: multiply, shift, xor, add ---------------------------------------

constexpr int64_t kIntegerCount = 400'000'000;
constexpr int64_t kIntegerFactor = int32_t(0x9E3779B1);

void BM_GuestIntegerLoop(benchmark::State& state) {
  const std::vector<uint32_t> words = {
      kMtctrR3,
      X(kMullw, 4, 4, 5),
      Rlwinm(6, 4, 3, 0, 28),
      X(kXor, 7, 7, 6),  // xor r7, r7, r6
      X(kAdd, 4, 4, 7),
      Bc(kBdnz, -4),
      kBlr,
  };
  RunGuestLoop(
      state, words,
      [](cvr::cpu::GuestContext* c, cvr::GuestMemory*) {
        c->r[3] = kIntegerCount;
        c->r[4] = 1;
        c->r[5] = uint64_t(kIntegerFactor);
        c->r[7] = 0;
      },
      kIntegerCount);
}
BENCHMARK(BM_GuestIntegerLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NativeIntegerLoop(benchmark::State& state) {
  for (auto _ : state) {
    int64_t r4 = 1, r5 = kIntegerFactor, r7 = 0;
    for (int64_t n = 0; n < kIntegerCount; ++n) {
      r4 = int64_t(int32_t(r4)) * int64_t(int32_t(r5));
      const int64_t r6 = uint32_t(r4 << 3);
      r7 ^= r6;
      r4 += r7;
    }
    benchmark::DoNotOptimize(r4);
  }
  state.SetItemsProcessed(state.iterations() * kIntegerCount);
}
BENCHMARK(BM_NativeIntegerLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

// -- Memory: load, add, store, counted branch over an array -------------------

constexpr int64_t kArrayWords = 8192;
constexpr int64_t kArrayPasses = 300'000;

void BM_GuestMemoryLoop(benchmark::State& state) {
  const std::vector<uint32_t> words = {
      D(kAddi, 4, 8, -4),
      kMtctrR3,
      D(kLwzu, 5, 4, 4),
      X(kAdd, 5, 5, 6),
      D(kStw, 5, 4, 0),
      Bc(kBdnz, -3),
      D(kAddicRecord, 9, 9, -1),
      Bc(kBne, -7),
      kBlr,
  };
  RunGuestLoop(
      state, words,
      [](cvr::cpu::GuestContext* c, cvr::GuestMemory* memory) {
        std::memset(memory->TranslateVirtual(kTestDataAddress), 0, kArrayWords * 4);
        c->r[3] = kArrayWords;
        c->r[6] = 3;
        c->r[8] = kTestDataAddress;
        c->r[9] = kArrayPasses;
      },
      kArrayWords * kArrayPasses);
}
BENCHMARK(BM_GuestMemoryLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

// Kept scalar, as the guest loop is: the vectorised form would measure
// something else.
__attribute__((optimize("no-tree-vectorize"))) void NativeMemoryPasses(uint32_t* a, uint32_t step) {
  for (int64_t pass = 0; pass < kArrayPasses; ++pass) {
    for (int64_t n = 0; n < kArrayWords; ++n) a[n] += step;
    benchmark::ClobberMemory();
  }
}

void BM_NativeMemoryLoop(benchmark::State& state) {
  std::vector<uint32_t> array(kArrayWords);
  for (auto _ : state) {
    std::fill(array.begin(), array.end(), 0);
    NativeMemoryPasses(array.data(), 3);
    benchmark::DoNotOptimize(array.data());
  }
  state.SetItemsProcessed(state.iterations() * kArrayWords * kArrayPasses);
}
BENCHMARK(BM_NativeMemoryLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

// -- Dependent floating point: multiply, add, divide ---------------------------

constexpr int64_t kFloatCount = 160'000'000;

void BM_GuestFloatLoop(benchmark::State& state) {
  const std::vector<uint32_t> words = {
      kMtctrR3,
      Fmul(1, 1, 2),
      X(kFadd, 1, 1, 3),
      X(kFdiv, 1, 1, 4),
      Bc(kBdnz, -3),
      kBlr,
  };
  RunGuestLoop(
      state, words,
      [](cvr::cpu::GuestContext* c, cvr::GuestMemory*) {
        c->r[3] = kFloatCount;
        c->f[1] = 1.0;
        c->f[2] = 0.5;
        c->f[3] = 0.25;
        c->f[4] = 1.25;
      },
      kFloatCount);
}
BENCHMARK(BM_GuestFloatLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NativeFloatLoop(benchmark::State& state) {
  for (auto _ : state) {
    double x = 1.0, a = 0.5, b = 0.25, c = 1.25;
    for (int64_t n = 0; n < kFloatCount; ++n) {
      asm volatile("" : "+x"(a));
      x = (x * a + b) / c;
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * kFloatCount);
}
BENCHMARK(BM_NativeFloatLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

// -- Single precision: products of two arrays summed -------------------------

constexpr int64_t kSingleWords = 4096;
constexpr int64_t kSinglePasses = 100'000;

// Alternating signs keep the sum small; no denormals on either side.
float SingleInput(int64_t n, bool second) {
  if (second) return 0.75f + float(n % 7) * 0.125f;
  return (n % 2 ? -1.0f : 1.0f) * (1.0f + float(n) / kSingleWords);
}

void BM_GuestSingleLoop(benchmark::State& state) {
  constexpr uint32_t kSecond = kTestDataAddress + 4 * kSingleWords;
  const std::vector<uint32_t> words = {
      D(kAddi, 4, 8, -4),
      D(kAddi, 5, 10, -4),
      kMtctrR3,
      D(kLfsu, 2, 4, 4),
      D(kLfsu, 3, 5, 4),
      Fmuls(2, 2, 3),
      X(kFadds, 1, 1, 2),
      Bc(kBdnz, -4),
      D(kAddicRecord, 9, 9, -1),
      Bc(kBne, -9),
      kBlr,
  };
  RunGuestLoop(
      state, words,
      [](cvr::cpu::GuestContext* c, cvr::GuestMemory* memory) {
        uint8_t* data = memory->TranslateVirtual(kTestDataAddress);
        for (int64_t n = 0; n < 2 * kSingleWords; ++n) {
          const uint32_t bits =
              std::bit_cast<uint32_t>(SingleInput(n % kSingleWords, n >= kSingleWords));
          for (int k = 0; k < 4; ++k) data[4 * n + k] = uint8_t(bits >> (24 - 8 * k));
        }
        c->r[3] = kSingleWords;
        c->r[8] = kTestDataAddress;
        c->r[10] = kSecond;
        c->r[9] = kSinglePasses;
        c->f[1] = 0.0;
      },
      kSingleWords * kSinglePasses);
}
BENCHMARK(BM_GuestSingleLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

__attribute__((optimize("no-tree-vectorize"))) float NativeSinglePasses(const float* a,
                                                                         const float* b) {
  float sum = 0.0f;
  for (int64_t pass = 0; pass < kSinglePasses; ++pass) {
    for (int64_t n = 0; n < kSingleWords; ++n) sum += a[n] * b[n];
    benchmark::ClobberMemory();
  }
  return sum;
}

void BM_NativeSingleLoop(benchmark::State& state) {
  std::vector<float> a(kSingleWords), b(kSingleWords);
  for (int64_t n = 0; n < kSingleWords; ++n) {
    a[n] = SingleInput(n, false);
    b[n] = SingleInput(n, true);
  }
  for (auto _ : state) benchmark::DoNotOptimize(NativeSinglePasses(a.data(), b.data()));
  state.SetItemsProcessed(state.iterations() * kSingleWords * kSinglePasses);
}
BENCHMARK(BM_NativeSingleLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
