#include <gflags/gflags.h>

// Settings of an attached debugger. None attaches in this system; `debug` is
// still read by the translator (dead context stores are kept with it).
DEFINE_bool(debug, false, "Allow debugging and retain debug information.");
DEFINE_string(debug_session_path, "", "Debug output path.");
DEFINE_bool(break_on_start, false, "Break into the debugger on startup.");
