/*
 * Drives the heaps of a freshly mapped guest address space and compares what they answer, what
 * their page tables record and what the host allows. Most checks are table driven: a case array
 * holds the requests and the expected outcome, and one parameterized test replays each case.
 * Allocation cases check the address search, failure cases check the logged message and an
 * unchanged table, and host protection cases check every view that shows a page. Physical heap
 * cases also look at the parent heap's table. The last test builds two address spaces one after
 * the other, because table memory is handed on between them.
 */
#include "calvora/memory/heap.h"

#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "calvora/memory/memory.h"

// The flag is global to the process, so a test that turns it on has to turn it off again before
// anything can make the test return.
DECLARE_bool(scribble_heap);

namespace cvr {
namespace {

// Heap tests run on the heaps of a real guest address space.
class HeapTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test touches guest addresses that
  // were not mapped.
  void SetUp() override { ASSERT_EQ(memory_.MapAddressSpace(), 0); }

  // gtest builds a new fixture for each test, so every test and every table case starts from its
  // own address space and no reservation carries over.
  GuestMemory memory_;
};

// Runs `body` and answers what it logged.
template <typename Body>
std::string Logged(Body&& body) {
  ::testing::internal::CaptureStderr();
  // The capture must be ended by the call below before another can begin, so `body` must not call
  // Logged itself.
  body();
  return ::testing::internal::GetCapturedStderr();
}

// A range in guest bytes that is reserved, but not committed, before the allocation under test.
struct Reservation {
  uint32_t address;
  uint32_t size;
};

// One search for a free range: what is asked, what is already taken, and the one address the
// search must choose.
struct AllocCase {
  const char* name;
  uint32_t size;
  // 0 asks for no particular alignment; the test then leaves out its modulo check, which would
  // divide by zero.
  uint32_t alignment;
  bool top_down;
  std::vector<Reservation> taken;  // fixed reservations made first
  uint32_t expected_address;
  // The size in whole pages as QuerySize answers it, so a request for 1 byte expects 0x1000.
  uint32_t expected_region_size;
};

// Heap 90: base 0x90000000, 0x10000 pages of 4 KiB, last page index 0xFFFF.
// Cases print by name (a byte dump would read the struct's padding).
void PrintTo(const AllocCase& c, std::ostream* out) { *out << c.name; }

// Bottom-up, a used range of 0x5000 covers pages 0 to 4, so with alignment 0x4000 the start at
// page 4 is taken and page 8 (0x90008000) is next. Top-down, the end is aligned down before the
// size is taken off: for one page at alignment 0x10000, 0xFFFF becomes 0xFFF0, less 1 is 0xFFEF,
// and aligning that start gives 0xFFE0. So 0x9FFE0000 is expected, although one page at 0x9FFF0000
// would also end below the last page.
const AllocCase kAllocCases[] = {
    {"one_byte_gives_a_page", 1, 0, false, {}, 0x90000000, 0x1000},
    {"zero_bytes_give_a_page", 0, 0, false, {}, 0x90000000, 0x1000},
    {"bottom_up_skips_used_page", 0x1000, 0x1000, false, {{0x90000000, 0x1000}}, 0x90001000,
     0x1000},
    {"bottom_up_aligns_past_used_range", 0x1000, 0x4000, false, {{0x90000000, 0x5000}},
     0x90008000, 0x1000},
    {"top_down_keeps_last_page_free", 0x1000, 0, true, {}, 0x9FFFE000, 0x1000},
    // E - (E mod A) - S = 0xFFFE - 3 is odd; the start must still be aligned.
    {"top_down_odd_size_stays_aligned", 0x3000, 0x2000, true, {}, 0x9FFFA000, 0x3000},
    {"top_down_large_alignment", 0x1000, 0x10000, true, {}, 0x9FFE0000, 0x1000},
    {"top_down_below_used_range", 0x2000, 0x1000, true, {{0x9FFF0000, 0xF000}}, 0x9FFEE000,
     0x2000},
    // The range at 0xFFF8 meets the used page 0xFFF9: the next start is the
    // highest aligned one that ends before it.
    {"top_down_aligned_below_used_range", 0x2000, 0x4000, true, {{0x9FFF9000, 0x1000}},
     0x9FFF4000, 0x2000},
};

class HeapAllocTableTest : public HeapTest, public ::testing::WithParamInterface<AllocCase> {};

// Takes the case's ranges first, then allocates without a fixed address and checks the choice, the
// region size and that the memory can be written.
TEST_P(HeapAllocTableTest, FindsExpectedRange) {
  const AllocCase& c = GetParam();
  BaseHeap& heap = memory_.heap_90();
  for (const Reservation& r : c.taken) {
    // A reservation alone must keep the search away from these pages; they are never committed.
    ASSERT_TRUE(heap.AllocFixed(r.address, r.size, 0, kHeapAllocReserve, kHeapProtectReadWrite));
  }
  uint32_t address = 0;
  ASSERT_TRUE(heap.Alloc(c.size, c.alignment, kHeapAllocReserveCommit, kHeapProtectReadWrite,
                         c.top_down, &address));
  EXPECT_EQ(address, c.expected_address);
  if (c.alignment) {
    EXPECT_EQ(address % c.alignment, 0u);
  }
  uint32_t region_size = 0;
  ASSERT_TRUE(heap.QuerySize(address, &region_size));
  EXPECT_EQ(region_size, c.expected_region_size);
  // The committed pages are usable.
  memory_.TranslateVirtual<uint32_t>(address)[0] = 0x11223344;
  // If the host pages had not been opened along with the table entry, the write above would
  // already have faulted.
  EXPECT_EQ(memory_.TranslateVirtual<uint32_t>(address)[0], 0x11223344u);
}

// gtest builds the test name from this string, so case names must be unique and hold only letters,
// digits and underscores. The same goes for the other case tables.
INSTANTIATE_TEST_SUITE_P(SearchOrders, HeapAllocTableTest, ::testing::ValuesIn(kAllocCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks that each page of a region carries the whole region's description, so that any page leads
// back to the start and length.
TEST_F(HeapTest, PageRecordsDescribeTheRegion) {
  BaseHeap& heap = memory_.heap_90();
  uint32_t address = 0;
  // 0x2800 bytes are two and a half pages and round up to three, which is why pages 0 to 2 are
  // checked and page 3 must stay free.
  ASSERT_TRUE(heap.Alloc(0x2800, 0, kHeapAllocReserveCommit, 7, false, &address));
  ASSERT_EQ(address, 0x90000000u);
  const auto& table = heap.page_table();
  for (uint32_t page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    // Page numbers count from the heap base, so 0x90000000 is page 0.
    EXPECT_EQ(table[page].base_page(), 0u);
    EXPECT_EQ(table[page].region_page_count(), 3u);
    EXPECT_EQ(table[page].allocation_protect(), 7u);
    EXPECT_EQ(table[page].current_protect(), 7u);
    EXPECT_TRUE(table[page].reserved());
    EXPECT_TRUE(table[page].committed());
    EXPECT_EQ(table[page].unused, 0u);
  }
  EXPECT_TRUE(table[3].is_free());
}

TEST_F(HeapTest, ExecuteRequestsKeepReadAndWrite) {
  // 7 is read/write on the host and 5 read-only; neither loses access.
  BaseHeap& heap = memory_.heap_90();
  ASSERT_TRUE(heap.AllocFixed(0x90000000, 0x1000, 0, kHeapAllocReserveCommit, 7));
  ASSERT_TRUE(heap.AllocFixed(0x90001000, 0x1000, 0, kHeapAllocReserveCommit, 5));
  size_t length = 0;
  uint32_t host_protect = 0;
  ASSERT_TRUE(HostQueryProtect(memory_.TranslateVirtual(0x90000000), &length, &host_protect));
  EXPECT_EQ(host_protect, uint32_t(kHeapProtectReadWrite));
  ASSERT_TRUE(HostQueryProtect(memory_.TranslateVirtual(0x90001000), &length, &host_protect));
  EXPECT_EQ(host_protect, uint32_t(kHeapProtectRead));
  // This write and the read below go to the real host pages and would fault if either had lost its
  // access.
  memory_.TranslateVirtual<uint8_t>(0x90000000)[0] = 1;
  EXPECT_EQ(memory_.TranslateVirtual<volatile uint8_t>(0x90001000)[0], 0);
  // The table keeps the guest's own value 7, although the host was given 3 for the same page.
  uint32_t guest_protect = 0;
  ASSERT_TRUE(heap.QueryProtect(0x90000000, &guest_protect));
  EXPECT_EQ(guest_protect, 7u);
}

// A request that must be refused, with the state it needs beforehand. Setup and request are plain
// function pointers, so the lambdas in the table cannot capture anything.
struct FailureCase {
  const char* name;
  void (*setup)(BaseHeap& heap);
  // Passes on the heap's answer, which must be false.
  bool (*request)(BaseHeap& heap);
  // Looked for anywhere in the captured log, so prefixes or further lines around it do no harm.
  const char* message;
};

// Each entry reaches a different refusal. Setups ignore their results, so a setup that fails shows
// up only as a wrong answer or message in the request that follows.
const FailureCase kFailureCases[] = {
    {"alloc_range_too_small", [](BaseHeap&) {},
     [](BaseHeap& heap) {
       uint32_t a;
       return heap.AllocWithin(0x90000000, 0x90001000, 0x2000, 0, kHeapAllocReserveCommit, 3,
                               false, &a);
     },
     "BaseHeap::Alloc page count too big for requested range"},
    {"alloc_no_room",
     [](BaseHeap& heap) { heap.AllocFixed(0x90000000, 0x8000, 0, kHeapAllocReserve, 3); },
     [](BaseHeap& heap) {
       uint32_t a;
       return heap.AllocWithin(0x90000000, 0x90008000, 0x1000, 0, kHeapAllocReserveCommit, 3,
                               false, &a);
     },
     "BaseHeap::Alloc failed to find contiguous range"},
    {"fixed_out_of_range", [](BaseHeap&) {},
     [](BaseHeap& heap) {
       // The range would end at 0xA0001000, past the heap's last byte at 0x9FFFFFFF, though its
       // first page is valid.
       return heap.AllocFixed(0x9FFFF000, 0x2000, 0, kHeapAllocReserveCommit, 3);
     },
     "BaseHeap::AllocFixed passed out of range address range"},
    {"fixed_reserve_twice",
     [](BaseHeap& heap) { heap.AllocFixed(0x90002000, 0x1000, 0, kHeapAllocReserve, 3); },
     [](BaseHeap& heap) { return heap.AllocFixed(0x90001000, 0x2000, 0, kHeapAllocReserve, 3); },
     "BaseHeap::AllocFixed attempting to reserve an already reserved range"},
    // Neither reserve nor commit: nothing the host can be asked for.
    {"alloc_neither_reserve_nor_commit", [](BaseHeap&) {},
     [](BaseHeap& heap) {
       uint32_t a;
       return heap.AllocWithin(0x90000000, 0x90008000, 0x1000, 0, 0, 3, false, &a);
     },
     "BaseHeap::Alloc failed to alloc range from host"},
    {"fixed_neither_reserve_nor_commit", [](BaseHeap&) {},
     [](BaseHeap& heap) { return heap.AllocFixed(0x90000000, 0x1000, 0, 0, 3); },
     "BaseHeap::AllocFixed failed to alloc range from host"},
    {"release_inside_region",
     [](BaseHeap& heap) { heap.AllocFixed(0x90000000, 0x3000, 0, kHeapAllocReserveCommit, 3); },
     [](BaseHeap& heap) { return heap.Release(0x90001000); },
     "BaseHeap::Release failed because address is not a region start"},
    {"protect_spanning_regions",
     [](BaseHeap& heap) {
       // Two requests make two one-page regions side by side. A single request for 0x2000 would
       // make one region, and the Protect call would then not span anything.
       heap.AllocFixed(0x90000000, 0x1000, 0, kHeapAllocReserveCommit, 3);
       heap.AllocFixed(0x90001000, 0x1000, 0, kHeapAllocReserveCommit, 3);
     },
     [](BaseHeap& heap) { return heap.Protect(0x90000000, 0x2000, 1); },
     "BaseHeap::Protect failed due to request spanning regions"},
    {"protect_uncommitted",
     [](BaseHeap& heap) { heap.AllocFixed(0x90000000, 0x2000, 0, kHeapAllocReserve, 3); },
     [](BaseHeap& heap) { return heap.Protect(0x90000000, 0x2000, 1); },
     "BaseHeap::Protect failed due to uncommitted page"},
    {"query_size_outside", [](BaseHeap&) {},
     [](BaseHeap& heap) {
       uint32_t size = 1;
       // The size starts at 1 and the answer is false only if QuerySize refuses and also sets the
       // size to 0, so one result covers both.
       return heap.QuerySize(0xA0000000, &size) || size != 0;
     },
     "BaseHeap::QuerySize base page out of range"},
    {"query_protect_outside", [](BaseHeap&) {},
     [](BaseHeap& heap) {
       uint32_t protect;
       // One byte below the heap base, the nearest address that must be refused.
       return heap.QueryProtect(0x8FFFFFFF, &protect);
     },
     "BaseHeap::QueryProtect base page out of range"},
};

class HeapFailureTest : public HeapTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs the setup, copies the table, makes the request and requires that no record changed, so a
// refusal may not leave a half-made region behind.
TEST_P(HeapFailureTest, RefusesWithMessageAndKeepsTable) {
  const FailureCase& c = GetParam();
  BaseHeap& heap = memory_.heap_90();
  c.setup(heap);
  // A copy is needed because page_table() is a view of the live records and would change along
  // with them.
  const std::vector<PageRecord> before(heap.page_table().begin(), heap.page_table().end());
  // Starts as true so that the check below can pass only if the request really answered false.
  bool answer = true;
  std::string log = Logged([&] { answer = c.request(heap); });
  EXPECT_FALSE(answer);
  EXPECT_NE(log.find(c.message), std::string::npos) << log;
  ASSERT_EQ(heap.page_table().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    // Stops at the first difference instead of reporting up to 65536 pages.
    ASSERT_EQ(heap.page_table()[i].qword, before[i].qword) << "page " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, HeapFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A commit without a reserve on free pages is accepted with a warning and makes a region of its
// own, here pages 4 and 5.
TEST_F(HeapTest, CommitOfUnreservedPagesWarnsAndReserves) {
  BaseHeap& heap = memory_.heap_90();
  bool answer = false;
  std::string log = Logged(
      [&] { answer = heap.AllocFixed(0x90004000, 0x2000, 0, kHeapAllocCommit, 3); });
  EXPECT_TRUE(answer);
  EXPECT_NE(log.find("BaseHeap::AllocFixed attempting commit on unreserved page"),
            std::string::npos);
  const PageRecord& record = heap.page_table()[4];
  EXPECT_TRUE(record.reserved());
  EXPECT_TRUE(record.committed());
  EXPECT_EQ(record.base_page(), 4u);
  EXPECT_EQ(record.region_page_count(), 2u);
}

TEST_F(HeapTest, ProtectChangesHostAndQuery) {
  BaseHeap& heap = memory_.heap_90();
  ASSERT_TRUE(heap.AllocFixed(0x90010000, 0x2000, 0, kHeapAllocReserveCommit, 3));
  ASSERT_TRUE(heap.Protect(0x90010000, 0x2000, 1));
  uint32_t protect = 0;
  ASSERT_TRUE(heap.QueryProtect(0x90011000, &protect));
  EXPECT_EQ(protect, 1u);
  size_t length = 0;
  // 9 is no protection these tests expect, so an output that was never written cannot pass for a
  // right one.
  uint32_t host_protect = 9;
  ASSERT_TRUE(HostQueryProtect(memory_.TranslateVirtual(0x90010000), &length, &host_protect));
  EXPECT_EQ(host_protect, 1u);
  // The answered length is the run of equal protection from the address on, so it covers both
  // pages and stops before the uncommitted page after them.
  EXPECT_EQ(length, 0x2000u);
  // Protect changes only the current protection; the one given at allocation stays 3. Page 0x10 is
  // 0x10000 / 0x1000.
  EXPECT_EQ(heap.page_table()[0x10].allocation_protect(), 3u);
}

TEST_F(HeapTest, ReleaseFreesRegionAndAnswersItsSize) {
  BaseHeap& heap = memory_.heap_90();
  ASSERT_TRUE(heap.AllocFixed(0x90000000, 0x3000, 0, kHeapAllocReserveCommit, 3));
  uint32_t size = 0;
  ASSERT_TRUE(heap.Release(0x90000000, &size));
  EXPECT_EQ(size, 0x3000u);
  for (uint32_t page = 0; page < 3; ++page) EXPECT_TRUE(heap.page_table()[page].is_free());
  size_t length = 0;
  uint32_t host_protect = 9;
  ASSERT_TRUE(HostQueryProtect(memory_.TranslateVirtual(0x90000000), &length, &host_protect));
  // Release must close the host pages as well as free the records.
  EXPECT_EQ(host_protect, 0u);
  // The range can be had again.
  uint32_t address = 0;
  ASSERT_TRUE(heap.Alloc(0x3000, 0, kHeapAllocReserveCommit, 3, false, &address));
  EXPECT_EQ(address, 0x90000000u);
  // Touches the last byte of the third page, which faults unless the second allocation opened the
  // whole range again.
  memory_.TranslateVirtual<uint8_t>(address)[0x2FFF] = 5;
}

// Decommit takes a page's memory but leaves it reserved, and it can act on part of a region: page
// 0 keeps its commit.
TEST_F(HeapTest, DecommitClearsCommittedBitOnly) {
  BaseHeap& heap = memory_.heap_90();
  ASSERT_TRUE(heap.AllocFixed(0x90000000, 0x2000, 0, kHeapAllocReserveCommit, 3));
  ASSERT_TRUE(heap.Decommit(0x90001000, 0x1000));
  EXPECT_TRUE(heap.page_table()[0].committed());
  EXPECT_FALSE(heap.page_table()[1].committed());
  EXPECT_TRUE(heap.page_table()[1].reserved());
}

TEST_F(HeapTest, ScribbleFillsNewWritablePages) {
  FLAGS_scribble_heap = true;
  uint32_t address = 0;
  bool ok = memory_.heap_90().Alloc(0x2000, 0, kHeapAllocReserveCommit, 3, false, &address);
  // Reset before the first assertion, because a failed ASSERT returns from the test and would
  // leave the flag set for the tests after it.
  FLAGS_scribble_heap = false;
  ASSERT_TRUE(ok);
  const uint8_t* bytes = memory_.TranslateVirtual(address);
  // The step of 0x7FF samples five bytes over both pages: 0, 0x7FF, 0xFFE, 0x17FD and 0x1FFC.
  for (uint32_t i = 0; i < 0x2000; i += 0x7FF) EXPECT_EQ(bytes[i], 0xCD) << i;
  // A system block is zeroed whatever the flag says.
  FLAGS_scribble_heap = true;
  uint32_t block = memory_.AllocSystemBlock(720);
  FLAGS_scribble_heap = false;
  ASSERT_NE(block, 0u);
  // Checks the block's placement too: aligned to 32 bytes and below 0x40000000.
  EXPECT_EQ(block % 32, 0u);
  EXPECT_LT(block, 0x40000000u);
  for (uint32_t i = 0; i < 720; ++i) ASSERT_EQ(memory_.TranslateVirtual(block)[i], 0) << i;
}

// What the kernel lets the process do at a host address, as /proc/self/maps
// lists it: 1 read-only, 3 read/write, 0 no access (execute is ignored).
uint32_t KernelProtect(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  FILE* maps = std::fopen("/proc/self/maps", "r");
  // 9 stands for no answer, when the file cannot be opened or no mapping holds the address, and
  // differs from each real protection.
  if (!maps) return 9;
  uint32_t found = 9;
  unsigned long start = 0, end = 0;
  char perms[8] = {};
  char line[512];
  while (std::fgets(line, sizeof(line), maps)) {
    if (std::sscanf(line, "%lx-%lx %7s", &start, &end, perms) != 3) continue;
    // The end address in a maps line is the first byte after the mapping, so it does not belong to
    // it.
    if (at < start || at >= end) continue;
    // The field reads like "rw-p". Without read permission the page counts as no access, even if
    // it could be written.
    found = perms[0] != 'r' ? 0u : perms[1] == 'w' ? 3u : 1u;
    break;
  }
  std::fclose(maps);
  return found;
}

// One heap request of a protection case.
struct HeapStep {
  // kCommit asks for reserve and commit together, and kRelease uses the address alone, so its
  // other fields are given as 0.
  enum Kind { kReserve, kCommit, kProtect, kDecommit, kRelease } kind;
  uint32_t address;
  uint32_t size;
  uint32_t protect;
};

// The access wanted at one host byte after all steps have run.
struct HostExpectation {
  uint64_t offset;  // host offset from the virtual membase
  uint32_t protect;
};

// Steps run in order on one address space. With no steps, the case describes the state right after
// mapping.
struct HostProtectionCase {
  const char* name;
  std::vector<HeapStep> steps;
  std::vector<HostExpectation> expected;
};

void PrintTo(const HostProtectionCase& c, std::ostream* out) { *out << c.name; }

// 4 GiB is the first offset beyond the 32-bit guest range, which is why the expectations hold
// 64-bit offsets.
constexpr uint64_t kPhysical = 0x100000000ull;  // the physical membase's offset

// The expected offsets are raw host positions, not translated guest addresses. This matters for
// heap E0: committing physical 0x02000000 opens offset 0xE2000000, while the guest address
// 0xE2000000 belongs to physical 0x02001000. In the wider-protection case, heap 80 opens and then
// decommits its first 0x10000 bytes; page 0x1000 stays readable in both views because heap 90
// still holds it read-only, and page 0 closes.
const HostProtectionCase kHostProtectionCases[] = {
    {"nothing_committed_has_no_access",
     {},
     {{0x50000000, 0}, {0x60001230, 0}, {0x10000000, 0}, {0x80000000, 0}, {0x90000000, 0},
      {0xC1000000, 0}, {0xA1000000, 0}, {kPhysical + 0x1000000, 0},
      // The zero page, and the first 16 MiB of physical memory (heap C0's
      // fixed area) through each of its views, the stack's included.
      {0x00000000, 3}, {0x0000FFFF, 3}, {0x00010000, 0}, {0x7F000000, 3}, {0x7FFFFFFF, 3},
      {0xA0000000, 3}, {0xC0FFFFFF, 3}, {0xE0000000, 3}, {kPhysical, 3}}},
    {"reserve_only_has_no_access",
     {{HeapStep::kReserve, 0x90000000, 0x2000, 3}},
     {{0x90000000, 0}, {0x90001000, 0}}},
    {"commit_read_write_only_its_pages",
     {{HeapStep::kCommit, 0x90004000, 0x2000, 3}},
     {{0x90003FFF, 0}, {0x90004000, 3}, {0x90005FFF, 3}, {0x90006000, 0}}},
    // Heaps 80 and 90 show one backing: a page is reachable through both
    // views as far as either heap allows.
    {"commit_reaches_the_shared_view",
     {{HeapStep::kCommit, 0x80010000, 0x10000, 3}},
     {{0x90010000, 3}, {0x9001FFFF, 3}, {0x9000FFFF, 0}, {0x90020000, 0}}},
    {"shared_view_keeps_the_wider_protection",
     {{HeapStep::kCommit, 0x90001000, 0x1000, 1},
      {HeapStep::kCommit, 0x80000000, 0x10000, 3},
      {HeapStep::kDecommit, 0x80000000, 0x10000, 0}},
     {{0x80000000, 0}, {0x80001000, 1}, {0x90001000, 1}, {0x90002000, 0}}},
    {"shared_view_read_write_over_read_only",
     {{HeapStep::kCommit, 0x90001000, 0x1000, 1}, {HeapStep::kCommit, 0x80000000, 0x10000, 3}},
     {{0x80001000, 3}, {0x90001000, 3}, {0x90000000, 3}}},
    {"commit_read_only",
     {{HeapStep::kCommit, 0x40000000, 0x10000, 1}},
     {{0x40000000, 1}, {0x4000FFFF, 1}, {0x40010000, 0}}},
    {"commit_no_access",
     {{HeapStep::kCommit, 0x90000000, 0x1000, 0}},
     {{0x90000000, 0}}},
    {"protect_read_only_and_no_access",
     {{HeapStep::kCommit, 0x90000000, 0x3000, 3},
      {HeapStep::kProtect, 0x90001000, 0x1000, 1},
      {HeapStep::kProtect, 0x90002000, 0x1000, 0}},
     {{0x90000000, 3}, {0x90001000, 1}, {0x90002000, 0}}},
    {"protect_back_to_read_write",
     {{HeapStep::kCommit, 0x90000000, 0x1000, 3},
      {HeapStep::kProtect, 0x90000000, 0x1000, 0},
      {HeapStep::kProtect, 0x90000000, 0x1000, 3}},
     {{0x90000000, 3}}},
    {"decommit_ends_access",
     {{HeapStep::kCommit, 0x90000000, 0x2000, 3}, {HeapStep::kDecommit, 0x90001000, 0x1000, 0}},
     {{0x90000000, 3}, {0x90001000, 0}}},
    {"recommit_after_decommit",
     {{HeapStep::kCommit, 0x90000000, 0x2000, 3},
      {HeapStep::kDecommit, 0x90000000, 0x2000, 0},
      {HeapStep::kCommit, 0x90000000, 0x1000, 1}},
     {{0x90000000, 1}, {0x90001000, 0}}},
    {"release_ends_access",
     {{HeapStep::kCommit, 0x80000000, 0x20000, 3}, {HeapStep::kRelease, 0x80000000, 0, 0}},
     {{0x80000000, 0}, {0x8001FFFF, 0}}},
    {"physical_commit_reaches_every_alias",
     {{HeapStep::kCommit, 0xA2000000, 0x1000, 3}},
     {{0xA2000000, 3}, {0xC2000000, 3}, {0xE2000000, 3}, {kPhysical + 0x2000000, 3},
      {0xA2001000, 0}, {0xC2001000, 0}}},
    {"physical_commit_through_c0_reaches_a0",
     {{HeapStep::kCommit, 0xC3000000, 0x1000000, 1}},
     {{0xA3000000, 1}, {0xA3FFFFFF, 1}, {0xE3800000, 1}, {kPhysical + 0x3000000, 1},
      {0xA4000000, 0}}},
    {"physical_protect_reaches_every_alias",
     {{HeapStep::kCommit, 0xA2000000, 0x2000, 3}, {HeapStep::kProtect, 0xA2001000, 0x1000, 1}},
     {{0xA2000000, 3}, {0xA2001000, 1}, {0xC2001000, 1}, {0xE2001000, 1},
      {kPhysical + 0x2001000, 1}}},
    {"physical_release_reaches_every_alias",
     {{HeapStep::kCommit, 0xA2000000, 0x1000, 3}, {HeapStep::kRelease, 0xA2000000, 0, 0}},
     {{0xA2000000, 0}, {0xC2000000, 0}, {0xE2000000, 0}, {kPhysical + 0x2000000, 0}}},
    {"physical_decommit_below_16m_closes_the_stack_view",
     {{HeapStep::kDecommit, 0xC0000000, 0x1000000, 0}},
     {{0x7FFF0000, 0}, {0x7F000000, 0}, {0xA0000000, 0}, {0xE0FFF000, 0}, {kPhysical, 0}}},
};

class HostProtectionTest : public HeapTest,
                           public ::testing::WithParamInterface<HostProtectionCase> {};

// Replays the steps and then asks about each expected byte twice, once through HostQueryProtect
// and once through the kernel's own list.
TEST_P(HostProtectionTest, HostPagesFollowTheTable) {
  const HostProtectionCase& c = GetParam();
  for (const HeapStep& step : c.steps) {
    // The heap is looked up for each step, so one case can mix requests to heaps that share a
    // backing.
    BaseHeap* heap = memory_.HeapForAddress(step.address);
    ASSERT_NE(heap, nullptr);
    bool done = false;
    switch (step.kind) {
      case HeapStep::kReserve:
        done = heap->AllocFixed(step.address, step.size, 0, kHeapAllocReserve, step.protect);
        break;
      case HeapStep::kCommit:
        // After a decommit the pages are still reserved, and this combined request must be
        // accepted over them, unlike the plain reserve that the fixed_reserve_twice case expects
        // to be refused.
        done = heap->AllocFixed(step.address, step.size, 0, kHeapAllocReserveCommit,
                                step.protect);
        break;
      case HeapStep::kProtect:
        done = heap->Protect(step.address, step.size, step.protect);
        break;
      case HeapStep::kDecommit:
        done = heap->Decommit(step.address, step.size);
        break;
      case HeapStep::kRelease:
        done = heap->Release(step.address);
        break;
    }
    // Later steps and all expectations build on this one, so the test ends here if it was refused.
    ASSERT_TRUE(done) << "step at " << std::hex << step.address;
  }
  for (const HostExpectation& e : c.expected) {
    SCOPED_TRACE(::testing::Message() << std::hex << e.offset);
    // Added to the membase directly so that the physical view and the raw E0 offsets can be
    // reached.
    uint8_t* host = memory_.virtual_membase() + e.offset;
    size_t length = 0;
    uint32_t booked = 9;
    ASSERT_TRUE(HostQueryProtect(host, &length, &booked));
    EXPECT_EQ(booked, e.protect);
    // The kernel's answer catches a page whose recorded protection was never applied, or was
    // changed behind the record.
    EXPECT_EQ(KernelProtect(host), e.protect);
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, HostProtectionTest, ::testing::ValuesIn(kHostProtectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A guest address and the physical address its allocation must take in the parent heap.
struct PinCase {
  const char* name;
  uint32_t guest_address;
  uint32_t physical_address;
};

// For A0 and C0 the physical address is the offset from the heap base. E0 adds one page:
// 0xE2000000 - 0xE0000000 + 0x1000 = 0x02001000.
const PinCase kPinCases[] = {
    // Above the first 16 MiB, which heap C0 commits when the space is mapped.
    {"a0", 0xA2000000, 0x02000000},
    {"c0", 0xC4000000, 0x04000000},
    {"e0_is_offset_by_a_page", 0xE2000000, 0x02001000},
};

class PhysicalPinTest : public HeapTest, public ::testing::WithParamInterface<PinCase> {};

// Allocates one page at a fixed guest address and looks for it in the physical heap's table, which
// is indexed by physical address / 0x1000.
TEST_P(PhysicalPinTest, FixedAllocationPinsPhysicalPages) {
  const PinCase& c = GetParam();
  BaseHeap* heap = memory_.HeapForAddress(c.guest_address);
  ASSERT_NE(heap, nullptr);
  ASSERT_TRUE(heap->AllocFixed(c.guest_address, 0x1000, 0, kHeapAllocReserveCommit, 3));
  const auto& parent = memory_.physical_heap().page_table();
  const PageRecord& record = parent[c.physical_address / 0x1000];
  EXPECT_TRUE(record.committed());
  EXPECT_EQ(record.base_page(), c.physical_address / 0x1000);
  // The page before must be free, which catches a mapping that is off by one page: for E0, page
  // 0x2001 is taken and 0x2000 is not.
  EXPECT_TRUE(parent[c.physical_address / 0x1000 - 1].is_free());
}

INSTANTIATE_TEST_SUITE_P(Heaps, PhysicalPinTest, ::testing::ValuesIn(kPinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any address inside heap A0 is accepted; what is checked is that the parent holds the same page,
// that both views show the same bytes, and that a release frees the parent's page too.
TEST_F(HeapTest, PhysicalAllocComesFromTheParentTop) {
  PhysicalHeap& heap = memory_.heap_a0();
  uint32_t address = 0;
  ASSERT_TRUE(heap.Alloc(0x1000, 0, kHeapAllocReserveCommit, 3, false, &address));
  EXPECT_GE(address, 0xA0000000u);
  EXPECT_LT(address, 0xC0000000u);
  const uint32_t physical = heap.GetPhysicalAddress(address);
  EXPECT_TRUE(memory_.physical_heap().page_table()[physical / 0x1000].committed());
  // The same bytes through the physical membase.
  memory_.TranslateVirtual<uint32_t>(address)[0] = 0xCAFEF00D;
  EXPECT_EQ(memory_.TranslatePhysical<uint32_t>(physical)[0], 0xCAFEF00Du);
  uint32_t size = 0;
  ASSERT_TRUE(heap.Release(address, &size));
  EXPECT_TRUE(memory_.physical_heap().page_table()[physical / 0x1000].is_free());
}


// Like FailureCase, but typed for PhysicalHeap, so that a setup can reach both its own methods and
// the BaseHeap ones beneath them.
struct PhysicalFailureCase {
  const char* name;
  void (*setup)(PhysicalHeap& heap);
  bool (*request)(PhysicalHeap& heap);
  const char* message;
};

// Heap A0 over the physical heap. Physical pages below 16 MiB are already
// taken by heap C0's fixed area.
const PhysicalFailureCase kPhysicalFailureCases[] = {
    {"parent_refuses_fixed", [](PhysicalHeap&) {},
     [](PhysicalHeap& heap) {
       // Guest 0xA0100000 is physical 0x00100000, which lies in the area already taken, so the
       // parent refuses before this heap's table is touched.
       return heap.AllocFixed(0xA0100000, 0x1000, 0, kHeapAllocReserve, 3);
     },
     "PhysicalHeap::Alloc unable to alloc physical memory in parent heap"},
    {"parent_refuses_within", [](PhysicalHeap&) {},
     [](PhysicalHeap& heap) {
       uint32_t a;
       // Two pages cannot fit into a window of 0x1000 bytes; the parent finds this out, but the
       // message looked for is the physical heap's.
       return heap.AllocWithin(0xA1000000, 0xA1001000, 0x2000, 0, kHeapAllocReserveCommit, 3,
                               true, &a);
     },
     "PhysicalHeap::Alloc unable to alloc physical memory in parent heap"},
    {"pin_refused",
     // This heap's own table holds the page; the parent's is free.
     [](PhysicalHeap& heap) {
       // The qualified call skips the override, so only this heap's table is written. That is how
       // the two tables are made to disagree.
       heap.BaseHeap::AllocFixed(0xA1000000, 0x1000, 0, kHeapAllocReserve, 3);
     },
     [](PhysicalHeap& heap) {
       return heap.AllocFixed(0xA1000000, 0x1000, 0, kHeapAllocReserve, 3);
     },
     "PhysicalHeap::Alloc unable to pin physical memory in physical heap"},
    {"release_refused_by_parent",
     [](PhysicalHeap& heap) {
       // The region starts at 0xA1000000, and the request releases its second page, which is no
       // region start in the parent.
       heap.AllocFixed(0xA1000000, 0x2000, 0, kHeapAllocReserveCommit, 3);
     },
     [](PhysicalHeap& heap) { return heap.Release(0xA1001000, nullptr); },
     "PhysicalHeap::Release failed due to parent heap failure"},
    {"protect_refused_by_parent",
     [](PhysicalHeap& heap) { heap.AllocFixed(0xA1000000, 0x1000, 0, kHeapAllocReserve, 3); },
     [](PhysicalHeap& heap) { return heap.Protect(0xA1000000, 0x1000, 1); },
     "PhysicalHeap::Protect failed due to parent heap failure"},
};

void PrintTo(const PhysicalFailureCase& c, std::ostream* out) { *out << c.name; }

class PhysicalFailureTest : public HeapTest,
                            public ::testing::WithParamInterface<PhysicalFailureCase> {};

// Compares only heap A0's own records before and after; the parent's table is not part of this
// check.
TEST_P(PhysicalFailureTest, RefusesWithMessageAndKeepsOwnTable) {
  const PhysicalFailureCase& c = GetParam();
  PhysicalHeap& heap = memory_.heap_a0();
  c.setup(heap);
  const std::vector<PageRecord> before(heap.page_table().begin(), heap.page_table().end());
  bool answer = true;
  std::string log = Logged([&] { answer = c.request(heap); });
  EXPECT_FALSE(answer);
  EXPECT_NE(log.find(c.message), std::string::npos) << log;
  for (size_t i = 0; i < before.size(); ++i) {
    ASSERT_EQ(heap.page_table()[i].qword, before[i].qword) << "page " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, PhysicalFailureTest,
                         ::testing::ValuesIn(kPhysicalFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cvr

namespace cvr {
namespace {

// A heap's table memory goes on to the next heap of its size; that heap must
// start all free however the last one wrote it (a few runs, or more
// scattered writes than are listed one by one).
TEST(PageTableTest, NextHeapStartsAllFree) {
  // PageTable has a limit of 64 written runs, so 4 scattered regions stay under it and 200 go well
  // over.
  for (int scattered : {4, 200}) {
    SCOPED_TRACE(scattered);
    {
      // The inner scope destroys this address space before the next is built, so that its table
      // memory is there to be taken over.
      GuestMemory memory;
      ASSERT_EQ(memory.MapAddressSpace(), 0);
      VirtualHeap& heap = memory.heap_90();
      uint32_t address = 0;
      // Allocated top-down, so that records near the end of the table are written as well as those
      // near the start.
      ASSERT_TRUE(heap.Alloc(0x5000, 0, kHeapAllocReserveCommit, 3, true, &address));
      for (int i = 0; i < scattered; ++i) {
        // Regions lie 0x20 pages apart, so their records do not touch and cannot count as one run.
        // The last of 200 is at 0x918E0000, still inside the heap.
        ASSERT_TRUE(heap.AllocFixed(0x90000000 + i * 0x20000, 0x1000, 0, kHeapAllocReserve, 3));
      }
      // Page 0 was only reserved, never committed, and Decommit must accept that too.
      ASSERT_TRUE(heap.Decommit(0x90000000, 0x1000));
    }
    GuestMemory memory;
    ASSERT_EQ(memory.MapAddressSpace(), 0);
    size_t used = 0;
    // Adds 1 for each record with its reserved or committed bit set; a single one left over from
    // the first heap fails the test.
    for (const PageRecord& record : memory.heap_90().page_table()) used += !record.is_free();
    EXPECT_EQ(used, 0u);
  }
}

}  // namespace
}  // namespace cvr
