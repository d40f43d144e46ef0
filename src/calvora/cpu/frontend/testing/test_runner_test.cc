#include "calvora/cpu/frontend/testing/test_runner.h"

#include <gflags/gflags.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "calvora/base/string_util.h"
#include "calvora/cpu/backend/assembler.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/frontend/testing/host_faults_for_tests.h"
#include "calvora/cpu/frontend/testing/suite_folders_for_tests.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/guest_thread.h"
#include "calvora/cpu/module.h"
#include "calvora/cpu/stack_walker.h"
#include "calvora/cpu/translation_service.h"
#include "calvora/memory/fault_dispatcher.h"
#include "calvora/memory/memory.h"

DECLARE_string(test_path);
DECLARE_string(test_bin_path);

namespace cvr::cpu::test {
namespace {

// The fake machine below "translates" a function by reading the first word
// of its guest code and running the host behaviour that word names.
enum FakeOp : uint32_t {
  kAddOneToR3 = 1,
  kStoreR3Word = 2,  // r3's low word, big-endian, at 0x10001000
  kNullStore = 3,
  kIllegal = 4,
  kDivideByZero = 5,
  kBreakpoint = 6,
  kRaiseInterrupt = 7,  // SIGINT, as a user's Ctrl-C sends it
  kHoldGlobalLock = 8,  // ends holding the global lock two deep
  kUntranslatable = 0xFFFFFFFF,
};

class FakeFunction : public GuestFunction {
 public:
  using GuestFunction::GuestFunction;
  uint8_t* CodeStart() const override { return nullptr; }
  size_t CodeLength() const override { return 0; }
  bool InvokeTranslated(GuestThread* thread, uint32_t) override {
    // Faults below must pass through the fixture's fault dispatcher before
    // they reach the runner's guard.
    dispatcher_seen_ = dispatcher_seen_ || FaultDispatcher::callback_count() > 0;
    GuestContext* context = thread->context();
    switch (op) {
      case kAddOneToR3:
        context->r[3] += 1;
        break;
      case kStoreR3Word: {
        uint32_t value = __builtin_bswap32(static_cast<uint32_t>(context->r[3]));
        std::memcpy(thread->memory()->TranslateVirtual(0x10001000), &value, 4);
        break;
      }
      case kNullStore:
        StoreWordTo(0);
        break;
      case kIllegal:
        ExecuteIllegalInstruction();
        break;
      case kDivideByZero:
        DivideByZero();
        break;
      case kBreakpoint:
        Breakpoint();
        break;
      case kRaiseInterrupt:
        raise(SIGINT);
        break;
      case kHoldGlobalLock:
        held_global_lock_ = 2;
        break;
    }
    return true;
  }
  uint32_t op = 0;
  static inline bool dispatcher_seen_ = false;
  static inline int held_global_lock_ = 0;
};

class FakeFrontend : public TranslationService {
 public:
  using TranslationService::TranslationService;
  bool DefineGlobalLockBuiltins() override { return true; }
  int ReleaseHeldGlobalLock() override { return std::exchange(FakeFunction::held_global_lock_, 0); }
  bool TranslateFunction(GuestFunction* function, TranslationFlags) override {
    uint32_t word;
    std::memcpy(&word, cpu()->memory()->TranslateVirtual(function->address()), 4);
    word = __builtin_bswap32(word);
    if (word == kUntranslatable) return false;
    static_cast<FakeFunction*>(function)->op = word;
    FunctionListings* listings = NewFunctionListings();
    char text[32];
    int n = std::snprintf(text, sizeof(text), "fake op %u", word);
    listings->source = DuplicateListingText(text, n);
    function->SetListings(listings);
    return true;
  }
};

class FakeBackend : public backend::Backend {
 public:
  using Backend::Backend;
  void DeclareCodeRange(uint32_t, uint32_t) override {}
  std::unique_ptr<backend::Assembler> MakeAssembler() override { return nullptr; }
  std::unique_ptr<GuestFunction> MakeGuestFunction(Module* module, uint32_t address) override {
    return std::make_unique<FakeFunction>(module, address);
  }
};

StackWalkerPtr MakeWalker(backend::CodeCache* cache) { return StackWalker::Create(cache); }

GuestCpuFactories FakeFactories() {
  GuestCpuFactories factories;
  factories.make_frontend = [](GuestCpu* cpu) { return std::make_unique<FakeFrontend>(cpu); };
  factories.make_backend = [](GuestCpu* cpu, const std::string&) {
    return std::make_unique<FakeBackend>(cpu);
  };
  factories.make_stack_walker = &MakeWalker;
  return factories;
}

// The suite folders of SuiteFoldersTest, the fake machine's factories reset
// afterwards, and the log captured.
class RunTestFilesTest : public SuiteFoldersTest {
 protected:
  void TearDown() override {
    GuestCpu::ResetFactories();
    SuiteFoldersTest::TearDown();
  }

  // The image: one big-endian word per case, and the map that places them.
  void WriteSuite(const std::string& name, const std::vector<std::pair<std::string, uint32_t>>& cases,
                  const std::string& annotations_source) {
    std::ofstream bin(root_ / "bin" / (name + ".bin"), std::ios::binary);
    std::string map;
    char line[64];
    for (size_t i = 0; i < cases.size(); ++i) {
      uint32_t word = __builtin_bswap32(cases[i].second);
      bin.write(reinterpret_cast<const char*>(&word), 4);
      std::snprintf(line, sizeof(line), "%016zx t test_%s\n", i * 4, cases[i].first.c_str());
      map += line;
    }
    WriteText("bin/" + name + ".map", map);
    WriteText("src/" + name + ".s", annotations_source);
  }

  bool Run(const std::wstring& suite = L"") {
    ::testing::internal::CaptureStderr();
    bool result = RunTestFiles(suite);
    log_ = ::testing::internal::GetCapturedStderr();
    return result;
  }
  bool Logged(const std::string& text) const { return log_.find(text) != std::string::npos; }
  size_t Count(const std::string& text) const {
    size_t n = 0;
    for (size_t at = log_.find(text); at != std::string::npos; at = log_.find(text, at + 1)) ++n;
    return n;
  }

  std::string log_;
};

TEST_F(RunTestFilesTest, NoSourcesIsAFailure) {
  WriteText("src/readme.txt", "not a suite");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(Logged("No tests discovered - invalid path?"));
}

TEST_F(RunTestFilesTest, MissingFolderIsAFailure) {
  FLAGS_test_path = (root_ / "nowhere").string();
  EXPECT_FALSE(Run());
  EXPECT_TRUE(Logged("No tests discovered - invalid path?"));
}

TEST_F(RunTestFilesTest, SuiteWithoutMapFailsTheRunBeforeAnyCase) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("good", {{"one", kAddOneToR3}}, "test_one:\n");
  WriteText("src/nomap.s", "test_x:\n  blr\n");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(Logged("2 tests discovered."));
  EXPECT_TRUE(Logged("Unable to read map for test "));
  EXPECT_TRUE(Logged("TEST SUITE " + FLAGS_test_path + "nomap.s FAILED TO LOAD"));
  EXPECT_FALSE(Logged("good.s:"));
  EXPECT_FALSE(Logged("Total tests"));
}

TEST_F(RunTestFilesTest, UnknownSuiteNameIsAFailure) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("good", {{"one", kAddOneToR3}}, "test_one:\n");
  EXPECT_FALSE(Run(L"nosuch"));
  EXPECT_TRUE(Logged("No test suite named nosuch"));
  EXPECT_FALSE(Logged("good.s:"));
}

TEST_F(RunTestFilesTest, NamedSuiteRunsAloneAndOthersAreNotLoaded) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("alpha", {{"one", kAddOneToR3}}, "test_one:\n");
  WriteText("src/broken.s", "test_x:\n");  // no map: would fail if loaded
  EXPECT_TRUE(Run(L"alpha"));
  EXPECT_TRUE(Logged("alpha.s:"));
  EXPECT_TRUE(Logged("Total tests: 1"));
}

TEST_F(RunTestFilesTest, CpuThatCannotBePreparedFailsEachCaseAtSetUp) {
  GuestCpuFactories factories = FakeFactories();
  factories.make_backend = [](GuestCpu*, const std::string&) {
    return std::unique_ptr<backend::Backend>();
  };
  GuestCpu::SetFactoriesForTesting(factories);
  WriteSuite("nobackend", {{"one", kAddOneToR3}, {"two", kAddOneToR3}},
             "test_one:\ntest_two:\n");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Count("    TEST FAILED SETUP"), 2u);
  EXPECT_TRUE(Logged("Total tests: 2"));
  EXPECT_TRUE(Logged("Failed: 2"));
}

// Caps the address space just above what the process uses, runs every
// suite and says what the run answered.
[[noreturn]] void RunWithAddressSpaceCapped() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlim_t cap = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256ull << 20);
  rlimit limit = {cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  bool passed = RunTestFiles(L"");
  std::fprintf(stderr, "run answered %s\n", passed ? "true" : "false");
  std::fflush(nullptr);
  std::_Exit(0);
}

// Any normal exit; a crash is a signal. (Under valgrind the exit code is
// its own.)
bool ExitedNormally(int status) { return WIFEXITED(status); }

// Run in a child process whose address space is capped just above what it
// uses, so the 4 GiB guest address space cannot be mapped: each case fails
// at set-up and the run reports it instead of crashing.
TEST_F(RunTestFilesTest, GuestMemoryThatCannotBeMappedFailsEachCaseAtSetUp) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("nomemory", {{"one", kAddOneToR3}, {"two", kAddOneToR3}},
             "test_one:\ntest_two:\n");
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(RunWithAddressSpaceCapped(), ExitedNormally,
              "unable to map the guest address space(.|\n)*TEST FAILED SETUP(.|\n)*"
              "TEST FAILED SETUP(.|\n)*Failed: 2(.|\n)*run answered false");
}

TEST_F(RunTestFilesTest, MissingImageFailsAtSetUp) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("noimage", {{"one", kAddOneToR3}}, "test_one:\n");
  std::filesystem::remove(root_ / "bin" / "noimage.bin");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(Logged("Unable to load test binary "));
  EXPECT_TRUE(Logged("    TEST FAILED SETUP"));
}

TEST_F(RunTestFilesTest, EveryCaseRunsAndTheReportCountsThem) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("mixed",
             {{"pass", kAddOneToR3},
              {"reg_mismatch", kAddOneToR3},
              {"mem", kStoreR3Word},
              {"mem_mismatch", kStoreR3Word},
              {"null_store", kNullStore},
              {"illegal", kIllegal},
              {"divide", kDivideByZero},
              {"breakpoint", kBreakpoint},
              {"untranslatable", kUntranslatable},
              {"bad_memory_in", kAddOneToR3},
              {"pass_after_faults", kAddOneToR3}},
             "test_pass:\n"
             "  #_ REGISTER_IN r3 41\n"
             "  #_ REGISTER_OUT r3 42\n"
             "test_reg_mismatch:\n"
             "  #_ REGISTER_IN r3 1\n"
             "  #_ REGISTER_OUT r3 0x10\n"
             "test_mem:\n"
             "  #_ REGISTER_IN r3 0x11223344\n"
             "  #_ MEMORY_OUT 10001000 11 22 33 44\n"
             "test_mem_mismatch:\n"
             "  #_ REGISTER_IN r3 0x11223344\n"
             "  #_ MEMORY_OUT 10001000 11 AA 33 BB\n"
             "test_null_store:\n"
             "test_illegal:\n"
             "test_divide:\n"
             "test_breakpoint:\n"
             "test_untranslatable:\n"
             "test_bad_memory_in:\n"
             "  #_ MEMORY_IN 10001000 1\n"
             "test_pass_after_faults:\n"
             "  #_ MEMORY_IN 10001000 0102\n"
             "  #_ REGISTER_OUT r3 1\n");
  FakeFunction::dispatcher_seen_ = false;
  EXPECT_FALSE(Run());
  SCOPED_TRACE(log_);
  EXPECT_TRUE(FakeFunction::dispatcher_seen_);

  EXPECT_TRUE(Logged("Register r3 assert failed:"));
  EXPECT_TRUE(Logged("  Expected: r3 == 0x10"));
  EXPECT_TRUE(Logged("    Actual: r3 == 0000000000000002"));
  // Two differing bytes: two groups, each with its own address.
  EXPECT_EQ(Count("Memory 10001000 assert failed:"), 2u);
  EXPECT_TRUE(Logged("  Expected: 10001001 AA"));
  EXPECT_TRUE(Logged("    Actual: 10001001 22"));
  EXPECT_TRUE(Logged("  Expected: 10001003 BB"));
  EXPECT_TRUE(Logged("    Actual: 10001003 44"));
  EXPECT_TRUE(Logged("    TEST FAILED (ACCESS VIOLATION, address 0000000000000000, instruction "));
  EXPECT_TRUE(Logged("    TEST FAILED (UNSUPPORTED INSTRUCTION)"));
  EXPECT_TRUE(Logged("    TEST FAILED (ARITHMETIC FAULT, instruction "));
  EXPECT_TRUE(Logged("    TEST FAILED (BREAKPOINT, instruction "));
  EXPECT_TRUE(Logged("Entry function not found"));
  // Listings are dumped for the cases whose checks failed, and only those.
  EXPECT_EQ(Count("PPC:\nfake op "), 2u);
  EXPECT_TRUE(Logged("PPC:\nfake op 1\n"));
  EXPECT_TRUE(Logged("PPC:\nfake op 2\n"));
  EXPECT_TRUE(Logged("Test setup failed"));
  // The last case ran after all the faults and passed.
  EXPECT_TRUE(Logged("  - pass_after_faults"));
  EXPECT_TRUE(Logged("Total tests: 11"));
  EXPECT_TRUE(Logged("Passed: 3"));
  EXPECT_TRUE(Logged("Failed: 8"));
}

// A case that ends holding the global lock passes on nothing: the lock is
// given back with a warning, and the case's verdict stands.
TEST_F(RunTestFilesTest, GlobalLockLeftHeldIsReleasedWithAWarning) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("lock", {{"holds", kHoldGlobalLock}, {"after", kAddOneToR3}},
             "test_holds:\ntest_after:\n  #_ REGISTER_OUT r3 1\n");
  EXPECT_TRUE(Run());
  EXPECT_EQ(Count("w> "), 1u) << log_;
  EXPECT_TRUE(Logged("The case ended holding the global lock (2 deep); released")) << log_;
  EXPECT_LT(log_.find("released"), log_.find("  - after"));
  EXPECT_TRUE(Logged("Passed: 2"));
}

// SIGINT ends the run after the case it came in, with the summary of what
// ran; the run fails. In a child process, as the guard leaves SIGINT to its
// earlier action after the first.
TEST_F(RunTestFilesTest, InterruptEndsTheRunWithTheSummaryOfWhatRan) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("first", {{"one", kAddOneToR3}, {"interrupted", kRaiseInterrupt},
                       {"never", kAddOneToR3}},
             "test_one:\ntest_interrupted:\ntest_never:\n");
  WriteSuite("second", {{"never_either", kAddOneToR3}}, "test_never_either:\n");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::testing::internal::CaptureStderr();
        bool passed = RunTestFiles(L"");
        log_ = ::testing::internal::GetCapturedStderr();
        bool sound = !passed && Logged("  - interrupted") && !Logged("  - never") &&
                     !Logged("second.s:") &&
                     Logged("Interrupted: the cases after the last one named did not run") &&
                     Logged("Total tests: 2") && Logged("Passed: 2") && Logged("Failed: 0");
        if (!sound) std::fprintf(stderr, "%s", log_.c_str());
        std::fflush(nullptr);
        std::_Exit(sound ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RunTestFilesTest, AllPassingIsSuccess) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("b_suite", {{"one", kAddOneToR3}}, "test_one:\n  #_ REGISTER_OUT r3 1\n");
  WriteSuite("a_suite", {{"second", kAddOneToR3}, {"first", kAddOneToR3}},
             "test_first:\ntest_second:\n");
  EXPECT_TRUE(Run());
  EXPECT_TRUE(Logged("Total tests: 3"));
  EXPECT_TRUE(Logged("Passed: 3"));
  EXPECT_TRUE(Logged("Failed: 0"));
  // Suites by name, cases in map order.
  size_t a = log_.find("a_suite.s:"), b = log_.find("b_suite.s:");
  size_t second = log_.find("  - second"), first = log_.find("  - first");
  EXPECT_LT(a, b);
  EXPECT_LT(second, first);
  EXPECT_LT(first, b);
}

TEST_F(RunTestFilesTest, EntryTakesTheFirstArgumentAsSuiteAndAnswersTheExitCode) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("good", {{"one", kAddOneToR3}}, "test_one:\n  #_ REGISTER_OUT r3 1\n");
  WriteSuite("bad", {{"one", kAddOneToR3}}, "test_one:\n  #_ REGISTER_OUT r3 7\n");
  const struct {
    std::vector<std::wstring> args;
    int exit_code;
  } cases[] = {
      {{L"prog"}, 1},                       // every suite: bad fails
      {{L"prog", L"good"}, 0},
      {{L"prog", L"good", L"bad"}, 0},      // further arguments are ignored
      {{L"prog", L"bad"}, 1},
      {{L"prog", L"nosuch"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? WideToUtf8(c.args[1]) : "(all)");
    ::testing::internal::CaptureStderr();
    int exit_code = TestEntry(c.args);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit_code, c.exit_code);
  }
}

// Memory annotations at guest addresses nothing has committed: an input is
// a set-up failure, an expected value a failed memory assert, and neither
// faults the host.
TEST_F(RunTestFilesTest, MemoryAnnotationsOutsideCommittedMemoryFailTheirCase) {
  GuestCpu::SetFactoriesForTesting(FakeFactories());
  WriteSuite("uncommitted",
             {{"input", kAddOneToR3}, {"output", kAddOneToR3}, {"after", kAddOneToR3}},
             "test_input:\n"
             "  #_ MEMORY_IN 50000000 01\n"
             "test_output:\n"
             "  #_ MEMORY_OUT 7EFFFFFF 00 00\n"
             "test_after:\n"
             "  #_ MEMORY_IN 7FFFFFFF 01\n"
             "  #_ REGISTER_OUT r3 1\n");
  EXPECT_FALSE(Run());
  SCOPED_TRACE(log_);
  EXPECT_TRUE(Logged("MEMORY_IN 50000000 01: guest memory there is not writable"));
  EXPECT_TRUE(Logged("Test setup failed"));
  // Heap 40's last byte is not committed; the stack alias after it is.
  EXPECT_EQ(Count("Memory 7EFFFFFF assert failed:"), 1u);
  EXPECT_TRUE(Logged("    Actual: 7EFFFFFF not readable"));
  EXPECT_TRUE(Logged("Passed: 1"));
  EXPECT_TRUE(Logged("Failed: 2"));
}

}  // namespace
}  // namespace cvr::cpu::test
