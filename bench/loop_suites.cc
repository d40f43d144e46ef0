/*
 * Opens a loop's one-case suite and either reads a starting register value from its annotations or
 * runs its code under the benchmark timer. Both entry points go through the same opening step, so
 * a native twin takes its sizes from the very case the guest runs. Failures are reported through
 * the benchmark state, not to the caller.
 */
#include "loop_suites.h"

#include <cstring>
#include <string>

#include "calvora/base/string_util.h"
#include "calvora/cpu/frontend/testing/register_text.h"
#include "calvora/cpu/frontend/testing/test_bench.h"
#include "calvora/cpu/frontend/testing/test_suite.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/guest_thread.h"
#include "calvora/memory/memory.h"

namespace cvr::bench {

namespace test = cvr::cpu::test;

namespace {

// The suite of bench/loops/`name`.s, opened; false when it cannot be read
// or does not hold exactly one case.
bool OpenLoopSuite(const char* name, test::TestSuite* suite) {
  const std::string base = name;
  *suite = test::TestSuite(Utf8ToWide(CALVORA_BENCH_LOOPS_SOURCE_DIR + base + ".s"));
  // Set after the assignment above, which replaces the whole suite and would discard them.
  suite->map_path = Utf8ToWide(CALVORA_BENCH_LOOPS_BIN_DIR + base + ".map");
  suite->bin_path = Utf8ToWide(CALVORA_BENCH_LOOPS_BIN_DIR + base + ".bin");
  return suite->Open() && suite->test_cases.size() == 1;
}

}  // namespace

uint64_t LoopInput(benchmark::State& state, const char* name, const char* reg) {
  test::TestSuite suite(L"");
  if (OpenLoopSuite(name, &suite)) {
    // The first annotation that matches and parses wins; a malformed value is passed over and, if
    // no other matches, ends in the error below.
    for (const auto& [key, value] : suite.test_cases.front().annotations) {
      std::string register_name, text;
      test::SplitRegisterText(value, &register_name, &text);
      uint64_t input;
      if (key == "REGISTER_IN" && register_name == reg &&
          test::ParseGeneralValue(text.c_str(), &input)) {
        return input;
      }
    }
  }
  state.SkipWithError("the loop's suite or one of its inputs is missing");
  return 0;
}

void RunLoopSuite(benchmark::State& state, const char* name) {
  test::TestSuite suite(L"");
  if (!OpenLoopSuite(name, &suite)) {
    state.SkipWithError("the loop's suite is missing or has not one case");
    return;
  }
  const test::TestCase& loop = suite.test_cases.front();
  // The fixture is built anew in each call, so a flag the caller changes just before, as
  // BM_GuestVectorLoop does, is in place before the loop is translated.
  test::TestBench bench;
  if (!bench.Prepare(suite)) {
    state.SkipWithError("the fixture cannot be prepared");
    return;
  }
  bench.cpu()->set_translation_flags(0);
  cvr::cpu::Function* function = bench.cpu()->ObtainFunction(loop.address);
  if (!function) {
    state.SkipWithError("the loop did not translate");
    return;
  }
  bool checked = false;
  for (auto _ : state) {
    // Every run starts from the same machine: a clean data area, the inputs.
    std::memset(bench.memory()->TranslateVirtual(test::kTestDataAddress), 0,
                test::kTestDataSize);
    if (!bench.ApplyInputs(loop)) {
      state.SkipWithError("the loop's inputs are malformed");
      // SkipWithError does not leave a range-based loop by itself, hence the break.
      break;
    }
    // Set after the inputs and equal to the address given to Invoke, so the loop's final return
    // leads back to the host.
    bench.thread()->context()->lr = test::kTestReturnAddress;
    function->Invoke(bench.thread(), test::kTestReturnAddress);
    // Checking once per call keeps the comparison out of later iterations.
    if (!checked) {
      checked = true;
      if (!bench.CheckOutputs(loop)) {
        state.SkipWithError("the loop's results are wrong");
        break;
      }
    }
  }
}

}  // namespace cvr::bench
