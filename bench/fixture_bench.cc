// Set-up and teardown of the pieces of the per-case test fixture.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "calvora/cpu/backend/x64/x64_code_cache.h"
#include "calvora/cpu/frontend/testing/test_bench.h"
#include "calvora/cpu/frontend/testing/test_suite.h"
#include "calvora/memory/memory.h"

namespace {

using cvr::cpu::backend::x64::X64CodeCache;

// The guest address space with its heaps, as each case gets it.
void BM_GuestMemory(benchmark::State& state) {
  for (auto _ : state) {
    cvr::GuestMemory memory;
    if (memory.MapAddressSpace() != 0) {
      state.SkipWithError("guest memory cannot be mapped");
      break;
    }
    memory.heap_00().AllocFixed(cvr::cpu::test::kTestDataAddress,
                                cvr::cpu::test::kTestDataSize, 0, cvr::kHeapAllocReserveCommit,
                                cvr::kHeapProtectReadWrite);
    benchmark::DoNotOptimize(memory.TranslateVirtual(0));
  }
}
BENCHMARK(BM_GuestMemory)->Unit(benchmark::kMicrosecond);

// The code cache with the slots a case declares and three small pieces of
// code placed, as the backend's thunks are.
void BM_CodeCache(benchmark::State& state) {
  const uint8_t code[64] = {0xC3};
  for (auto _ : state) {
    auto cache = X64CodeCache::Make();
    if (!cache->Initialize()) {
      state.SkipWithError("code cache cannot be mapped");
      break;
    }
    cache->CommitIndirectionRange(0x9FFF0000, 0x9FFFFFFF);
    cache->CommitIndirectionRange(cvr::cpu::test::kTestCodeLow, cvr::cpu::test::kTestCodeHigh);
    for (int i = 0; i < 3; ++i) cache->InstallCode(0, code, sizeof(code), 120, nullptr);
    benchmark::DoNotOptimize(cache.get());
  }
}
BENCHMARK(BM_CodeCache)->Unit(benchmark::kMicrosecond);

// The whole fixture of one case: memory, CPU and backend, prepared with a
// two-instruction image (li r3, 1; blr), then torn down.
void BM_TestBench(benchmark::State& state) {
  const std::filesystem::path image =
      std::filesystem::temp_directory_path() /
      ("calvora_bench_" + std::to_string(getpid()) + ".bin");
  {
    const unsigned char code[] = {0x38, 0x60, 0x00, 0x01, 0x4E, 0x80, 0x00, 0x20};
    std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(code), 8);
  }
  cvr::cpu::test::TestSuite suite(L"bench.s");
  suite.bin_path = image.wstring();
  for (auto _ : state) {
    cvr::cpu::test::TestBench bench;
    if (!bench.Prepare(suite)) {
      state.SkipWithError("the fixture cannot be prepared");
      break;
    }
    benchmark::DoNotOptimize(bench.thread());
  }
  std::filesystem::remove(image);
}
BENCHMARK(BM_TestBench)->Unit(benchmark::kMicrosecond);

}  // namespace

