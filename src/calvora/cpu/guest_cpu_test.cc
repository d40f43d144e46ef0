/*
 * Tests GuestCpu together with its slot table, builtins, guest threads and a raw module, using
 * fake parts in place of a real frontend, backend and stack walker. The Prepare tests run a table
 * of failing and working parts and check what is left behind. The remaining tests share a fixture
 * that prepares a CPU and loads a small image at 0x80000000, then request functions at addresses
 * in or near it. Counters and switches in FakeParts show how often the frontend was called and let
 * a test make it fail or pause.
 */
#include "calvora/cpu/guest_cpu.h"

#include <gflags/gflags.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "calvora/cpu/fake_cpu_parts.h"
#include "calvora/memory/memory.h"

DECLARE_string(cpu);

namespace cvr::cpu {
namespace {

using testing::FakeGuestFunction;
using testing::FakeParts;
using testing::ScopedFakeFactories;

// Runs the body with standard error captured and returns what was written there, which is where
// these tests look for log lines. Results other than the log leave through variables the body
// captures by reference.
template <typename Body>
std::string Logged(Body&& body) {
  ::testing::internal::CaptureStderr();
  body();
  return ::testing::internal::GetCapturedStderr();
}

struct PrepareCase {
  const char* name;
  const char* cpu_flag;
  void (*configure)(FakeParts* parts);
  bool expected;
  const char* message;  // "" when nothing particular is logged
};

// The cases follow the order in which Prepare can fail. Each lambda captures nothing, so it
// converts to the plain function pointer in PrepareCase, and it switches off a single part so that
// the failure has one cause.
const PrepareCase kPrepareCases[] = {
    {"x64", "x64", [](FakeParts*) {}, true, ""},
    {"any", "any", [](FakeParts*) {}, true, ""},
    {"unknown_cpu", "arm", [](FakeParts*) {}, false, "unknown cpu backend 'arm'"},
    {"no_frontend", "any", [](FakeParts* p) { p->frontend_ok = false; }, false, ""},
    {"no_backend", "x64", [](FakeParts* p) { p->backend_ok = false; }, false, ""},
    {"backend_initialize_fails", "x64", [](FakeParts* p) { p->initialize_ok = false; }, false,
     ""},
    {"builtins_fail", "x64", [](FakeParts* p) { p->builtins_ok = false; }, false, ""},
    {"no_stack_walker", "x64", [](FakeParts* p) { p->walker_ok = false; }, false,
     "Unable to create stack walker"},
};

class PrepareTest : public ::testing::TestWithParam<PrepareCase> {
 protected:
  // The flag is global to the process, so it is put back to the value the later fixtures rely on
  // for a successful Prepare.
  void TearDown() override { FLAGS_cpu = "any"; }
};

TEST_P(PrepareTest, SetsUpOrFailsWithoutHalfMadeParts) {
  const PrepareCase& c = GetParam();
  FakeParts parts;
  c.configure(&parts);
  // The fakes are installed after the case has configured them and before the CPU is prepared,
  // since Prepare reads the factories when it is called.
  ScopedFakeFactories fakes(&parts);
  FLAGS_cpu = c.cpu_flag;
  GuestMemory memory;
  GuestCpu cpu(&memory);
  // Starts as the opposite of the expected answer, so the check below cannot pass unless the
  // lambda really stored a result.
  bool prepared = !c.expected;
  std::string log = Logged([&] { prepared = cpu.Prepare(); });
  EXPECT_EQ(prepared, c.expected);
  EXPECT_NE(log.find(c.message), std::string::npos) << log;
  if (c.expected) {
    EXPECT_EQ(cpu.backend(), parts.backend);
    EXPECT_EQ(cpu.frontend(), parts.frontend);
    EXPECT_NE(cpu.stack_walker(), nullptr);
    EXPECT_EQ(parts.backend_name, c.cpu_flag);
  } else {
    EXPECT_EQ(cpu.backend(), nullptr);
    EXPECT_EQ(cpu.frontend(), nullptr);
  }
  // The builtin module is in the list whatever happened.
  ASSERT_NE(cpu.builtin_module(), nullptr);
  // Prepare attaches this module before its first failure check, so one module is expected even
  // for a missing frontend or an unknown cpu flag.
  EXPECT_EQ(cpu.builtin_module()->ModuleName(), "builtin");
  EXPECT_EQ(cpu.modules().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Parts, PrepareTest, ::testing::ValuesIn(kPrepareCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareDefaultsTest, DefaultsFailWithAClearLine) {
  // The factories outlive a single test, so the defaults are put back explicitly instead of
  // relying on which test ran before.
  GuestCpu::ResetFactories();
  GuestMemory memory;
  GuestCpu cpu(&memory);
  bool prepared = true;
  std::string log = Logged([&] { prepared = cpu.Prepare(); });
  EXPECT_FALSE(prepared);
  EXPECT_EQ(cpu.backend(), nullptr);
  EXPECT_NE(log.find("GuestCpu::Prepare: no PowerPC frontend is built in yet"), std::string::npos)
      << log;
}

constexpr uint32_t kImageSize = 0x40;

// A prepared CPU over fakes with a raw image of kImageSize bytes loaded.
class GuestCpuTest : public ::testing::Test {
 protected:
  // Address space first, then the CPU, then the module: the image is copied into mapped guest
  // memory, and the fixture's tests need a CPU that is already prepared.
  void SetUp() override {
    ASSERT_EQ(memory_.MapAddressSpace(), 0);
    cpu_ = std::make_unique<GuestCpu>(&memory_);
    ASSERT_TRUE(cpu_->Prepare());
    // The process id keeps test processes that run at the same time from sharing, and deleting,
    // one image file.
    path_ = ::testing::TempDir() + "guest_cpu_test_" + std::to_string(getpid()) + ".bin";
    // The temporary stream closes at the end of this statement, so all 64 bytes are in the file
    // before LoadFile opens it.
    std::ofstream(path_, std::ios::binary) << std::string(kImageSize, '\x60');
    auto module = std::make_unique<RawModule>(cpu_.get());
    ASSERT_TRUE(module->LoadFile(std::wstring(path_.begin(), path_.end())));
    // Keeps a plain pointer before ownership moves to the CPU; it is valid until TearDown destroys
    // the CPU.
    module_ = module.get();
    cpu_->AttachModule(std::move(module));
  }
  void TearDown() override {
    cpu_.reset();
    std::remove(path_.c_str());
  }

  // Declaration order matters here: fakes_ takes the address of parts_, and cpu_ holds a pointer
  // to memory_, so the objects referred to are constructed first and destroyed last.
  FakeParts parts_;
  ScopedFakeFactories fakes_{&parts_};
  GuestMemory memory_;
  std::unique_ptr<GuestCpu> cpu_;
  RawModule* module_ = nullptr;
  std::string path_;
};

// The second request must be answered from the slot: same pointer, and still one translation. The
// slot then has to name that function and be Available.
TEST_F(GuestCpuTest, FunctionIsTranslatedOnceAndShared) {
  Function* first = cpu_->ObtainFunction(0x80000010);
  ASSERT_NE(first, nullptr);
  Function* second = cpu_->ObtainFunction(0x80000010);
  EXPECT_EQ(first, second);
  EXPECT_EQ(parts_.frontend->TranslationsOf(0x80000010), 1);
  EXPECT_EQ(first->state(), SymbolState::kBuilt);
  EXPECT_EQ(first->module(), module_);
  FunctionSlot* slot = cpu_->slot_table().FindAvailable(0x80000010);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->function, first);
  EXPECT_EQ(slot->state, SlotState::kAvailable);
}

TEST_F(GuestCpuTest, TranslationFlagsReachTheFrontend) {
  // The flags are set after Prepare because Prepare resets them to 0.
  cpu_->set_translation_flags(0xFFFFFFFF);
  ASSERT_NE(cpu_->ObtainFunction(0x80000000), nullptr);
  EXPECT_EQ(parts_.frontend->last_flags, 0xFFFFFFFFu);
}

struct UnavailableCase {
  const char* name;
  uint32_t address;
  bool broken;            // the frontend fails it
  int translations;       // expected after two requests
};

// The first address, 0x80000040, is one byte past the image. The builtin address does have a
// function from set-up, yet ObtainFunction must not find it through module ownership. Only the
// last case reaches the frontend, and two requests must still count as one translation.
const UnavailableCase kUnavailableCases[] = {
    {"past_the_image", 0x80000000 + kImageSize, false, 0},
    {"no_module", 0x10000000, false, 0},
    {"builtin_address_not_owned", GuestCpu::kFirstBuiltinAddress, false, 0},
    {"translation_fails", 0x80000020, true, 1},
};

class UnavailableTest : public GuestCpuTest,
                        public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(UnavailableTest, StaysUnavailable) {
  const UnavailableCase& c = GetParam();
  if (c.broken) parts_.frontend->broken.insert(c.address);
  EXPECT_EQ(cpu_->ObtainFunction(c.address), nullptr);
  parts_.frontend->broken.clear();  // would succeed now, but is not tried again
  EXPECT_EQ(cpu_->ObtainFunction(c.address), nullptr);
  EXPECT_EQ(parts_.frontend->TranslationsOf(c.address), c.translations);
  EXPECT_EQ(cpu_->slot_table().FindAvailable(c.address), nullptr);
  FunctionSlot* slot = nullptr;
  // Acquire answering Unavailable, not kCreated, proves that the failed request left a finished
  // slot behind. With kCreated the test itself would have become responsible for finishing it.
  EXPECT_EQ(cpu_->slot_table().Acquire(c.address, &slot), SlotState::kUnavailable);
}

INSTANTIATE_TEST_SUITE_P(Addresses, UnavailableTest, ::testing::ValuesIn(kUnavailableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuestCpuTest, SecondThreadWaitsForTheFirstThreadsBuild) {
  // Holding the frontend keeps the first build open, so the second request can arrive while the
  // slot is still Translating. Without it the first build might end before the second thread
  // starts.
  parts_.frontend->hold = true;
  Function* from_first = nullptr;
  Function* from_second = nullptr;
  std::thread first([&] { from_first = cpu_->ObtainFunction(0x80000008); });
  parts_.frontend->WaitUntilStarted();
  // The slot is Translating now; the second request must not start a build
  // of its own, whenever it arrives.
  std::thread second([&] { from_second = cpu_->ObtainFunction(0x80000008); });
  parts_.frontend->Release();
  // Both threads are joined before the results are read; the joins make the writes to from_first
  // and from_second visible here.
  first.join();
  second.join();
  ASSERT_NE(from_first, nullptr);
  EXPECT_EQ(from_first, from_second);
  EXPECT_EQ(parts_.frontend->TranslationsOf(0x80000008), 1);
  EXPECT_EQ(parts_.backend->functions_made, 1);
}

TEST_F(GuestCpuTest, BuiltinsGetConsecutiveAddresses) {
  // The fake frontend made builtin 0 during set-up.
  ASSERT_NE(parts_.frontend->builtin, nullptr);
  EXPECT_EQ(parts_.frontend->builtin->address(), GuestCpu::kFirstBuiltinAddress);
  // The loop expects 0xFFFF0004, 0xFFFF0008 and 0xFFFF000C, as builtin 0 already occupies
  // 0xFFFF0000.
  for (uint32_t n = 1; n < 4; ++n) {
    BuiltinFunction* builtin = cpu_->AddBuiltin("b" + std::to_string(n), nullptr, nullptr,
                                                nullptr);
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->address(), GuestCpu::kFirstBuiltinAddress + 4 * n);
    EXPECT_EQ(builtin->end_address(), builtin->address() + 4);
    EXPECT_EQ(builtin->name(), "b" + std::to_string(n));
    EXPECT_EQ(builtin->role(), FunctionRole::kHostBuiltin);
    EXPECT_EQ(builtin->state(), SymbolState::kRegistered);
    EXPECT_EQ(builtin->module(), cpu_->builtin_module());
  }
}

// Leaves its evidence in guest registers: r4 gets the sum of both arguments, and r5 the thread
// that was current during the call. The ms_abi attribute is part of the calling convention, so a
// handler has to carry it to receive its arguments in the right registers.
__attribute__((ms_abi)) void RecordingHandler(GuestContext* context, void* arg0, void* arg1) {
  context->r[4] = reinterpret_cast<uint64_t>(arg0) + reinterpret_cast<uint64_t>(arg1);
  context->r[5] = reinterpret_cast<uint64_t>(GuestThread::GetCurrent());
}

TEST_F(GuestCpuTest, InvokeRunsWithTheThreadAsCurrent) {
  GuestThread thread(cpu_.get(), 0x100, 0x7FFF0000, 0x10000, 0x80000000, 0x7FFF0000,
                     0x7FFEF000);
  BuiltinFunction* builtin = cpu_->AddBuiltin("sum", RecordingHandler,
                                              reinterpret_cast<void*>(40),
                                              reinterpret_cast<void*>(2));
  // The arguments 40 and 2 travel as pointer values, so r4 must be 42. The current thread is set
  // during the call and null again afterwards.
  ASSERT_TRUE(builtin->Invoke(&thread, 0xBCBCBCBC));
  EXPECT_EQ(thread.context()->r[4], 42u);
  EXPECT_EQ(thread.context()->r[5], reinterpret_cast<uint64_t>(&thread));
  EXPECT_EQ(GuestThread::GetCurrent(), nullptr);

  auto* guest = static_cast<FakeGuestFunction*>(cpu_->ObtainFunction(0x80000004));
  ASSERT_NE(guest, nullptr);
  ASSERT_TRUE(guest->Invoke(&thread, 0xBCBCBCBC));
  // For translated code the fake reports its own address in r3, and the return address passed to
  // Invoke must arrive in lr.
  EXPECT_EQ(thread.context()->r[3], 0x80000004u);
  EXPECT_EQ(thread.context()->lr, 0xBCBCBCBCu);
  EXPECT_EQ(guest->seen_current, &thread);
}

__attribute__((ms_abi)) void ExternHandlerForTest(GuestContext* context, uint64_t argument) {
  context->r[6] = argument + 1;
}

TEST_F(GuestCpuTest, ExternalFunctionsCallTheirHandlerOrWarn) {
  GuestThread thread(cpu_.get(), 0x100, 0x7FFF0000, 0x10000, 0x80000000, 0x7FFF0000,
                     0x7FFEF000);
  auto* guest = static_cast<GuestFunction*>(cpu_->ObtainFunction(0x8000000C));
  ASSERT_NE(guest, nullptr);
  guest->set_name("extern_fn");
  // The role is changed after translation, so built code exists and the test can show that Invoke
  // goes to the extern path instead.
  guest->set_role(FunctionRole::kExternal);
  bool answer = true;
  std::string log = Logged([&] { answer = guest->Invoke(&thread, 0); });
  EXPECT_FALSE(answer);
  EXPECT_NE(log.find("undefined extern call to 8000000C extern_fn"), std::string::npos) << log;
  EXPECT_EQ(thread.context()->r[3], 0u);  // the translated code did not run

  guest->SetupExtern(ExternHandlerForTest);
  thread.context()->extern_argument = 9;
  // Invoke answers false even with a handler in place, so the proof that it ran is r6: 9 from
  // extern_argument plus 1 gives 10.
  EXPECT_FALSE(guest->Invoke(&thread, 0));
  EXPECT_EQ(thread.context()->r[6], 10u);
}

TEST_F(GuestCpuTest, ModuleOwnsExactlyTheImage) {
  EXPECT_EQ(module_->ModuleName(), path_.substr(path_.find_last_of('/') + 1));
  EXPECT_TRUE(module_->OwnsAddress(0x80000000));
  // The range is half-open: 0x8000003F is the last owned byte and 0x80000040 is already outside.
  // The backend must be told the same start and exclusive end.
  EXPECT_TRUE(module_->OwnsAddress(0x80000000 + kImageSize - 1));
  EXPECT_FALSE(module_->OwnsAddress(0x80000000 + kImageSize));
  EXPECT_FALSE(module_->OwnsAddress(0x7FFFFFFF));
  ASSERT_EQ(parts_.backend->declared.size(), 1u);
  EXPECT_EQ(parts_.backend->declared[0],
            std::make_pair(uint32_t(0x80000000), uint32_t(0x80000000 + kImageSize)));
  const uint8_t* loaded = memory_.TranslateVirtual(0x80000000);
  EXPECT_EQ(loaded[0], 0x60);
  EXPECT_EQ(loaded[kImageSize - 1], 0x60);
  EXPECT_EQ(memory_.TranslateVirtual(0x90000000)[0], 0x60);  // the alias
}

}  // namespace
}  // namespace cvr::cpu
