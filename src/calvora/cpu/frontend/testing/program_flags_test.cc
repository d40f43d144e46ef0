// Runs the real program to check its command line as a user meets it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "calvora/base/testing/test_files.h"

#ifndef CALVORA_PROGRAM_PATH
#error "CALVORA_PROGRAM_PATH names the program under test"
#endif

namespace {

using cvr::test_files::CommandResult;

// Path and arguments become one command text. The single quotes keep a program path with blanks
// one word; args goes in as it stands, so a caller quotes what needs it.
CommandResult RunProgram(const std::string& args) {
  return cvr::test_files::RunCommand(std::string("'") + CALVORA_PROGRAM_PATH + "' " + args);
}

// The help text wraps long lines; compare with every run of white space as
// one blank.
std::string Squeeze(const std::string& text) {
  // The first character of a run adds the blank and the rest of the run is dropped. Leading white
  // space vanishes and a trailing run leaves one blank: "a\n  b\n" becomes "a b ".
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct FlagRow {
  const char* name;
  const char* type;
  // Compared as text, so a string flag's default carries its own quotes, while numbers and bools
  // have none.
  const char* default_text;
  const char* help;
};

// Both help tests read this table, one for the full text of a row and the other for its name, so a
// flag added, renamed or reworded in the program needs the same change here.
const FlagRow kFlags[] = {
    {"test_path", "string", "\"src/calvora/cpu/frontend/testing/\"", "Directory scanned for test files."},
    {"test_bin_path", "string", "\"src/calvora/cpu/frontend/testing/bin/\"",
     "Directory with binary outputs of the test files."},
    {"protect_zero", "bool", "false", "Protect the zero page from reads and writes."},
    {"scribble_heap", "bool", "false", "Scribble 0xCD into all allocated heap memory."},
    {"cpu", "string", "\"any\"", "CPU backend [any, x64]."},
    {"load_module_map", "string", "\"\"",
     "Loads a .map for symbol names and to diff with the generated symbol database."},
    {"disassemble_functions", "bool", "false", "Disassemble functions during generation."},
    {"trace_functions", "bool", "false", "Generate tracing for function statistics."},
    {"trace_function_coverage", "bool", "false",
     "Generate tracing for function instruction coverage statistics."},
    {"trace_function_references", "bool", "false", "Generate tracing for function address references."},
    {"trace_function_data", "bool", "false", "Generate tracing for function result data."},
    {"validate_hir", "bool", "false", "Perform validation checks on the HIR during compilation."},
    {"break_on_instruction", "uint64", "0", "int3 before the given guest address is executed."},
    {"break_condition_gpr", "int32", "-1", "GPR compared to"},
    {"break_condition_value", "uint64", "0", "value compared against"},
    {"break_condition_truncate", "bool", "true", "truncate value to 32-bits"},
    {"break_on_debugbreak", "bool", "true", "int3 on JITed __debugbreak requests."},
    {"debug_symbol_loader", "bool", "false", "Enable dbghelp debug logging and validation."},
    {"preserve_hir_disasm", "bool", "true",
     "Preserves HIR disassembly for the debugger when it is attached."},
    {"store_all_context_values", "bool", "false",
     "Don't strip dead context stores to aid in debugging."},
    {"inline_mmio_access", "bool", "true", "Inline constant MMIO loads and stores."},
    {"enable_haswell_instructions", "bool", "true",
     "Uses the AVX2/FMA/etc instructions on Haswell processors, if available."},
    {"enable_debugprint_log", "bool", "false", "Log debugprint traps to the active debugger"},
    {"ignore_undefined_externs", "bool", "true", "Don't exit when an undefined extern is called."},
    {"emit_source_annotations", "bool", "false",
     "Add extra movs and nops to make disassembly easier to read."},
    {"debug", "bool", "false", "Allow debugging and retain debug information."},
    {"debug_session_path", "string", "\"\"", "Debug output path."},
    {"break_on_start", "bool", "false", "Break into the debugger on startup."},
    {"ignore_thread_priorities", "bool", "true", "Ignores guest-specified thread priorities."},
    {"ignore_thread_affinities", "bool", "true", "Ignores guest-specified thread affinities."},
    {"headless", "bool", "false", "Don't display any UI, using defaults for prompts as needed."},
    {"content_root", "string", "\"content\"", "Root path for content (save/etc) storage."},
    {"log_file", "string", "\"\"", "Logs are written to the given file"},
    {"flush_log", "bool", "true", "Flush log file after each log line batch."},
    {"show_profiler", "bool", "false", "Show the profiler display at start-up."},
};

TEST(ProgramCommandLine, HelpShowsUsageAndEveryFlagThenFails) {
  CommandResult run = RunProgram("--help");
  // gflags ends the process with 1 after printing help, so this is the normal result and no sign
  // of a crash.
  EXPECT_EQ(run.exit_code, 1);
  const std::string help = Squeeze(run.output);
  EXPECT_NE(help.find("usage: calvora-cpu-ppc-test [test name]"), std::string::npos) << run.output;
  for (const FlagRow& flag : kFlags) {
    // The row is squeezed like the output, so line breaks play no part on either side. The cpu row
    // gives: -cpu (CPU backend [any, x64].) type: string default: "any".
    std::string line = Squeeze(std::string("-") + flag.name + " (" + flag.help + ") type: " + flag.type +
                               " default: " + flag.default_text);
    EXPECT_NE(help.find(line), std::string::npos) << "missing or different: " << line;
  }
}

// The table is the whole list: beside gflags' own flags, --help names no
// flag the table does not have.
TEST(ProgramCommandLine, HelpNamesNoFlagBeyondTheTable) {
  // Left unsqueezed, since line breaks and indentation tell headers, flags and wrapped text apart.
  CommandResult run = RunProgram("--help");
  std::set<std::string> listed;
  // Holds from one "Flags from" header to the next: the flags below a header belong to the source
  // file it names.
  bool gflags_section = false;
  size_t at = 0;
  while (at < run.output.size()) {
    size_t end = run.output.find('\n', at);
    // A last line without a newline ends with the output; at then passes the size and the loop
    // stops.
    if (end == std::string::npos) end = run.output.size();
    std::string line = run.output.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("  Flags from ")) {
      gflags_section = line.find("/gflags") != std::string::npos;
    } else if (!gflags_section && line.starts_with("    -")) {
      // Index 5 is just past the four blanks and the dash. In "    -cpu (CPU backend" the next
      // blank is at 8, so three characters, "cpu", are taken.
      listed.insert(line.substr(5, line.find(' ', 5) - 5));
    }
  }
  std::set<std::string> table;
  for (const FlagRow& flag : kFlags) table.insert(flag.name);
  // Fails in both directions, for a listed flag without a row and for a row that is not listed;
  // order does not matter.
  EXPECT_EQ(listed, table);
}

TEST(ProgramCommandLine, VersionIsOnePointZero) {
  CommandResult run = RunProgram("--version");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("version 1.0"), std::string::npos) << run.output;
}

TEST(ProgramCommandLine, UnknownFlagFails) {
  CommandResult run = RunProgram("--no_such_flag_anywhere");
  EXPECT_EQ(run.exit_code, 1);
  // The exit code alone could come from another failure; the name in the output ties it to this
  // flag.
  EXPECT_NE(run.output.find("no_such_flag_anywhere"), std::string::npos) << run.output;
}

TEST(ProgramCommandLine, BadFlagValueFails) {
  CommandResult run = RunProgram("--break_condition_gpr=not_a_number");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("break_condition_gpr"), std::string::npos) << run.output;
}

// The log's last line is the runner's verdict: it must reach the file before
// the process ends. An argument that is not UTF-8 must not upset the start.
TEST(ProgramCommandLine, LogTailReachesTheFile) {
  cvr::test_files::ScratchDir root("calvora-program");
  // An empty path would turn the log path below into /logs/run/out.log, at the root of the file
  // system.
  ASSERT_FALSE(root.path().empty());
  const std::string log = root.path() + "/logs/run/out.log";
  // The test puts no test files into the scratch directory, which leads to the verdict below and
  // exit code 1. Byte E9 would open a three-byte UTF-8 sequence, but the s after it is no
  // continuation byte.
  CommandResult run = RunProgram("--test_path=" + root.path() + "/ --log_file=" + log + " 'r\xE9sum'");
  EXPECT_EQ(run.exit_code, 1) << run.output;
  const std::string content = cvr::test_files::ReadFile(log);
  const std::string expected_tail = "No tests discovered - invalid path?\n";
  // With a shorter log the unsigned subtraction below would wrap and substr would throw; stop here
  // and show the log instead.
  ASSERT_GE(content.size(), expected_tail.size()) << "log: " << content;
  EXPECT_EQ(content.substr(content.size() - expected_tail.size()), expected_tail) << content;
}

}  // namespace
