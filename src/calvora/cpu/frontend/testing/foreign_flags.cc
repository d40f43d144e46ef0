#include <gflags/gflags.h>

// Flags of the debugger, the kernel's thread unit and the kernel state. Those
// units are not part of this program; the flags are accepted so that command
// lines written for the whole system work here too. Only `debug` is read
// (dead context stores are kept with it).

DEFINE_bool(debug, false, "Allow debugging and retain debug information.");
DEFINE_string(debug_session_path, "", "Debug output path.");
DEFINE_bool(break_on_start, false, "Break into the debugger on startup.");

DEFINE_bool(ignore_thread_priorities, true, "Ignores guest-specified thread priorities.");
DEFINE_bool(ignore_thread_affinities, true, "Ignores guest-specified thread affinities.");

DEFINE_bool(headless, false, "Don't display any UI, using defaults for prompts as needed.");
DEFINE_string(content_root, "content", "Root path for content (save/etc) storage.");
