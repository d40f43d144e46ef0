#pragma once

#include <gflags/gflags.h>

// Flags of the CPU runtime and of translation (defined in cpu_flags.cc).
DECLARE_string(cpu);
DECLARE_string(load_module_map);
DECLARE_bool(disassemble_functions);
DECLARE_bool(trace_functions);
DECLARE_bool(trace_function_coverage);
DECLARE_bool(trace_function_references);
DECLARE_bool(trace_function_data);
DECLARE_bool(validate_hir);
DECLARE_uint64(break_on_instruction);
DECLARE_int32(break_condition_gpr);
DECLARE_uint64(break_condition_value);
DECLARE_bool(break_condition_truncate);
DECLARE_bool(break_on_debugbreak);
