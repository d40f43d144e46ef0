#include "calvora/base/main.h"

// The base library's shared main is linked in with its logging and asks for
// the program's entry descriptor; this test program has none to run.
EntryDescriptor GetEntryDescriptor() { return {L"calvora_cpu_tests", L"", nullptr}; }
