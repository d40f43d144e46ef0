#include <gflags/gflags.h>
#include <gtest/gtest.h>
#include <xbyak/xbyak.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_backend_test_fixture.h"
#include "calvora/cpu/backend/x64/x64_code_cache.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/memory/memory.h"

DECLARE_bool(enable_haswell_instructions);

namespace cvr::cpu::backend::x64 {
namespace {

// Registers the host keeps across a call; r4 of the order is rsp's place.
const Xbyak::Reg64 kNonvolatiles[] = {Xbyak::util::rbx, Xbyak::util::rbp, Xbyak::util::rsi,
                                      Xbyak::util::rdi, Xbyak::util::r12, Xbyak::util::r13,
                                      Xbyak::util::r14, Xbyak::util::r15};
constexpr int kGprCount = 8;
constexpr int kXmmCount = 10;  // xmm6-xmm15

uint64_t Sentinel(int i) { return 0x5A5A000000000000ull | (uint64_t(i + 1) * 0x01010101ull); }
uint64_t ClobberValue(int i) { return 0xDEAD000000000000ull | uint64_t(i); }

// What a driver saw after its call: the registers, then the stack
// alignment at the inner call's target.
struct Observed {
  uint64_t gpr[kGprCount];
  uint64_t xmm[kXmmCount];
  uint64_t result;
  uint64_t rsp_mod16_at_target;
};

// Test code of our own, made executable by Xbyak.
class TestCode : public Xbyak::CodeGenerator {
 public:
  TestCode() : Xbyak::CodeGenerator(4096) {}
  template <typename T>
  T Ready() {
    ready(Xbyak::CodeArray::PROTECT_RWE);
    return reinterpret_cast<T>(const_cast<uint8_t*>(getCode()));
  }

  void SetSentinels() {
    for (int i = 0; i < kGprCount; ++i) mov(kNonvolatiles[i], Sentinel(i));
    for (int i = 0; i < kXmmCount; ++i) {
      mov(rax, Sentinel(kGprCount + i));
      vmovq(Xbyak::Xmm(6 + i), rax);
    }
  }
  // Code called with the context in rcx: r[5] = rsp % 16 at entry, then
  // r[n] = each of `regs` in turn from r[6] on.
  void RecordEntry(std::initializer_list<Xbyak::Reg64> regs) {
    mov(rax, rsp);
    and_(rax, 15);
    mov(qword[rcx + offsetof(GuestContext, r) + 8 * 5], rax);
    int n = 6;
    for (const Xbyak::Reg64& reg : regs) mov(qword[rcx + offsetof(GuestContext, r) + 8 * n++], reg);
  }
  void ClobberGprs() {
    for (int i = 0; i < kGprCount; ++i) mov(kNonvolatiles[i], ClobberValue(i));
  }
  void Clobber() {
    ClobberGprs();
    for (int i = 0; i < kXmmCount; ++i) {
      mov(rax, ClobberValue(kGprCount + i));
      vmovq(Xbyak::Xmm(6 + i), rax);
    }
  }
  // Writes the registers into the Observed record at [reg].
  void Store(const Xbyak::Reg64& record) {
    for (int i = 0; i < kGprCount; ++i) {
      mov(qword[record + offsetof(Observed, gpr) + 8 * i], kNonvolatiles[i]);
    }
    for (int i = 0; i < kXmmCount; ++i) {
      vmovq(qword[record + offsetof(Observed, xmm) + 8 * i], Xbyak::Xmm(6 + i));
    }
  }
  // Prolog/epilog of an ms_abi function that may change every register.
  void SaveAll() {
    for (const auto& reg : kNonvolatiles) push(reg);
    sub(rsp, 10 * 16 + 8);
    for (int i = 0; i < kXmmCount; ++i) vmovups(ptr[rsp + 16 * i], Xbyak::Xmm(6 + i));
  }
  void RestoreAll() {
    for (int i = 0; i < kXmmCount; ++i) vmovups(Xbyak::Xmm(6 + i), ptr[rsp + 16 * i]);
    add(rsp, 10 * 16 + 8);
    for (int i = kGprCount - 1; i >= 0; --i) pop(kNonvolatiles[i]);
  }
};

using DriverFn = __attribute__((ms_abi)) void (*)(Observed* out);

// A host-side caller (ms_abi, the Observed record in rcx): sets the
// sentinels, calls through rax after `setup`, runs `after` and stores what
// it finds into the record.
DriverFn BuildDriver(TestCode& driver, const std::function<void(TestCode&)>& setup,
                     const std::function<void(TestCode&)>& after) {
  driver.SaveAll();
  driver.push(driver.rcx);
  driver.sub(driver.rsp, 40);  // home area, keeps rsp 16-aligned at the call
  driver.SetSentinels();
  setup(driver);
  driver.call(driver.rax);
  after(driver);
  driver.add(driver.rsp, 40);
  driver.pop(driver.rcx);
  driver.mov(driver.qword[driver.rcx + offsetof(Observed, result)], driver.rax);
  driver.Store(driver.rcx);
  driver.RestoreAll();
  driver.ret();
  return driver.Ready<DriverFn>();
}

class ThunkTest : public testing::BackendTest {
 protected:
  void SetUp() override {
    testing::BackendTest::SetUp();
    if (HasFatalFailure()) return;
    std::memset(&context_, 0, sizeof(context_));
    context_.cpu = cpu_.get();
  }

  void ExpectSentinels(const Observed& seen) {
    for (int i = 0; i < kGprCount; ++i) {
      EXPECT_EQ(seen.gpr[i], Sentinel(i)) << kNonvolatiles[i].toString();
    }
    for (int i = 0; i < kXmmCount; ++i)
      EXPECT_EQ(seen.xmm[i], Sentinel(kGprCount + i)) << "xmm" << 6 + i;
  }

  alignas(64) GuestContext context_;
};

TEST_F(ThunkTest, EnterGuestThunkKeepsHostRegistersAndPassesContext) {
  // "Guest code": checks its entry registers, changes every register the
  // host keeps, and returns what it found in rcx and rdx.
  TestCode guest;
  guest.RecordEntry({guest.rdx});
  guest.Clobber();
  guest.mov(guest.rax, guest.rcx);
  guest.ret();
  void* guest_code = guest.Ready<void*>();

  TestCode driver;
  DriverFn run = BuildDriver(
      driver,
      [&](TestCode& d) {
        d.mov(d.rcx, reinterpret_cast<uint64_t>(guest_code));
        d.mov(d.rdx, reinterpret_cast<uint64_t>(&context_));
        d.mov(d.r8, 0xBCBCBCBCull);
        d.mov(d.rax, reinterpret_cast<uint64_t>(backend_->enter_guest_thunk()));
      },
      [](TestCode&) {});

  Observed seen{};
  run(&seen);
  ExpectSentinels(seen);
  EXPECT_EQ(seen.result, reinterpret_cast<uint64_t>(&context_));
  EXPECT_EQ(context_.r[5], 8u);  // as after any call from an aligned frame
  EXPECT_EQ(context_.r[6], 0xBCBCBCBCull);
}

// The host function breaks the convention on purpose: it changes every
// general register its callers keep (xmm6-xmm15 are its own to keep, as
// an ms_abi function does) and reports its stack alignment.
TEST_F(ThunkTest, CallHostThunkKeepsGeneratedCodeRegistersAndPassesArguments) {
  TestCode host;
  host.RecordEntry({host.rdx, host.r8, host.r9});
  host.ClobberGprs();
  host.mov(host.rcx, 0);
  host.mov(host.rdx, 0);
  host.mov(host.rax, 0x0123456789ABCDEFull);
  host.ret();
  void* host_fn = host.Ready<void*>();

  // Stands in for generated code: context in rcx, a 16-aligned frame.
  TestCode driver;
  DriverFn run = BuildDriver(
      driver,
      [&](TestCode& d) {
        d.mov(d.rcx, reinterpret_cast<uint64_t>(&context_));
        d.mov(d.rdx, reinterpret_cast<uint64_t>(host_fn));
        d.mov(d.r8, 11);
        d.mov(d.r9, 22);
        d.mov(d.r10, 33);
        d.mov(d.rax, reinterpret_cast<uint64_t>(backend_->call_host_thunk()));
      },
      [](TestCode& d) {
        // rcx is the context again.
        d.mov(d.qword[d.rcx + offsetof(GuestContext, r) + 8 * 9], d.rcx);
      });

  Observed seen{};
  run(&seen);
  ExpectSentinels(seen);
  EXPECT_EQ(seen.result, 0x0123456789ABCDEFull);
  EXPECT_EQ(context_.r[5], 8u);
  EXPECT_EQ(context_.r[6], 11u);  // the arguments move down one register
  EXPECT_EQ(context_.r[7], 22u);
  EXPECT_EQ(context_.r[8], 33u);
  EXPECT_EQ(context_.r[9], reinterpret_cast<uint64_t>(&context_));
}

TEST_F(ThunkTest, TopSlotsLeadToLateBindThunk) {
  auto* slot = reinterpret_cast<uint32_t*>(uintptr_t{0x9FFF0000});
  uint32_t thunk = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(backend_->late_bind_thunk()));
  EXPECT_EQ(slot[0], thunk);
  EXPECT_EQ(slot[(0x9FFFFFF8 - 0x9FFF0000) / 4], thunk);
  EXPECT_EQ(backend_->x64_code_cache()->indirection_default(), thunk);
}

TEST_F(ThunkTest, RegisterBanksDescribeAllocatableRegisters) {
  const TargetDescription& target = backend_->target_description();
  EXPECT_EQ(target.register_banks[0].id, 0);
  EXPECT_STREQ(target.register_banks[0].name, "gpr");
  EXPECT_EQ(target.register_banks[0].types, 2u);
  EXPECT_EQ(target.register_banks[0].count, 5u);
  EXPECT_EQ(target.register_banks[1].id, 1);
  EXPECT_STREQ(target.register_banks[1].name, "xmm");
  EXPECT_EQ(target.register_banks[1].types, 12u);
  EXPECT_EQ(target.register_banks[1].count, 10u);
  EXPECT_EQ(target.register_banks[2].count, 0u);
}

// Without the flag no optional feature is used, whatever the host has: no
// byte-swapping loads for the passes, no feature bits for the sequences.
class NoHaswellTest : public testing::BackendTest {
 protected:
  void SetUp() override {
    FLAGS_enable_haswell_instructions = false;
    testing::BackendTest::SetUp();
  }
  void TearDown() override { FLAGS_enable_haswell_instructions = true; }
};

TEST_F(NoHaswellTest, TurnsOffEveryOptionalFeature) {
  EXPECT_FALSE(backend_->target_description().has_extended_load_store);
  XbyakAllocator allocator;
  X64Emitter emitter(backend_.get(), &allocator);
  EXPECT_EQ(emitter.host_features(), 0u);
  EXPECT_EQ(DetectHostCpuFeatures(), 0u);
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
