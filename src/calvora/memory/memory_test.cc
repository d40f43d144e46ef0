/*
 * Tests the guest address space as a whole: which heap owns an address, which views alias each
 * other, what mapping leaves committed, and what remains after destruction. Fixture tests each get
 * a freshly mapped GuestMemory, while the lifetime and zero-page tests build their own. A process
 * holds one MMIO handler at a time, so an instance must be gone before another can map
 * successfully. Descriptors and mappings are counted through /proc to find what a round leaves
 * behind.
 */
#include "calvora/memory/memory.h"

#include <dirent.h>
#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include "calvora/memory/mmio.h"

DECLARE_bool(protect_zero);

namespace cvr {
namespace {

class GuestMemoryTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running on an unmapped space.
  void SetUp() override { ASSERT_EQ(memory_.MapAddressSpace(), 0); }
  GuestMemory memory_;
};

struct HeapCase {
  uint32_t address;
  const char* heap;  // name of the expected heap, "" for none
};

// The first and last address of each range, so a bound that is off by one changes an answer.
const HeapCase kHeapCases[] = {
    {0x00000000, "00"}, {0x3FFFFFFF, "00"}, {0x40000000, "40"}, {0x7EFFFFFF, "40"},
    {0x7F000000, ""},   {0x7FFFFFFF, ""},   {0x80000000, "80"}, {0x8FFFFFFF, "80"},
    {0x90000000, "90"}, {0x9FFFFFFF, "90"}, {0xA0000000, "A0"}, {0xBFFFFFFF, "A0"},
    {0xC0000000, "C0"}, {0xDFFFFFFF, "C0"}, {0xE0000000, "E0"}, {0xFFCFFFFF, "E0"},
    {0xFFD00000, ""},   {0xFFFFFFFF, ""},
};

TEST_F(GuestMemoryTest, HeapForAddressBoundaries) {
  const struct {
    const char* name;
    BaseHeap* heap;
  } heaps[] = {{"00", &memory_.heap_00()}, {"40", &memory_.heap_40()},
               {"80", &memory_.heap_80()}, {"90", &memory_.heap_90()},
               {"A0", &memory_.heap_a0()}, {"C0", &memory_.heap_c0()},
               {"E0", &memory_.heap_e0()}};
  for (const HeapCase& c : kHeapCases) {
    BaseHeap* expected = nullptr;
    for (const auto& h : heaps) {
      // The empty name matches no heap and leaves the expected value null.
      if (std::strcmp(h.name, c.heap) == 0) expected = h.heap;
    }
    BaseHeap* heap = memory_.HeapForAddress(c.address);
    EXPECT_EQ(heap, expected) << std::hex << c.address;
    if (heap) {
      EXPECT_TRUE(heap->Contains(c.address)) << std::hex << c.address;
    }
  }
}

struct AliasCase {
  const char* name;
  uint64_t written;  // host offset from the virtual membase
  std::vector<uint64_t> aliases;
  std::vector<uint64_t> unrelated;
};

// Offsets from 0x100000000 up lie in the physical view. 0x7FFEF000 is 0xFEF000 into the stack
// alias, hence physical address 0xFEF000, seen again at 0xC0FEF000 and 0x100FEF000.
const AliasCase kAliasCases[] = {
    {"code_range", 0x80001230, {0x90001230}, {0x00001230, 0xA0001230}},
    {"physical_low",
     0x100000000 + 0x00345670,
     {0xA0345670, 0xC0345670, 0xE0345670, 0x7F345670},
     {0x80345670, 0x00345670}},
    {"stack_alias_below_16m", 0x7FFEF000, {0xC0FEF000, 0x100FEF000}, {0x8FFEF000}},
    {"physical_high", 0xDFF00010, {0xBFF00010, 0xFFF00010, 0x11FF00010}, {0x7FF00010}},
    {"last_physical_word", 0xDFFFFFFC, {0xBFFFFFFC, 0xFFFFFFFC, 0x11FFFFFFC}, {0x9FFFFFFC}},
};

class AliasTest : public GuestMemoryTest, public ::testing::WithParamInterface<AliasCase> {
 protected:
  // Commits the page of a host offset from the virtual membase unless it is
  // writable already: through its heap, or through heap A0 for an offset of
  // the physical membase.
  void EnsureCommitted(uint64_t offset) {
    size_t length = 0;
    uint32_t protect = 0;
    if (HostQueryProtect(memory_.virtual_membase() + offset, &length, &protect) &&
        protect == kHeapProtectReadWrite) {
      return;
    }
    // Physical offsets go through heap A0: 0x11FF00010 becomes 0xA0000000 + 0x1FF00010 =
    // 0xBFF00010.
    const uint32_t address = offset >= 0x100000000ull
                                 ? 0xA0000000u + uint32_t(offset - 0x100000000ull)
                                 : uint32_t(offset);
    BaseHeap* heap = memory_.HeapForAddress(address);
    ASSERT_NE(heap, nullptr) << std::hex << offset;
    // Rounds down to the heap's own page size. Heap C0 has 16 MiB pages, so 0xDFF00010 loses
    // 0xF00010 and gives 0xDF000000.
    const uint32_t page = address - (address - heap->heap_base()) % heap->page_size();
    ASSERT_TRUE(heap->AllocFixed(page, 1, 0, kHeapAllocReserveCommit, kHeapProtectReadWrite))
        << std::hex << offset;
  }
};

TEST_P(AliasTest, WriteThroughOneViewReadsThroughEveryAlias) {
  const AliasCase& c = GetParam();
  uint8_t* base = memory_.virtual_membase();
  // The written page comes first: committing it opens its aliases as well, including 0xFFF00010,
  // which no heap owns and which could not be committed by its own address.
  EnsureCommitted(c.written);
  for (uint64_t offset : c.aliases) EnsureCommitted(offset);
  for (uint64_t offset : c.unrelated) EnsureCommitted(offset);
  // Nonzero and different in each case, so an untouched page cannot match by chance: 0x80001230
  // gives 0xA5001230.
  uint32_t value = 0xA5000000u | uint32_t(c.written & 0xFFFFFF);
  std::memcpy(base + c.written, &value, 4);
  for (uint64_t alias : c.aliases) {
    uint32_t read = 0;
    std::memcpy(&read, base + alias, 4);
    EXPECT_EQ(read, value) << std::hex << alias;
  }
  for (uint64_t other : c.unrelated) {
    uint32_t read = 1;
    std::memcpy(&read, base + other, 4);
    EXPECT_NE(read, value) << std::hex << other;
  }
}

INSTANTIATE_TEST_SUITE_P(Views, AliasTest, ::testing::ValuesIn(kAliasCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuestMemoryTest, MembasesAndFixedAreas) {
  // The handler cuts fault addresses to 32 bits, which gives guest addresses only on such a base.
  EXPECT_EQ(uintptr_t(memory_.virtual_membase()) % 0x100000000ull, 0u);
  EXPECT_EQ(memory_.physical_membase(), memory_.virtual_membase() + 0x100000000ull);
  EXPECT_EQ(memory_.name().rfind(L"Local\\calvora_memory_", 0), 0u);
  // The zero page is committed read/write without protect_zero.
  EXPECT_EQ(memory_.TranslateVirtual<volatile uint32_t>(0)[0], 0u);
  EXPECT_TRUE(memory_.heap_00().page_table()[0].committed());
  EXPECT_EQ(memory_.heap_00().page_table()[0].region_page_count(), 16u);
  // Heap C0 committed its first 16 MiB page, and so the first 16 MiB of
  // physical memory.
  EXPECT_TRUE(memory_.heap_c0().page_table()[0].committed());
  // Record 0xFFF is the last 4 KiB page below 16 MiB, and 0x1000 the first one above.
  EXPECT_TRUE(memory_.physical_heap().page_table()[0xFFF].committed());
  EXPECT_TRUE(memory_.physical_heap().page_table()[0x1000].is_free());
  // Heap A0 holds a reserved, uncommitted range.
  size_t reserved = 0;
  for (const PageRecord& record : memory_.heap_a0().page_table()) {
    if (record.reserved() && !record.committed()) ++reserved;
  }
  EXPECT_EQ(reserved, 0x340000u / 0x1000u);
  EXPECT_NE(memory_.mmio_handler(), nullptr);
}

TEST_F(GuestMemoryTest, AccessibleRangesAreThoseTheHostAllows) {
  ASSERT_TRUE(memory_.heap_90().AllocFixed(0x90000000, 0x1000, 0, kHeapAllocReserveCommit,
                                           kHeapProtectRead));
  // 0x7FFEF000 + 0x11000 ends exactly at 0x80000000, while 0x7FFFFFF0 + 0x20 reaches 16 bytes into
  // heap 80.
  const struct {
    uint32_t address;
    uint32_t length;
    bool write;
    bool accessible;
  } cases[] = {
      {0x00000000, 0x10000, true, true},   // the zero page
      {0x0000FFFF, 2, false, false},       // runs past it
      {0x7FFEF000, 0x11000, true, true},   // the stack alias, to its top
      {0x7FFFFFF0, 0x20, true, false},     // and on into uncommitted heap 80
      {0x50000000, 1, false, false},       // nothing committed
      {0x90000000, 0x1000, false, true},   // read-only
      {0x90000000, 4, true, false},
      {0x12345678, 0, true, true},         // nothing to touch
  };
  for (const auto& c : cases) {
    EXPECT_EQ(memory_.IsAccessible(c.address, c.length, c.write), c.accessible)
        << std::hex << c.address << " + " << c.length << (c.write ? " write" : " read");
  }
}

// The handler is installed after the views are placed, so the second instance already has a base
// of its own when it fails, and its destructor gives the views back.
TEST_F(GuestMemoryTest, SecondGuestMemoryFailsAtTheMmioHandler) {
  GuestMemory second;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(second.MapAddressSpace(), 1);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Unable to install MMIO handlers"), std::string::npos) << log;
  EXPECT_NE(second.virtual_membase(), memory_.virtual_membase());
}

// The descriptor that opendir itself holds is counted too; it is there on each call, so
// comparisons still hold.
int CountOpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

int CountMappings() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  int count = 0;
  while (std::getline(maps, line)) {
    if (line.find("calvora_memory") != std::string::npos) ++count;
  }
  return count;
}

TEST(GuestMemoryLifetimeTest, MapsAndUnmapsRepeatedlyWithoutLeaks) {
  const int descriptors = CountOpenDescriptors();
  const int mappings = CountMappings();
  uint8_t* first_base = nullptr;
  int mapped = -1;  // the kernel merges neighbouring views, so count one round
  for (int i = 0; i < 20; ++i) {
    auto memory = std::make_unique<GuestMemory>();
    ASSERT_EQ(memory->MapAddressSpace(), 0) << i;
    if (!first_base) first_base = memory->virtual_membase();
    // A view left over from the round before would occupy this base and push the search on to the
    // next power of two.
    EXPECT_EQ(memory->virtual_membase(), first_base) << "space not given back, round " << i;
    ASSERT_TRUE(memory->heap_80().AllocFixed(0x80000000, 4, 0, kHeapAllocReserveCommit,
                                             kHeapProtectReadWrite));
    memory->TranslateVirtual<uint32_t>(0x80000000)[0] = uint32_t(i);
    if (mapped < 0) mapped = CountMappings();
    EXPECT_GT(mapped, mappings);
    EXPECT_EQ(CountMappings(), mapped) << i;
  }
  // Checked after the loop, when the last instance has been destroyed.
  EXPECT_EQ(CountOpenDescriptors(), descriptors);
  EXPECT_EQ(CountMappings(), mappings);
}

// A read of guest 0 under protect_zero must fault; the child dies of it.
TEST(GuestMemoryProtectZeroDeathTest, ReadOfGuestZeroFaults) {
  // Starts the test binary anew for the child rather than relying on a bare fork, which is
  // unreliable once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 3 means that mapping failed and 0 that the read went through; neither counts as
  // death by SIGSEGV. The volatile access keeps the read from being optimized away.
  EXPECT_EXIT(
      {
        FLAGS_protect_zero = true;
        GuestMemory memory;
        if (memory.MapAddressSpace() != 0) std::_Exit(3);
        volatile uint8_t value = memory.TranslateVirtual<volatile uint8_t>(0)[0];
        (void)value;
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(GuestMemoryProtectZeroTest, ZeroPageIsRecordedNoAccess) {
  FLAGS_protect_zero = true;
  GuestMemory memory;
  int result = memory.MapAddressSpace();
  // Restored before the assertion, which could return early and leave the flag set for later
  // tests.
  FLAGS_protect_zero = false;
  ASSERT_EQ(result, 0);
  size_t length = 0;
  uint32_t protect = 9;
  ASSERT_TRUE(HostQueryProtect(memory.virtual_membase(), &length, &protect));
  EXPECT_EQ(protect, 0u);
  // The pages above it were never committed: no access either.
  EXPECT_GE(length, 0x10000u);
  uint32_t guest_protect = 9;
  ASSERT_TRUE(memory.heap_00().QueryProtect(0, &guest_protect));
  EXPECT_EQ(guest_protect, 0u);
}

}  // namespace
}  // namespace cvr
