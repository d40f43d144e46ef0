/*
 * Pins the byte layout of GuestContext and the life of a GuestThread, because generated code
 * reaches the context by fixed byte offsets and not by field name. The fixture maps guest memory
 * and prepares a GuestCpu over fake parts before a test builds threads on them. One test reads a
 * fresh thread's context at literal offsets; a table of single-field writes checks a bare context
 * and needs no fixture. The other tests cover the host-derived thread id, the current-thread
 * pointer and the guest addresses that alias physical pages.
 */
#include "calvora/cpu/guest_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "calvora/cpu/fake_cpu_parts.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu {
namespace {

using testing::FakeParts;
using testing::ScopedFakeFactories;

class GuestThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapping comes first because cpu_ works on memory_. A fatal failure in SetUp makes gtest skip
    // the test body, so no test runs on unmapped memory.
    ASSERT_EQ(memory_.MapAddressSpace(), 0);
    ASSERT_TRUE(cpu_.Prepare());
  }
  std::unique_ptr<GuestThread> MakeThread(uint32_t id = 0x100) {
    // The stack spans 0x7FFF0000 up to 0x80000000, which is 0x10000 bytes, and the PCR starts
    // 0x1000 below its low end.
    return std::make_unique<GuestThread>(&cpu_, id, 0x7FFF0000, 0x10000, 0x80000000, 0x7FFF0000,
                                         0x7FFEF000);
  }

  // Declaration order matters: fakes_ points at parts_ and cpu_ at memory_. Members are destroyed
  // in reverse, so cpu_ goes while the others still exist.
  FakeParts parts_;
  ScopedFakeFactories fakes_{&parts_};
  GuestMemory memory_;
  GuestCpu cpu_{&memory_};
};

uint64_t Read64(const GuestContext* context, size_t offset) {
  uint64_t value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(context) + offset, 8);
  return value;
}

TEST_F(GuestThreadTest, NewContextHoldsOnlyTheFixedFields) {
  auto thread = MakeThread();
  const GuestContext* context = thread->context();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(context) % 64, 0u);
  // Host fields, by byte offset as generated code reads them.
  EXPECT_EQ(Read64(context, 0x000), reinterpret_cast<uint64_t>(thread.get()));
  EXPECT_EQ(Read64(context, 0x008), reinterpret_cast<uint64_t>(memory_.virtual_membase()));
  EXPECT_EQ(Read64(context, 0xA50), reinterpret_cast<uint64_t>(&GetGlobalLock()));
  EXPECT_EQ(Read64(context, 0xA60), reinterpret_cast<uint64_t>(&cpu_));
  EXPECT_EQ(Read64(context, 0xA70), reinterpret_cast<uint64_t>(memory_.physical_membase()));
  uint32_t thread_id;
  std::memcpy(&thread_id, reinterpret_cast<const uint8_t*>(context) + 0xA4C, 4);
  EXPECT_EQ(thread_id, 0x100u);
  EXPECT_EQ(Read64(context, 0x020 + 8 * 1), 0x80000000u);   // r1 = stack base
  EXPECT_EQ(Read64(context, 0x020 + 8 * 13), 0x7FFEF000u);  // r13 = PCR
  // Every other byte is zero.
  const struct {
    // The 16-byte entry covers the two adjacent pointers at 0x000 and 0x008; 0x028 is r1 and 0x088
    // is r13. Padding counts as "other", so it must be zero too.
    size_t offset, size;
  } set_fields[] = {{0x000, 16}, {0x028, 8}, {0x088, 8}, {0xA4C, 4}, {0xA50, 8}, {0xA60, 8},
                    {0xA70, 8}};
  const auto* bytes = reinterpret_cast<const uint8_t*>(context);
  for (size_t i = 0; i < sizeof(GuestContext); ++i) {
    bool in_set_field = false;
    for (const auto& field : set_fields) {
      in_set_field |= i >= field.offset && i < field.offset + field.size;
    }
    if (!in_set_field) {
      ASSERT_EQ(bytes[i], 0) << "offset " << std::hex << i;
    }
  }
}

struct RegisterWriteCase {
  const char* name;
  void (*write)(GuestContext* context);
  size_t first_byte;
  size_t byte_count;
};

// Offsets follow from the array strides: r31 is 0x020 + 31 * 8 = 0x118 and v127 is 0x220 + 127 *
// 16 = 0xA10.
const RegisterWriteCase kRegisterWriteCases[] = {
    {"lr", [](GuestContext* c) { c->lr = ~0ull; }, 0x010, 8},
    {"ctr", [](GuestContext* c) { c->ctr = ~0ull; }, 0x018, 8},
    {"r0", [](GuestContext* c) { c->r[0] = ~0ull; }, 0x020, 8},
    {"r31", [](GuestContext* c) { c->r[31] = ~0ull; }, 0x118, 8},
    {"f0", [](GuestContext* c) { std::memset(&c->f[0], 0xFF, 8); }, 0x120, 8},
    {"f31", [](GuestContext* c) { std::memset(&c->f[31], 0xFF, 8); }, 0x218, 8},
    {"v0", [](GuestContext* c) { std::memset(&c->v[0], 0xFF, 16); }, 0x220, 16},
    {"v127", [](GuestContext* c) { std::memset(&c->v[127], 0xFF, 16); }, 0xA10, 16},
    {"ca", [](GuestContext* c) { c->xer_ca = 0xFF; }, 0xA20, 1},
    {"cr0_lt", [](GuestContext* c) { c->cr[0].lt = 0xFF; }, 0xA24, 1},
    {"cr7_so", [](GuestContext* c) { c->cr[7].so = 0xFF; }, 0xA43, 1},
    {"fpscr", [](GuestContext* c) { c->fpscr = ~0u; }, 0xA44, 4},
    {"sat", [](GuestContext* c) { c->vscr_sat = 0xFF; }, 0xA48, 1},
    {"lock_state", [](GuestContext* c) { c->global_lock_state = ~0ull; }, 0xA58, 8},
    {"extern_argument", [](GuestContext* c) { c->extern_argument = ~0ull; }, 0xA68, 8},
};

class RegisterWriteTest : public ::testing::TestWithParam<RegisterWriteCase> {};

TEST_P(RegisterWriteTest, ChangesExactlyItsBytes) {
  const RegisterWriteCase& c = GetParam();
  // Value-initialised, so the bytes start at zero and any 0xFF outside the range is a spilled
  // write.
  auto context = std::make_unique<GuestContext>();
  c.write(context.get());
  const auto* bytes = reinterpret_cast<const uint8_t*>(context.get());
  for (size_t i = 0; i < sizeof(GuestContext); ++i) {
    const bool inside = i >= c.first_byte && i < c.first_byte + c.byte_count;
    ASSERT_EQ(bytes[i], inside ? 0xFF : 0x00) << "offset " << std::hex << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, RegisterWriteTest, ::testing::ValuesIn(kRegisterWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuestThreadTest, AnyThreadIdBecomesTheHostIdWithBit31) {
  auto thread = MakeThread(0xFFFFFFFF);
  EXPECT_EQ(thread->thread_id(), uint32_t(gettid()) | 0x80000000u);
  EXPECT_EQ(thread->context()->thread_id, thread->thread_id());
}

TEST_F(GuestThreadTest, DestroyingTheCurrentThreadClearsIt) {
  auto other = MakeThread(1);
  auto thread = MakeThread(2);
  GuestThread::SetCurrent(thread.get());
  // Destroying a thread that is not current must leave the pointer alone; only the current one's
  // end clears it.
  other.reset();
  EXPECT_EQ(GuestThread::GetCurrent(), thread.get());
  thread.reset();
  EXPECT_EQ(GuestThread::GetCurrent(), nullptr);
}

TEST_F(GuestThreadTest, StackAndControlRegionAreUsableThroughTheAlias) {
  auto thread = MakeThread();
  // 0x7F000000.. has no heap; it aliases the physical pages heap C0 committed.
  auto* pcr = memory_.TranslateVirtual<uint32_t>(thread->pcr_address());
  pcr[0] = 0x12345678;
  // 0x7FFEF000 - 0x7F000000 = 0x00FEF000, the same physical page.
  EXPECT_EQ(memory_.TranslatePhysical<uint32_t>(0x00FEF000)[0], 0x12345678u);
  auto* stack_top = memory_.TranslateVirtual<uint64_t>(thread->stack_base() - 8);
  *stack_top = 0xAB;
  // The top slot, 0x7FFFFFF8, is physical 0x00FFFFF8, seen here through heap C0.
  EXPECT_EQ(memory_.TranslateVirtual<uint64_t>(0xC0FFFFF8)[0], 0xABu);
}

}  // namespace
}  // namespace cvr::cpu
