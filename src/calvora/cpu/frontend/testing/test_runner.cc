/*
 * Finds the test sources in the flag's folder, loads the chosen suites and runs their cases one
 * after another, each on a machine of its own. One fault guard serves the whole run, and its
 * interrupt request is looked at between cases. RunGuarded raises the two counters, which the
 * closing report and the answer are drawn from.
 */
#include "calvora/cpu/frontend/testing/test_runner.h"

#include <memory>
#include <vector>

#include <gflags/gflags.h>

#include "calvora/base/logging.h"
#include "calvora/base/string_util.h"
#include "calvora/cpu/frontend/testing/fault_guard.h"
#include "calvora/cpu/frontend/testing/test_bench.h"
#include "calvora/cpu/frontend/testing/test_suite.h"

DECLARE_string(test_path);

namespace cvr::cpu::test {

bool RunTestFiles(const std::wstring& suite_name) {
  std::wstring folder = NormalizePathSeparators(Utf8ToWide(FLAGS_test_path), L'/');
  std::vector<std::wstring> sources;
  FindTestSources(folder, &sources);
  if (sources.empty()) {
    LogPrintf(LogLevel::Error, "No tests discovered - invalid path?");
    return false;
  }
  LogPrintf(LogLevel::Info, "%d tests discovered.", static_cast<int>(sources.size()));
  LogPrintf(LogLevel::Info, "%s", "");

  // Every selected suite loads before any case runs.
  std::vector<std::unique_ptr<TestSuite>> suites;
  bool load_failed = false;
  for (const std::wstring& source : sources) {
    auto suite = std::make_unique<TestSuite>(source);
    // Filtered before Open, so a broken suite that was not asked for cannot fail a named run.
    if (!suite_name.empty() && suite->name != suite_name) continue;
    if (suite->Open()) {
      suites.push_back(std::move(suite));
    } else {
      LogPrintf(LogLevel::Error, "TEST SUITE %ls FAILED TO LOAD", source.c_str());
      // The loop goes on, so every selected suite that fails to load is named in one run.
      load_failed = true;
    }
  }
  if (load_failed) return false;
  if (!suite_name.empty() && suites.empty()) {
    // Running nothing is no success: the name is most likely mistyped.
    LogPrintf(LogLevel::Error, "No test suite named %ls", suite_name.c_str());
    return false;
  }

  // Installed before any fixture's guest memory, so the fault dispatcher of
  // each fixture finds it underneath and hands it what no callback claims.
  FaultGuard guard;
  guard.set_time_limit(kTestTimeLimit, kTestHostCodeGrace);
  int failed = 0;
  int passed = 0;
  for (const auto& suite : suites) {
    if (guard.interrupt_requested()) break;
    LogPrintf(LogLevel::Info, "%ls.s:", suite->name.c_str());
    for (const TestCase& test_case : suite->test_cases) {
      // Leaves this suite only; the same test in the outer loop then ends the run.
      if (guard.interrupt_requested()) break;
      LogPrintf(LogLevel::Info, "  - %s", test_case.name.c_str());
      auto bench = std::make_unique<TestBench>();
      RunGuarded(guard, *suite, *bench, test_case, &failed, &passed);
      // Destroyed before the next is made, so two guest address spaces never exist at once.
      bench.reset();
    }
    LogPrintf(LogLevel::Info, "%s", "");
  }

  if (guard.interrupt_requested()) {
    LogPrintf(LogLevel::Error, "Interrupted: the cases after the last one named did not run");
  }
  LogPrintf(LogLevel::Info, "%s", "");
  LogPrintf(LogLevel::Info, "Total tests: %d", failed + passed);
  LogPrintf(LogLevel::Info, "Passed: %d", passed);
  LogPrintf(LogLevel::Info, "Failed: %d", failed);
  // An interrupted run answers false even with no failures, as cases may have been left out.
  return failed == 0 && !guard.interrupt_requested();
}

}  // namespace cvr::cpu::test
