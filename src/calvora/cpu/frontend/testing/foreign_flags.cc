#include <gflags/gflags.h>

// Flags of the kernel's thread unit and the kernel state. Those units are not
// part of this program; the flags are accepted so that command lines written
// for the whole system work here too. Nothing reads them.

DEFINE_bool(ignore_thread_priorities, true, "Ignores guest-specified thread priorities.");
DEFINE_bool(ignore_thread_affinities, true, "Ignores guest-specified thread affinities.");

DEFINE_bool(headless, false, "Don't display any UI, using defaults for prompts as needed.");
DEFINE_string(content_root, "content", "Root path for content (save/etc) storage.");
