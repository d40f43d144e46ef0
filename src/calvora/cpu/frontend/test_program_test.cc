// What the test-runner program supplies and this test binary, which links
// only the libraries below the test runner, does not.
#include <gflags/gflags.h>

#include "calvora/base/main.h"

// Defined with the debugger settings of the test-runner program.
DEFINE_bool(debug, false, "Allow debugging and retain debug information.");

EntryDescriptor GetEntryDescriptor() { return {L"calvora_frontend_tests", L"", nullptr}; }
