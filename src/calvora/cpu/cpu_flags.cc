/*
 * Defines the command-line settings of the CPU runtime and of translation as gflags variables,
 * which other code reads as FLAGS_ names after including the header.
 */
#include "calvora/cpu/cpu_flags.h"

// CreateDefaultBackend treats both names alike: they give the x64 backend where it is linked in,
// and any other name gives an error and no backend.
DEFINE_string(cpu, "any", "CPU backend [any, x64].");

// Accepted for command-line compatibility; nothing reads it.
DEFINE_string(load_module_map, "",
              "Loads a .map for symbol names and to diff with the generated symbol database.");

DEFINE_bool(disassemble_functions, false, "Disassemble functions during generation.");

DEFINE_bool(trace_functions, false, "Generate tracing for function statistics.");
DEFINE_bool(trace_function_coverage, false,
            "Generate tracing for function instruction coverage statistics.");
DEFINE_bool(trace_function_references, false, "Generate tracing for function address references.");
DEFINE_bool(trace_function_data, false, "Generate tracing for function result data.");

DEFINE_bool(validate_hir, false, "Perform validation checks on the HIR during compilation.");

DEFINE_uint64(break_on_instruction, 0, "int3 before the given guest address is executed.");
// General registers are numbered 0 to 31, so the default of -1 names none of them.
DEFINE_int32(break_condition_gpr, -1, "GPR compared to");
DEFINE_uint64(break_condition_value, 0, "value compared against");
DEFINE_bool(break_condition_truncate, true, "truncate value to 32-bits");

DEFINE_bool(break_on_debugbreak, true, "int3 on JITed __debugbreak requests.");
