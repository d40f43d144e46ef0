#include <string>
#include <vector>

#include <gflags/gflags.h>

#include "calvora/base/main.h"
#include "calvora/cpu/frontend/testing/test_runner.h"

DEFINE_string(test_path, "src/calvora/cpu/frontend/testing/",
              "Directory scanned for test files.");
DEFINE_string(test_bin_path, "src/calvora/cpu/frontend/testing/bin/",
              "Directory with binary outputs of the test files.");

namespace cvr::cpu::test {

// The program's own name comes first; the optional suite name follows and
// any further arguments are ignored.
int TestEntry(const std::vector<std::wstring>& args) {
  std::wstring suite_name;
  if (args.size() >= 2) suite_name = args[1];
  return RunTestFiles(suite_name) ? 0 : 1;
}

}  // namespace cvr::cpu::test

EntryDescriptor GetEntryDescriptor() {
  EntryDescriptor descriptor;
  descriptor.name = L"calvora-cpu-ppc-test";
  descriptor.usage = L"calvora-cpu-ppc-test [test name]";
  descriptor.entry = &cvr::cpu::test::TestEntry;
  return descriptor;
}
