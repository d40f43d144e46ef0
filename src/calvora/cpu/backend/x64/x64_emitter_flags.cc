/*
 * Defines gflags switches, settable on the command line, for code generation.
 */
#include <gflags/gflags.h>

// Read by the x64 emitter.
DEFINE_bool(enable_debugprint_log, false, "Log debugprint traps to the active debugger");
// By default such a call is logged and the guest goes on.
DEFINE_bool(ignore_undefined_externs, true, "Don't exit when an undefined extern is called.");
DEFINE_bool(emit_source_annotations, false,
            "Add extra movs and nops to make disassembly easier to read.");
