#pragma once

#include <string>
#include <vector>

// What a program hands the shared main: its name (also the stem of the default
// log file name), its usage text and its entry function.
struct EntryDescriptor {
  // Takes the arguments that are not flags, the program's own name first;
  // answers the process exit code.
  using EntryFunction = int (*)(const std::vector<std::wstring>& args);

  std::wstring name;
  std::wstring usage;
  EntryFunction entry = nullptr;
};

// Supplied by each program (one definition per program).
EntryDescriptor GetEntryDescriptor();

// The shared main: reads the process command line itself, parses the flags,
// creates the log sink, runs the entry function and answers its exit code.
// The log is drained to its file before it returns.
int ProgramMain();

// Windowed program only, before ProgramMain. Standard output and error are
// the parent's already; this records whether a console (a terminal on
// standard error) is there to show fatal messages.
void AttachParentConsole();

namespace cvr {

using ::EntryDescriptor;

// Whether AttachParentConsole found a console; false in console programs.
bool IsConsoleAttached();

}  // namespace cvr
