/*
 * Checks how modules register symbols and load images, and how a function maps host code back to
 * guest addresses and holds its listings. Tables of cases drive the parameterised tests, and a
 * row's name becomes the test's suffix. Tests that need a module share a fixture that maps guest
 * memory and prepares a CPU built on fake parts; the others make a fake function directly.
 */
#include "calvora/cpu/module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "calvora/cpu/fake_cpu_parts.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu {
namespace {

using testing::FakeGuestFunction;
using testing::FakeParts;
using testing::ScopedFakeFactories;

class ModuleTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test meets unmapped memory or an
  // unprepared CPU.
  void SetUp() override {
    ASSERT_EQ(memory_.MapAddressSpace(), 0);
    ASSERT_TRUE(cpu_.Prepare());
  }
  std::string TempPath(const char* name) {
    return ::testing::TempDir() + "module_test_" + std::to_string(getpid()) + "_" + name;
  }

  // The order matters: fakes_ is given the address of parts_ and cpu_ that of memory_. Members are
  // destroyed in reverse, so what is pointed to outlives its user.
  FakeParts parts_;
  ScopedFakeFactories fakes_{&parts_};
  GuestMemory memory_;
  GuestCpu cpu_{&memory_};
};

enum class Kind { kFunction, kVariable };

struct RegistrationStep {
  Kind kind;
  uint32_t address;
  uint32_t expected_code;
  bool expect_symbol;
  int same_as_step;  // index of the step whose symbol must come back, or -1
};

// The steps run in order against one fresh module, so a later step meets the symbols that earlier
// ones left.
struct RegistrationCase {
  const char* name;
  std::vector<RegistrationStep> steps;
};

// Registering an address again as the same kind gives back the first symbol with its state as the
// code, still kBuilding since nothing has moved it on. Asking for the other kind gives code 5 and
// no symbol. Addresses four bytes apart do not affect each other.
const RegistrationCase kRegistrationCases[] = {
    {"function_twice",
     {{Kind::kFunction, 0x80000000, 0, true, -1},
      {Kind::kFunction, 0x80000000, uint32_t(SymbolState::kBuilding), true, 0}}},
    {"variable_twice",
     {{Kind::kVariable, 0x80000010, 0, true, -1},
      {Kind::kVariable, 0x80000010, uint32_t(SymbolState::kBuilding), true, 0}}},
    {"variable_over_function",
     {{Kind::kFunction, 0x80000000, 0, true, -1},
      {Kind::kVariable, 0x80000000, kRegistrationKindMismatch, false, -1}}},
    {"function_over_variable",
     {{Kind::kVariable, 0x80000004, 0, true, -1},
      {Kind::kFunction, 0x80000004, kRegistrationKindMismatch, false, -1}}},
    {"neighbours_are_separate",
     {{Kind::kFunction, 0x80000000, 0, true, -1}, {Kind::kFunction, 0x80000004, 0, true, -1}}},
};

class RegistrationTest : public ModuleTest,
                         public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(RegistrationTest, AnswersCodesAndSymbols) {
  RawModule module(&cpu_);
  std::vector<Symbol*> seen;
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const RegistrationStep& step = GetParam().steps[i];
    SCOPED_TRACE(i);
    Symbol* symbol = nullptr;
    uint32_t code;
    if (step.kind == Kind::kFunction) {
      // RegisterFunctionAt fills a Function pointer, so a local of that type takes it before the
      // conversion to the Symbol base; null stays null.
      Function* function = nullptr;
      code = module.RegisterFunctionAt(step.address, &function);
      symbol = function;
    } else {
      code = module.RegisterVariableAt(step.address, &symbol);
    }
    EXPECT_EQ(code, step.expected_code);
    EXPECT_EQ(symbol != nullptr, step.expect_symbol);
    if (symbol) {
      EXPECT_EQ(symbol->address(), step.address);
      EXPECT_EQ(symbol->module(), &module);
      EXPECT_EQ(symbol->kind(),
                step.kind == Kind::kFunction ? SymbolKind::kFunction : SymbolKind::kVariable);
    }
    if (step.same_as_step >= 0) {
      EXPECT_EQ(symbol, seen[size_t(step.same_as_step)]);
    }
    // Null results are stored too, so that an index in seen equals the step number that
    // same_as_step refers to.
    seen.push_back(symbol);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, RegistrationTest, ::testing::ValuesIn(kRegistrationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleTest, BuiltinModuleOwnsOnlyTheTopSixteenBytes) {
  BuiltinModule module(&cpu_);
  // Probes both sides of the lower bound: 0xFFFFFFEF is the last address outside, and 0xFFFFFFF0
  // to 0xFFFFFFFF are the sixteen inside.
  EXPECT_FALSE(module.OwnsAddress(0xFFFF0000));
  EXPECT_FALSE(module.OwnsAddress(0xFFFFFFEF));
  EXPECT_TRUE(module.OwnsAddress(0xFFFFFFF0));
  EXPECT_TRUE(module.OwnsAddress(0xFFFFFFFF));
  Function* function = nullptr;
  // The module has just denied owning this address, yet registration succeeds: it does not depend
  // on OwnsAddress.
  EXPECT_EQ(module.RegisterFunctionAt(0xFFFF0000, &function), kRegistrationNew);
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->role(), FunctionRole::kHostBuiltin);
  EXPECT_EQ(function->state(), SymbolState::kBuilding);
}

struct LoadFailureCase {
  const char* name;
  // Makes the file to load (or nothing) and answers its path.
  std::string (*make)(const std::string& path);
  const char* message;
};

const LoadFailureCase kLoadFailureCases[] = {
    {"missing", [](const std::string& path) { return path; }, "unable to open"},
    {"directory",
     [](const std::string& path) {
       // A directory can be opened for reading but not read like a file, so this case gets past
       // the open and fails at the read.
       mkdir(path.c_str(), 0700);
       return path;
     },
     "unable to read"},
    {"larger_than_its_heap",
     [](const std::string& path) {
       // One byte more than heap 80 holds; sparse, so it costs nothing.
       FILE* file = std::fopen(path.c_str(), "wb");
       if (file) {
         if (ftruncate(fileno(file), 0x10000001) != 0) std::perror("ftruncate");
         std::fclose(file);
       }
       return path;
     },
     "does not fit"},
};

class LoadFailureTest : public ModuleTest, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(LoadFailureTest, AnswersFalseAndWritesNothing) {
  const LoadFailureCase& c = GetParam();
  // The file is made before the capture starts, so an ftruncate error printed by make stays out of
  // the checked log.
  const std::string path = c.make(TempPath(c.name));
  RawModule module(&cpu_);
  ::testing::internal::CaptureStderr();
  bool loaded = module.LoadFile(std::wstring(path.begin(), path.end()));
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(loaded);
  EXPECT_NE(log.find(c.message), std::string::npos) << log;
  // A failed load must leave no trace: nothing declared to the backend, no address owned and the
  // heap's first page still free.
  EXPECT_TRUE(parts_.backend->declared.empty());
  EXPECT_FALSE(module.OwnsAddress(0x80000000));
  EXPECT_TRUE(memory_.heap_80().page_table()[0].is_free());
  // The path may hold a file, a directory or nothing, so both calls are made and their results
  // ignored.
  std::remove(path.c_str());
  rmdir(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailureTest, ::testing::ValuesIn(kLoadFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The upper limit from the passing side: 0x10000000 bytes from 0x80000000 end at 0x8FFFFFFF.
// Together with the failing case of 0x10000001 bytes this pins the limit to the byte.
TEST_F(ModuleTest, ImageFillingItsHeapLoads) {
  const std::string path = TempPath("full");
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ftruncate(fileno(file), 0x10000000), 0);
  std::fclose(file);
  RawModule module(&cpu_);
  EXPECT_TRUE(module.LoadFile(std::wstring(path.begin(), path.end())));
  EXPECT_TRUE(module.OwnsAddress(0x8FFFFFFF));
  std::remove(path.c_str());
}

TEST_F(ModuleTest, LoadWithoutBackendFails) {
  GuestCpu unprepared(&memory_);
  RawModule module(&unprepared);
  ::testing::internal::CaptureStderr();
  // The path does not exist either, but the log must name the backend: its absence is reported
  // even when the file could not be opened.
  EXPECT_FALSE(module.LoadFile(L"/nonexistent"));
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no backend"), std::string::npos) << log;
}

struct CodeAddressCase {
  const char* name;
  std::vector<SourceOffsetEntry> map;
  int64_t host_offset;  // from the code start
  uint32_t expected;
};

// Cases print by name (a byte dump would read the struct's padding).
void PrintTo(const CodeAddressCase& c, std::ostream* out) { *out << c.name; }

// The last number of a map entry is its offset in the host code, and the last entry at or below
// the wanted offset wins. With entries at 0x00 and 0x10, offset 0x0F gives the first and 0x80 the
// second. An offset before the first entry takes that entry, and an empty map gives the function's
// own address.
const CodeAddressCase kCodeAddressCases[] = {
    {"empty_map_answers_function", {}, 0x10, 0x80000100},
    {"exact_entry", {{0x80000100, 0, 0x00}, {0x80000104, 1, 0x10}}, 0x10, 0x80000104},
    {"between_entries", {{0x80000100, 0, 0x00}, {0x80000104, 1, 0x10}}, 0x0F, 0x80000100},
    {"past_last_entry", {{0x80000100, 0, 0x00}, {0x80000104, 1, 0x10}}, 0x80, 0x80000104},
    {"before_first_entry", {{0x80000108, 0, 0x08}, {0x8000010C, 1, 0x10}}, 0x04, 0x80000108},
    {"shared_offset_takes_later", {{0x80000100, 0, 0x00}, {0x80000104, 1, 0x00}}, 0x00,
     0x80000104},
};

class CodeAddressTest : public ::testing::TestWithParam<CodeAddressCase> {};

TEST_P(CodeAddressTest, MapsHostCodeToGuestAddress) {
  const CodeAddressCase& c = GetParam();
  // Larger than the greatest offset in the cases, 0x80, so code + host_offset stays inside the
  // array.
  static uint8_t code[0x100];
  FakeGuestFunction function(nullptr, 0x80000100);
  function.code_start = code;
  function.source_map() = c.map;
  EXPECT_EQ(function.GuestAddressForCode(code + c.host_offset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Maps, CodeAddressTest, ::testing::ValuesIn(kCodeAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FunctionListingsTest, FunctionOwnsAndReplacesItsListings) {
  FakeGuestFunction function(nullptr, 0x80000000);
  FunctionListings* first = NewFunctionListings();
  first->source = DuplicateListingText("abc", 3);
  function.SetListings(first);
  EXPECT_STREQ(function.listings()->source, "abc");
  FunctionListings* second = NewFunctionListings();
  // The text has a zero byte in the middle, so the length must come from the argument and not from
  // a search for the terminator.
  second->machine_code = DuplicateListingText("x\0y", 3);
  function.SetListings(second);  // frees the first record (checked by sanitizers)
  EXPECT_EQ(function.listings(), second);
  // Index 3 is one past the three given bytes: the copy adds its own terminator.
  EXPECT_EQ(second->machine_code[3], '\0');
  EXPECT_EQ(second->source, nullptr);
  // Freeing null must be accepted.
  FreeFunctionListings(nullptr);
}

}  // namespace
}  // namespace cvr::cpu
