#pragma once

// Helpers for the pass tests: build a function, run passes, compare dumps.

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <string>

#include "calvora/cpu/backend/target_description.h"
#include "calvora/cpu/compiler/passes/compiler_pass.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu::compiler::passes::testing {

using BuildFn = std::function<void(hir::HIRBuilder& b)>;

// One row of a before/after table.
struct PassCase {
  const char* name;
  BuildFn build;
  const char* expected;
};

// Test names instead of byte dumps in failure messages.
inline void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

inline std::string DumpText(const hir::HIRBuilder& builder) {
  TextBuffer text;
  builder.Dump(&text);
  // The MMIO mapping operand is a host pointer, different in every run.
  return std::regex_replace(std::string(text.text()), std::regex("(_mmio) \\+-?[0-9]+"),
                            "$1 +<ptr>");
}

// The x64 backend's banks, by default: 5 integer registers, 10 shared by
// floats and vectors.
inline backend::TargetDescription MakeTarget(bool extended_load_store = false,
                                             uint32_t gpr_count = 5, uint32_t xmm_count = 10) {
  backend::TargetDescription target;
  std::memset(&target, 0, sizeof(target));
  target.has_extended_load_store = extended_load_store;
  target.register_banks[0] = {0, "gpr", backend::kRegisterBankInteger, gpr_count};
  target.register_banks[1] = {1, "xmm",
                              backend::kRegisterBankFloat | backend::kRegisterBankVector,
                              xmm_count};
  return target;
}

// Runs the given passes, in order, over a fresh function built by `build`.
template <typename... Passes>
std::string RunPasses(const BuildFn& build, std::unique_ptr<Passes>... passes) {
  hir::HIRBuilder builder;
  build(builder);
  PassRunner runner(nullptr);
  (runner.AddPass(std::move(passes)), ...);
  runner.Compile(&builder);
  return DumpText(builder);
}

}  // namespace cvr::cpu::compiler::passes::testing
