/*
 * Checks the arena's allocation rules through its counters and the addresses it hands out: when a
 * new chunk is opened, how records are aligned, and what Rewind and ReleaseTail leave behind. Each
 * test builds its own arena, so no state passes between them. The chunk counts and byte totals
 * depend on the reserve and on the rounding of records, so a change to either shows up here.
 */
#include "calvora/cpu/chunk_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace cvr {
namespace {

constexpr size_t kMiB = 1024 * 1024;

// Addresses are compared as integers because C++ gives no dependable order to pointers from
// separate chunks.
uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(ChunkArena, SwitchesChunkWhenLessThanRequestPlusReserveIsLeft) {
  ChunkArena arena(4 * kMiB);
  uint8_t* a = static_cast<uint8_t*>(arena.Alloc(kMiB));
  uint8_t* b = static_cast<uint8_t*>(arena.Alloc(kMiB));
  uint8_t* c = static_cast<uint8_t*>(arena.Alloc(kMiB));
  EXPECT_EQ(b, a + kMiB);
  EXPECT_EQ(c, b + kMiB);
  EXPECT_EQ(arena.chunk_count(), 1u);
  // 1 MiB left is less than 1 MiB + 4096.
  uint8_t* d = static_cast<uint8_t*>(arena.Alloc(kMiB));
  EXPECT_EQ(arena.chunk_count(), 2u);
  EXPECT_TRUE(Addr(d) < Addr(a) || Addr(d) >= Addr(a) + 4 * kMiB);
  // The 1 MiB left unused at the end of the first chunk is not counted: the total is 3 MiB there
  // plus 1 MiB in the second.
  EXPECT_EQ(arena.total_used(), 4 * kMiB);
}

TEST(ChunkArena, RecordsAreSixteenByteAligned) {
  ChunkArena arena(64 * 1024);
  for (size_t n : {1, 3, 12, 17, 100, 7}) {
    void* p = arena.Alloc(n);
    EXPECT_EQ(Addr(p) % 16, 0u) << "after a request of " << n;
  }
}

TEST(ChunkArena, RequestLargerThanAChunkGetsItsOwn) {
  ChunkArena arena(64 * 1024);
  arena.Alloc(100);
  uint8_t* big = static_cast<uint8_t*>(arena.Alloc(256 * 1024));
  std::memset(big, 0xAB, 256 * 1024);  // all of it is ours
  uint8_t* after = static_cast<uint8_t*>(arena.Alloc(100));
  std::memset(after, 0xCD, 100);
  EXPECT_EQ(big[256 * 1024 - 1], 0xAB);
  EXPECT_GE(arena.chunk_count(), 2u);
}

TEST(ChunkArena, RewindReusesChunksAndChecksTheirCapacity) {
  ChunkArena arena(64 * 1024);
  void* first = arena.Alloc(32);
  // After 32 bytes, 65504 are left, while the request plus the reserve needs 61440 + 4096 = 65536,
  // so the first chunk falls short by 32 bytes.
  arena.Alloc(60 * 1024);  // second chunk
  EXPECT_EQ(arena.chunk_count(), 2u);
  arena.Rewind();
  EXPECT_EQ(arena.total_used(), 0u);
  EXPECT_EQ(arena.Alloc(32), first) << "the head chunk is reused from its start";
  // The kept second chunk is too small for this: a fitting one is made.
  uint8_t* big = static_cast<uint8_t*>(arena.Alloc(200 * 1024));
  std::memset(big, 1, 200 * 1024);
  EXPECT_EQ(arena.chunk_count(), 3u);
  EXPECT_EQ(arena.total_used(), 32u + 200 * 1024);
}

TEST(ChunkArena, ReleaseTailGivesBackOnlyTheLastAllocation) {
  ChunkArena arena(64 * 1024);
  arena.Alloc(16);
  uint8_t* block = static_cast<uint8_t*>(arena.Alloc(1024));
  arena.ReleaseTail(1024 - 11);  // keep an 11-byte text
  EXPECT_EQ(arena.total_used(), 16u + 11u);
  uint8_t* next = static_cast<uint8_t*>(arena.Alloc(16));
  EXPECT_EQ(next, block + 16) << "the next record follows the kept text, aligned";
  arena.ReleaseTail(1 << 20);  // more than the last allocation
  // The release stops at the 16 bytes of the last record. The 5 bytes that padded the text from 27
  // to 32 stay counted.
  EXPECT_EQ(arena.total_used(), 16u + 16u);
}

struct Packed12 {
  uint32_t a, b, c;
};
static_assert(sizeof(Packed12) == 12);

TEST(ChunkArena, PackedArenaCopiesRecordsBackToBackAcrossChunks) {
  // Small chunks so that the records span several of them.
  ChunkArena arena(8192, ChunkArena::kPacked);
  constexpr uint32_t kCount = 1000;
  for (uint32_t i = 0; i < kCount; ++i) {
    *arena.AllocType<Packed12>() = Packed12{i, i * 2, i * 3};
  }
  EXPECT_GT(arena.chunk_count(), 1u);
  std::vector<Packed12> out;
  arena.CopyAllTo(&out);
  ASSERT_EQ(out.size(), kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(out[i].a, i);
    ASSERT_EQ(out[i].c, i * 3);
  }
  arena.Rewind();
  // The vector still holds 1000 records here, so this also shows that the copy replaces old
  // contents instead of appending.
  arena.CopyAllTo(&out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace cvr
