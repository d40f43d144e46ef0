/*
 * Exercises the host memory layer on real mappings: reserving, committing, protecting and
 * releasing pages, then mapping views of a shared section. The tests work around one fixed spot,
 * so each must give back what it mapped or a later one finds the space taken. Bytes are written
 * and read straight through the pointers, so a wrong protection can show up as a fault and not
 * just as a failed comparison.
 */
#include "calvora/memory/host_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

namespace cvr {
namespace {

// A spot far from anything the process maps on its own.
uint8_t* const kFixed = reinterpret_cast<uint8_t*>(0x5A0000000000ull);
constexpr size_t kSize = 0x100000;

TEST(HostMemoryTest, ReserveThenCommitThenRelease) {
  ASSERT_EQ(HostAllocFixed(kFixed, kSize, kHeapAllocReserve, kHeapProtectReadWrite), kFixed);
  size_t length = 0;
  // Starts nonzero, so the 0 expected below can only come from the query.
  uint32_t protect = 9;
  // The run is counted from the queried page, not from the base: 0x100000 - 0x5000 leaves 0xFB000
  // bytes.
  ASSERT_TRUE(HostQueryProtect(kFixed + 0x5000, &length, &protect));
  EXPECT_EQ(protect, 0u);  // reserved pages give no access
  EXPECT_EQ(length, kSize - 0x5000);

  // A second fixed mapping there never replaces the first.
  EXPECT_EQ(HostAllocFixed(kFixed, kSize, kHeapAllocReserve, kHeapProtectReadWrite), nullptr);
  // Starts on the reservation's last page and runs one page past it: a partial overlap is refused
  // too.
  EXPECT_EQ(HostAllocFixed(kFixed + kSize - 0x1000, 0x2000, kHeapAllocReserveCommit,
                           kHeapProtectReadWrite),
            nullptr);

  // Committing inside the reservation makes just those pages usable.
  ASSERT_EQ(HostAllocFixed(kFixed + 0x2000, 0x1800, kHeapAllocCommit, kHeapProtectAll),
            kFixed + 0x2000);
  kFixed[0x2000] = 1;
  // 0x2000 + 0x1800 ends at 0x3800, and rounding up to 0x4000 makes 0x3FFF the last usable byte.
  kFixed[0x3FFF] = 2;
  ASSERT_TRUE(HostQueryProtect(kFixed + 0x2000, &length, &protect));
  EXPECT_EQ(protect, uint32_t(kHeapProtectAll));
  EXPECT_EQ(length, 0x2000u);  // rounded up to whole pages
  ASSERT_TRUE(HostQueryProtect(kFixed + 0x1000, &length, &protect));
  EXPECT_EQ(protect, 0u);
  EXPECT_EQ(length, 0x1000u);

  // Splits the two-page run: the query from 0x2000 now ends where the read-only page starts.
  ASSERT_TRUE(HostProtect(kFixed + 0x3000, 0x1000, kHeapProtectRead));
  ASSERT_TRUE(HostQueryProtect(kFixed + 0x2000, &length, &protect));
  EXPECT_EQ(length, 0x1000u);
  EXPECT_EQ(kFixed[0x3FFF], 2);

  EXPECT_FALSE(HostRelease(kFixed + 0x1000));  // not a reservation's base
  EXPECT_TRUE(HostRelease(kFixed));
  EXPECT_FALSE(HostQueryProtect(kFixed, &length, &protect));
  // The space can be had again.
  ASSERT_EQ(HostAllocFixed(kFixed, 0x1000, kHeapAllocReserveCommit, kHeapProtectReadWrite),
            kFixed);
  EXPECT_EQ(kFixed[0], 0);
  EXPECT_TRUE(HostRelease(kFixed));
}

TEST(HostMemoryTest, ForeignMappingIsNotReplaced) {
  // MAP_FIXED_NOREPLACE makes mmap fail instead of replacing a mapping. Calling it directly keeps
  // this range out of the host layer's own records.
  void* foreign = mmap(kFixed, 0x2000, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  ASSERT_EQ(foreign, kFixed);
  kFixed[0] = 0x5A;
  EXPECT_EQ(HostAllocFixed(kFixed, 0x1000, kHeapAllocReserveCommit, kHeapProtectReadWrite),
            nullptr);
  EXPECT_EQ(kFixed[0], 0x5A);
  size_t length = 0;
  uint32_t protect = 0;
  // The host layer answers only for mappings it made, although this one is mapped and readable.
  EXPECT_FALSE(HostQueryProtect(kFixed, &length, &protect));
  EXPECT_FALSE(HostProtect(kFixed, 0x1000, kHeapProtectRead));
  munmap(foreign, 0x2000);
}

TEST(HostMemoryTest, BadRequestsAnswerNull) {
  // Each request breaks one rule: an unaligned address, no length, no allocation type, no mapping.
  EXPECT_EQ(HostAllocFixed(kFixed + 1, 0x1000, kHeapAllocReserve, 3), nullptr);
  EXPECT_EQ(HostAllocFixed(kFixed, 0, kHeapAllocReserve, 3), nullptr);
  EXPECT_EQ(HostAllocFixed(kFixed, 0x1000, 0, 3), nullptr);
  EXPECT_EQ(MapHostView(nullptr, kFixed, 0, 0x1000, 3), nullptr);
}

TEST(HostMemoryTest, ViewsOfOneSectionShareBytes) {
  HostMapping* mapping = CreateHostMapping(L"Local\\calvora_test_section_1", 0x20000, 7);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->name, L"Local\\calvora_test_section_1");
  // Both views show the section's second half, 0x10000 to 0x1FFFF, the first read/write and the
  // second read-only.
  uint8_t* first = static_cast<uint8_t*>(MapHostView(mapping, kFixed, 0x10000, 0x10000, 3));
  uint8_t* second =
      static_cast<uint8_t*>(MapHostView(mapping, kFixed + 0x100000, 0x10000, 0x10000, 1));
  ASSERT_EQ(first, kFixed);
  ASSERT_EQ(second, kFixed + 0x100000);
  EXPECT_EQ(MapHostView(mapping, kFixed + 0x8000, 0, 0x10000, 3), nullptr);  // overlaps
  CloseHostMapping(mapping);  // the views keep the section
  std::memcpy(first + 0x123, "alias", 6);
  EXPECT_STREQ(reinterpret_cast<const char*>(second + 0x123), "alias");
  size_t length = 0;
  uint32_t protect = 0;
  ASSERT_TRUE(HostQueryProtect(second, &length, &protect));
  EXPECT_EQ(protect, 1u);
  // A commit inside a view changes its protection; reserving there fails.
  EXPECT_EQ(HostAllocFixed(second, 0x1000, kHeapAllocReserve, 3), nullptr);
  EXPECT_EQ(HostAllocFixed(second, 0x1000, kHeapAllocCommit, 3), second);
  second[0] = 9;
  EXPECT_EQ(first[0], 9);
  EXPECT_FALSE(HostRelease(first));  // views go with UnmapHostView only
  EXPECT_TRUE(UnmapHostView(first));
  EXPECT_TRUE(UnmapHostView(second));
  EXPECT_FALSE(UnmapHostView(second));
}

}  // namespace
}  // namespace cvr
