#include "calvora/memory/mmio.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#include "calvora/memory/fault_dispatcher.h"
#include "calvora/memory/memory.h"
#include "calvora/memory/signal_chain.h"

namespace cvr::cpu {
namespace {

struct DecodeCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool ok;
  DecodedMov expected;
};

DecodedMov Mov(uint32_t length, bool load, bool swap, uint8_t reg, uint8_t base, bool has_index,
               uint8_t index, int32_t displacement, bool has_constant = false,
               uint32_t constant = 0) {
  DecodedMov m;
  m.length = length;
  m.is_load = load;
  m.byte_swap = swap;
  m.value_register = reg;
  m.mem_has_base = true;
  m.mem_base_register = base;
  m.mem_has_index = has_index;
  m.mem_index_register = index;
  m.mem_scale = 1;
  m.mem_displacement = displacement;
  m.is_constant = has_constant;
  m.constant = constant;
  return m;
}

// Register numbers: rax 0, rcx 1, rdx 2, rbx 3, rsp 4, rbp 5, rsi 6, rdi 7.
// Cases print by name (a byte dump would read the struct's padding).
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

const DecodeCase kDecodeCases[] = {
    {"load_eax_rbx", {0x8B, 0x03}, true, Mov(2, true, false, 0, 3, false, 0, 0)},
    {"store_ecx_rsi", {0x89, 0x0E}, true, Mov(2, false, false, 1, 6, false, 0, 0)},
    {"load_r9d_rsp_disp8", {0x44, 0x8B, 0x4C, 0x24, 0x08}, true,
     Mov(5, true, false, 9, 4, false, 0, 8)},
    {"store_eax_rdx_plus_r9", {0x42, 0x89, 0x04, 0x0A}, true,
     Mov(4, false, false, 0, 2, true, 9, 0)},
    {"load_r15d_r12_disp32", {0x45, 0x8B, 0xBC, 0x24, 0x00, 0x01, 0x00, 0x00}, true,
     Mov(8, true, false, 15, 12, false, 0, 0x100)},
    {"store_immediate_rax_disp32",
     {0xC7, 0x80, 0x10, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12},
     true,
     Mov(10, false, false, 0, 0, false, 0, 0x10, true, 0x12345678)},
    {"store_immediate_rbp_disp8", {0xC7, 0x45, 0xF0, 0xEF, 0xBE, 0xAD, 0xDE}, true,
     Mov(7, false, false, 0, 5, false, 0, -16, true, 0xDEADBEEF)},
    {"movbe_load_eax_rdi", {0x0F, 0x38, 0xF0, 0x07}, true, Mov(4, true, true, 0, 7, false, 0, 0)},
    {"movbe_store_ecx_r13_minus4", {0x41, 0x0F, 0x38, 0xF1, 0x4D, 0xFC}, true,
     Mov(6, false, true, 1, 13, false, 0, -4)},
    {"rip_relative", {0x8B, 0x05, 0x00, 0x00, 0x00, 0x00}, false, {}},
    {"absolute_through_sib", {0x8B, 0x04, 0x25, 0x00, 0x10, 0x00, 0x00}, false, {}},
    {"register_to_register", {0x8B, 0xC1}, false, {}},
    {"byte_move", {0x88, 0x03}, false, {}},
    {"nop", {0x90}, false, {}},
};

class DecodeMovTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeMovTest, Decodes) {
  const DecodeCase& c = GetParam();
  std::vector<uint8_t> bytes = c.bytes;
  bytes.resize(16, 0xCC);  // the decoder may look past a short instruction
  DecodedMov mov;
  ASSERT_EQ(DecodeMovInstruction(bytes.data(), &mov), c.ok);
  if (!c.ok) return;
  const DecodedMov& e = c.expected;
  EXPECT_EQ(mov.length, e.length);
  EXPECT_EQ(mov.is_load, e.is_load);
  EXPECT_EQ(mov.byte_swap, e.byte_swap);
  EXPECT_EQ(mov.value_register, e.value_register);
  EXPECT_EQ(mov.mem_has_base, e.mem_has_base);
  EXPECT_EQ(mov.mem_base_register, e.mem_base_register);
  EXPECT_EQ(mov.mem_has_index, e.mem_has_index);
  if (e.mem_has_index) {
    EXPECT_EQ(mov.mem_index_register, e.mem_index_register);
  }
  EXPECT_EQ(mov.mem_scale, 1);
  EXPECT_EQ(mov.mem_displacement, e.mem_displacement);
  EXPECT_EQ(mov.is_constant, e.is_constant);
  EXPECT_EQ(mov.constant, e.constant);
}

INSTANTIATE_TEST_SUITE_P(Bytes, DecodeMovTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A device range served through the fault path.
struct Device {
  std::vector<std::pair<uint32_t, uint32_t>> writes;
  std::vector<uint32_t> reads;
  bool saw_null_context = true;
};

__attribute__((ms_abi)) uint32_t DeviceRead(GuestContext* context, void* data, uint32_t address) {
  auto* device = static_cast<Device*>(data);
  device->saw_null_context &= context == nullptr;
  device->reads.push_back(address);
  return 0x11223344;
}

__attribute__((ms_abi)) void DeviceWrite(GuestContext* context, void* data, uint32_t address,
                                         uint32_t value) {
  auto* device = static_cast<Device*>(data);
  device->saw_null_context &= context == nullptr;
  device->writes.emplace_back(address, value);
}

class MmioFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(memory_.MapAddressSpace(), 0);
    handler_ = memory_.mmio_handler();
    ASSERT_NE(handler_, nullptr);
  }
  // Watches are kept on committed physical memory (through heap A0).
  void CommitPhysical(uint32_t physical_address, uint32_t length) {
    ASSERT_TRUE(memory_.heap_a0().AllocFixed(0xA0000000 + physical_address, length, 0,
                                             kHeapAllocReserveCommit, kHeapProtectReadWrite));
  }
  GuestMemory memory_;
  MMIOHandler* handler_ = nullptr;
};

constexpr uint32_t kDeviceBase = 0x40010000;

TEST_F(MmioFaultTest, LiveAccessesReachCallbacksAndResume) {
  Device device;
  ASSERT_TRUE(handler_->RegisterRange(kDeviceBase, 0xFFFF0000, 0x10000, &device, DeviceRead,
                                      DeviceWrite));
  ASSERT_NE(handler_->LookupMapping(kDeviceBase + 0x1234), nullptr);
  EXPECT_EQ(handler_->LookupMapping(kDeviceBase + 0x10000), nullptr);
  uint8_t* p = memory_.TranslateVirtual(kDeviceBase);

  uint32_t loaded = 0;
  asm volatile("movl 8(%1), %0" : "=r"(loaded) : "r"(p) : "memory");
  // The guest sees device values big-endian.
  EXPECT_EQ(loaded, 0x44332211u);
  ASSERT_EQ(device.reads.size(), 1u);
  EXPECT_EQ(device.reads[0], kDeviceBase + 8);

  asm volatile("movl $0x12345678, 0x20(%0)" : : "r"(p) : "memory");
  uint32_t value = 0xAABBCCDD;
  asm volatile("movl %1, 4(%0)" : : "r"(p), "r"(value) : "memory");
  ASSERT_EQ(device.writes.size(), 2u);
  EXPECT_EQ(device.writes[0].first, kDeviceBase + 0x20);
  EXPECT_EQ(device.writes[0].second, 0x78563412u);
  EXPECT_EQ(device.writes[1].first, kDeviceBase + 4);
  EXPECT_EQ(device.writes[1].second, 0xDDCCBBAAu);

  if (__builtin_cpu_supports("movbe")) {
    uint32_t swapped = 0;
    asm volatile("movbe (%1), %0" : "=r"(swapped) : "r"(p) : "memory");
    EXPECT_EQ(swapped, 0x11223344u);
    asm volatile("movbe %1, 12(%0)" : : "r"(p), "r"(value) : "memory");
    ASSERT_EQ(device.writes.size(), 3u);
    EXPECT_EQ(device.writes[2].second, 0xAABBCCDDu);
  }
  EXPECT_TRUE(device.saw_null_context);
}

// Watch callbacks run inside the signal handler of a plain store; without a
// barrier the compiler may keep what it read of the log before the store.
void StoreThenSync(volatile uint32_t* address, uint32_t value) {
  *address = value;
  asm volatile("" : : : "memory");
}

struct WatchLog {
  std::vector<uint32_t> addresses;
};

void RecordWatch(void* context, void* data, uint32_t address) {
  static_cast<WatchLog*>(context)->addresses.push_back(address);
  EXPECT_EQ(data, reinterpret_cast<void*>(0x1234));
}

TEST_F(MmioFaultTest, WatchedWriteIsReportedOnceAndCompletes) {
  WatchLog log;
  CommitPhysical(0x02000000, 0x2000);
  handler_->AddWriteWatch(0x02000000, 0x2000, RecordWatch, &log, reinterpret_cast<void*>(0x1234));
  volatile uint32_t* through_a0 = memory_.TranslateVirtual<volatile uint32_t>(0xA2001000);
  EXPECT_EQ(*through_a0, 0u);  // reads do not trip the watch
  EXPECT_TRUE(log.addresses.empty());
  StoreThenSync(through_a0, 7);
  ASSERT_EQ(log.addresses.size(), 1u);
  EXPECT_EQ(log.addresses[0], 0x02001000u);
  EXPECT_EQ(memory_.TranslatePhysical<uint32_t>(0x02001000)[0], 7u);
  StoreThenSync(memory_.TranslateVirtual<volatile uint32_t>(0xC2000000), 8);
  EXPECT_EQ(log.addresses.size(), 1u);
}

TEST_F(MmioFaultTest, InvalidateReportsOverlappingWatchesOnly) {
  WatchLog log;
  CommitPhysical(0x03000000, 0x5000);
  handler_->AddWriteWatch(0x03000000, 0x1000, RecordWatch, &log, reinterpret_cast<void*>(0x1234));
  handler_->AddWriteWatch(0x03004000, 0x1000, RecordWatch, &log, reinterpret_cast<void*>(0x1234));
  handler_->InvalidateRange(0x03000800, 0x100);
  ASSERT_EQ(log.addresses.size(), 1u);
  EXPECT_EQ(log.addresses[0], 0x03000000u);
  // Its pages are writable again; the other watch still holds.
  StoreThenSync(memory_.TranslateVirtual<volatile uint32_t>(0xE3000000), 1);
  EXPECT_EQ(log.addresses.size(), 1u);
  StoreThenSync(memory_.TranslatePhysical<volatile uint32_t>(0x03004010), 1);
  ASSERT_EQ(log.addresses.size(), 2u);
  EXPECT_EQ(log.addresses[1], 0x03004010u);
}

TEST_F(MmioFaultTest, FaultOnWritablePageIsRetriedWithoutWatch) {
  WatchLog log;
  CommitPhysical(0x03000000, 0x1000);
  handler_->AddWriteWatch(0x03000000, 0x1000, RecordWatch, &log, reinterpret_cast<void*>(0x1234));
  // Another thread made the page writable again before this fault was
  // looked at: the access is retried and the watch stays.
  HostProtect(memory_.TranslateVirtual(0xC3000000), 0x1000, 3);
  EXPECT_TRUE(handler_->CheckWriteWatch(uint64_t(uintptr_t(memory_.TranslateVirtual(0xC3000000))),
                                        HostAccess::kWrite));
  EXPECT_TRUE(log.addresses.empty());
}

uint32_t BookedProtect(const void* host) {
  size_t length = 0;
  uint32_t protect = 9;
  HostQueryProtect(const_cast<void*>(host), &length, &protect);
  return protect;
}

TEST_F(MmioFaultTest, DeviceRangeStaysInaccessibleUnderACommit) {
  Device device;
  ASSERT_TRUE(handler_->RegisterRange(kDeviceBase, 0xFFFF0000, 0x10000, &device, DeviceRead,
                                      DeviceWrite));
  ASSERT_TRUE(memory_.heap_40().AllocFixed(0x40000000, 0x30000, 0, kHeapAllocReserveCommit,
                                           kHeapProtectReadWrite));
  EXPECT_EQ(BookedProtect(memory_.TranslateVirtual(0x40000000)), 3u);
  EXPECT_EQ(BookedProtect(memory_.TranslateVirtual(kDeviceBase)), 0u);
  EXPECT_EQ(BookedProtect(memory_.TranslateVirtual(kDeviceBase + 0xFFFF)), 0u);
  EXPECT_EQ(BookedProtect(memory_.TranslateVirtual(0x40020000)), 3u);
  uint32_t loaded = 0;
  asm volatile("movl (%1), %0" : "=r"(loaded) : "r"(memory_.TranslateVirtual(kDeviceBase))
               : "memory");
  EXPECT_EQ(loaded, 0x44332211u);
  EXPECT_EQ(device.reads.size(), 1u);
}

// Every view of a watched page is read-only, a later commit over it keeps
// it so, and the page gets what the heap records back once the watch ends.
TEST_F(MmioFaultTest, WatchedPagesFollowTheHeapAroundTheWatch) {
  WatchLog log;
  CommitPhysical(0x02000000, 0x2000);
  ASSERT_TRUE(memory_.heap_a0().Protect(0xA2000000, 0x1000, kHeapProtectRead));
  handler_->AddWriteWatch(0x02000000, 0x2000, RecordWatch, &log, reinterpret_cast<void*>(0x1234));
  const uint64_t views[] = {0xA2001000, 0xC2001000, 0xE2001000, 0x102001000};
  for (uint64_t offset : views) {
    EXPECT_EQ(BookedProtect(memory_.virtual_membase() + offset), 1u) << std::hex << offset;
  }
  ASSERT_TRUE(memory_.heap_a0().AllocFixed(0xA2001000, 0x1000, 0, kHeapAllocCommit,
                                           kHeapProtectReadWrite));
  EXPECT_EQ(BookedProtect(memory_.TranslateVirtual(0xA2001000)), 1u);

  StoreThenSync(memory_.TranslateVirtual<volatile uint32_t>(0xC2001000), 9);
  ASSERT_EQ(log.addresses.size(), 1u);
  for (uint64_t offset : views) {
    EXPECT_EQ(BookedProtect(memory_.virtual_membase() + offset), 3u) << std::hex << offset;
  }
  // The page the heap keeps read-only stays read-only.
  EXPECT_EQ(BookedProtect(memory_.TranslateVirtual(0xA2000000)), 1u);
}

TEST_F(MmioFaultTest, WatchKeepsUncommittedPagesInaccessible) {
  WatchLog log;
  handler_->AddWriteWatch(0x05000000, 0x1000, RecordWatch, &log, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(BookedProtect(memory_.TranslateVirtual(0xA5000000)), 0u);
  EXPECT_EQ(BookedProtect(memory_.TranslatePhysical(0x05000000)), 0u);
}

// Only a write is served; a read or a fetch at a watched page, or at one
// that is writable, would fault again on every retry.
TEST_F(MmioFaultTest, OnlyWritesAreServed) {
  WatchLog log;
  CommitPhysical(0x03000000, 0x2000);
  handler_->AddWriteWatch(0x03000000, 0x1000, RecordWatch, &log, reinterpret_cast<void*>(0x1234));
  const uint64_t watched = uint64_t(uintptr_t(memory_.TranslateVirtual(0xA3000000)));
  const uint64_t writable = uint64_t(uintptr_t(memory_.TranslateVirtual(0xA3001000)));
  for (HostAccess access : {HostAccess::kRead, HostAccess::kExecute}) {
    EXPECT_FALSE(handler_->CheckWriteWatch(watched, access));
    EXPECT_FALSE(handler_->CheckWriteWatch(writable, access));
  }
  EXPECT_TRUE(log.addresses.empty());
  // An access the host did not name may still be the watched write.
  EXPECT_FALSE(handler_->CheckWriteWatch(writable, HostAccess::kUnknown));
  EXPECT_TRUE(handler_->CheckWriteWatch(watched, HostAccess::kUnknown));
  EXPECT_EQ(log.addresses.size(), 1u);
}

// Reads a no-access page on purpose; the fault leaves by a jump. Valgrind
// would report the read as an error, so its reports pause meanwhile (they
// resume in ExpectedFaultTaken).
void ReadNoAccessPage(void* page) {
#ifdef VALGRIND_DISABLE_ERROR_REPORTING
  VALGRIND_DISABLE_ERROR_REPORTING;
#endif
  volatile int value = *static_cast<volatile int*>(page);
  (void)value;
  ADD_FAILURE() << "read of a no-access page did not fault";
}

void ExpectedFaultTaken() {
#ifdef VALGRIND_ENABLE_ERROR_REPORTING
  VALGRIND_ENABLE_ERROR_REPORTING;
#endif
}

// Faults the dispatcher passes on reach the handler that was there before.
sigjmp_buf g_jump;
volatile sig_atomic_t g_previous_handler_ran = 0;

void PreviousHandler(int, siginfo_t*, void*) {
  g_previous_handler_ran = 1;
  siglongjmp(g_jump, 1);
}

TEST(FaultDispatcherTest, UnclaimedFaultReachesEarlierHandler) {
  struct sigaction action = {}, saved_segv = {}, saved_bus = {};
  action.sa_sigaction = PreviousHandler;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &action, &saved_segv);
  sigaction(SIGBUS, &action, &saved_bus);
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  {
    GuestMemory memory;
    ASSERT_EQ(memory.MapAddressSpace(), 0);
    g_previous_handler_ran = 0;
    if (sigsetjmp(g_jump, 1) == 0) {
      ReadNoAccessPage(page);
    }
    ExpectedFaultTaken();
    EXPECT_EQ(g_previous_handler_ran, 1);
  }
  // With the guest memory gone its handler is gone too.
  struct sigaction current = {};
  sigaction(SIGSEGV, nullptr, &current);
  EXPECT_EQ(current.sa_sigaction, PreviousHandler);
  sigaction(SIGSEGV, &saved_segv, nullptr);
  sigaction(SIGBUS, &saved_bus, nullptr);
  munmap(page, 4096);
}

struct SeenFault {
  int calls = 0;
  HostFaultKind kind{};
  uint64_t address = 1;
  uint64_t rip = 0;
};

bool SkipUd2(HostFault* fault, void* data) {
  auto* seen = static_cast<SeenFault*>(data);
  ++seen->calls;
  seen->kind = fault->kind;
  seen->address = fault->fault_address;
  seen->rip = fault->context->rip;
  if (fault->kind != HostFaultKind::kIllegalInstruction) return false;
  const auto* code = reinterpret_cast<const uint8_t*>(fault->context->rip);
  if (code[0] != 0x0F || code[1] != 0x0B) return false;
  fault->context->rip += 2;
  fault->context->int_registers[0] = 42;  // rax
  return true;
}

TEST(FaultDispatcherTest, IllegalInstructionIsOfferedAfterTheMmioHandler) {
  GuestMemory memory;
  ASSERT_EQ(memory.MapAddressSpace(), 0);
  SeenFault seen;
  FaultDispatcher::Install(SkipUd2, &seen);
  EXPECT_EQ(FaultDispatcher::callback_count(), 2);
  uint64_t rax = 0;
  asm volatile("xor %%eax, %%eax\n\tud2" : "=a"(rax) : : "memory");
  FaultDispatcher::Uninstall(SkipUd2, &seen);
  EXPECT_EQ(FaultDispatcher::callback_count(), 1);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.kind, HostFaultKind::kIllegalInstruction);
  EXPECT_EQ(seen.address, 0u);
  EXPECT_NE(seen.rip, 0u);
  EXPECT_EQ(rax, 42u);  // registers changed by the callback are written back
}

bool Decline(HostFault*, void*) { return false; }

// A handler put in after the dispatcher chains down to it. When the
// dispatcher's callbacks all go and come back meanwhile, the dispatcher
// must not be put in again above that handler: the two would chain to each
// other forever. An unclaimed fault passes each handler once.
sigjmp_buf g_outer_jump;
volatile sig_atomic_t g_later_calls = 0;
struct sigaction g_before_later;

void OuterHandler(int, siginfo_t*, void*) { siglongjmp(g_outer_jump, 1); }

void LaterHandler(int sig, siginfo_t* info, void* ucontext) {
  g_later_calls = g_later_calls + 1;
  if (g_later_calls > 1) siglongjmp(g_outer_jump, 2);  // came round again
  ChainSignal(g_before_later, sig, info, ucontext);
}

TEST(FaultDispatcherTest, HandlerInstalledAfterTheDispatcherIsNotChainedInACircle) {
  struct sigaction outer = {}, saved = {}, later = {};
  outer.sa_sigaction = OuterHandler;
  outer.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &outer, &saved);
  int data = 0;
  FaultDispatcher::Install(Decline, &data);
  later.sa_sigaction = LaterHandler;
  later.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &later, &g_before_later);
  FaultDispatcher::Uninstall(Decline, &data);
  FaultDispatcher::Install(Decline, &data);

  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  g_later_calls = 0;
  const int jumped = sigsetjmp(g_outer_jump, 1);
  if (jumped == 0) {
    ReadNoAccessPage(page);
  }
  ExpectedFaultTaken();
  EXPECT_EQ(jumped, 1);
  EXPECT_EQ(g_later_calls, 1);

  // Undone in the order it was made.
  sigaction(SIGSEGV, &g_before_later, nullptr);
  FaultDispatcher::Uninstall(Decline, &data);
  struct sigaction current = {};
  sigaction(SIGSEGV, nullptr, &current);
  EXPECT_EQ(current.sa_sigaction, OuterHandler);
  sigaction(SIGSEGV, &saved, nullptr);
  munmap(page, 4096);
}

TEST(FaultDispatcherTest, NinthCallbackIsIgnoredAndSlotsCloseUp) {
  int data[10];
  for (int i = 0; i < 9; ++i) FaultDispatcher::Install(Decline, &data[i]);
  EXPECT_EQ(FaultDispatcher::callback_count(), FaultDispatcher::kMaxCallbacks);
  FaultDispatcher::Uninstall(Decline, &data[3]);
  EXPECT_EQ(FaultDispatcher::callback_count(), 7);
  FaultDispatcher::Uninstall(Decline, &data[8]);  // never registered
  EXPECT_EQ(FaultDispatcher::callback_count(), 7);
  for (int i = 0; i < 9; ++i) FaultDispatcher::Uninstall(Decline, &data[i]);
  EXPECT_EQ(FaultDispatcher::callback_count(), 0);
}

}  // namespace
}  // namespace cvr::cpu

namespace cvr::cpu {
namespace {

// A bus error is no access violation: the page's backing is gone (here a
// file with no bytes behind the page), and the page still reads as
// writable, so serving it as a write-watch retry would re-run the access
// forever. It must reach the earlier handler, which ends the process.
TEST(FaultDispatcherDeathTest, BusErrorInGuestMemoryIsNotRetried) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        GuestMemory memory;
        if (memory.MapAddressSpace() != 0) std::_Exit(3);
        int fd = memfd_create("bus_error_test", 0);
        uint8_t* page = memory.TranslateVirtual<uint8_t>(0x90000000);
        if (mmap(page, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) != page) {
          std::_Exit(4);
        }
        alarm(10);  // a retry loop ends with SIGALRM instead
        *reinterpret_cast<volatile uint8_t*>(page) = 1;
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

// A host jump into guest memory faults on the fetch (guest pages are never
// executable); the page is writable, but a fetch is not retried: the fault
// reaches the earlier handler, which ends the process.
TEST(FaultDispatcherDeathTest, FetchFromGuestMemoryIsNotRetried) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        GuestMemory memory;
        if (memory.MapAddressSpace() != 0) std::_Exit(3);
        uint8_t* page = memory.TranslateVirtual<uint8_t>(0x10000);
        if (!memory.heap_00().AllocFixed(0x10000, 0x1000, 0, kHeapAllocReserveCommit,
                                         kHeapProtectReadWrite)) {
          std::_Exit(4);
        }
        page[0] = 0xC3;  // ret
        alarm(10);  // a retry loop ends with SIGALRM instead
        reinterpret_cast<void (*)()>(page)();
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
}  // namespace cvr::cpu
