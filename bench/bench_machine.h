#pragma once

// A prepared guest machine with a list of instruction words as its image at
// the code base, for benchmarks that translate or run guest code.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"
#include "calvora/cpu/frontend/ppc_translator.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_thread.h"

#include "calvora/cpu/frontend/testing/test_bench.h"
#include "calvora/cpu/frontend/testing/test_suite.h"
#include "calvora/cpu/guest_cpu.h"

namespace cvr::bench {

class BenchMachine {
 public:
  // `name` tells the temporary image files of different benchmarks apart.
  BenchMachine(const std::string& name, const std::vector<uint32_t>& words)
      : image_(std::filesystem::temp_directory_path() /
               ("calvora_" + name + "_" + std::to_string(getpid()) + ".bin")) {
    std::vector<char> bytes;
    for (uint32_t w : words) {
      for (int s = 24; s >= 0; s -= 8) bytes.push_back(char(w >> s));
    }
    std::ofstream(image_, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    cvr::cpu::test::TestSuite suite(std::filesystem::path(name + ".s").wstring());
    suite.bin_path = image_.wstring();
    ready_ = bench_.Prepare(suite);
    if (ready_) bench_.cpu()->set_translation_flags(0);
  }
  ~BenchMachine() { std::filesystem::remove(image_); }
  BenchMachine(const BenchMachine&) = delete;
  BenchMachine& operator=(const BenchMachine&) = delete;

  bool ready() const { return ready_; }
  cvr::cpu::GuestCpu* cpu() const { return bench_.cpu(); }
  cvr::cpu::GuestThread* thread() const { return bench_.thread(); }
  cvr::GuestMemory* memory() const { return bench_.memory(); }

 private:
  std::filesystem::path image_;
  cvr::cpu::test::TestBench bench_;
  bool ready_ = false;
};

// Translates the function at the code base once per iteration (scan, HIR,
// passes, emission) and counts `instructions` guest instructions each time.
// Every translation's code stays in the code cache: keep the count low.
inline void TranslateEachIteration(benchmark::State& state, const BenchMachine& machine,
                                   int64_t instructions) {
  if (!machine.ready()) {
    state.SkipWithError("the fixture cannot be prepared");
    return;
  }
  auto* service =
      static_cast<cvr::cpu::frontend::PPCTranslationService*>(machine.cpu()->frontend());
  auto* first = static_cast<cvr::cpu::GuestFunction*>(
      machine.cpu()->RegisterInOwningModule(cvr::cpu::test::kTestCodeLow));
  auto translator = service->AcquireTranslator();
  std::vector<std::unique_ptr<cvr::cpu::GuestFunction>> functions;
  for (auto _ : state) {
    functions.push_back(
        machine.cpu()->backend()->MakeGuestFunction(first->module(), cvr::cpu::test::kTestCodeLow));
    if (!translator->Translate(functions.back().get(), 0)) {
      state.SkipWithError("the function did not translate");
      break;
    }
  }
  service->ReleaseTranslator(std::move(translator));
  state.SetItemsProcessed(state.iterations() * instructions);
}

}  // namespace cvr::bench
