/*
 * Places small blocks of bytes in the code cache and checks what the cache then reports: offsets,
 * function map, committed size, unwind registration and the indirection slots that lead from a
 * guest address to host code. A cache lives no longer than its test, because it maps fixed host
 * addresses and two cannot hold them at once. Slots are read through plain pointers, since a
 * slot's host address equals the guest address it belongs to. The last test also runs generated
 * code and walks the stack from a helper which that code calls.
 */
#include "calvora/cpu/backend/x64/x64_code_cache.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <xbyak/xbyak.h>

#include "calvora/cpu/backend/x64/x64_unwind_for_tests.h"
#include "calvora/memory/host_memory.h"

namespace cvr::cpu::backend::x64 {
namespace {

constexpr uintptr_t kBase = X64CodeCache::kGeneratedCodeBase;

// The pointers serve as distinct labels that the tests compare by value, so no object has to exist
// there. Passing 0 for n would give null, which is what FindFunction answers where no function is.
GuestFunction* FakeFunction(int n) {
  return reinterpret_cast<GuestFunction*>(uintptr_t(0x1000 * n));
}

std::unique_ptr<X64CodeCache> MakeCache() {
  auto cache = X64CodeCache::Make();
  // EXPECT and not ASSERT, because ASSERT returns without a value and so needs a void function. A
  // failed mapping is reported and the cache is still handed back.
  EXPECT_TRUE(cache->Initialize());
  return cache;
}

TEST(X64CodeCacheTest, FixedLayoutAndName) {
  auto cache = MakeCache();
  EXPECT_EQ(cache->BaseAddress(), 0xA0000000u);
  EXPECT_EQ(cache->TotalSize(), 0x0FFFFFFFu);
  EXPECT_TRUE(cache->has_indirection_table());
  EXPECT_EQ(cache->indirection_default(), 0xFEEDF00Du);
  EXPECT_EQ(cache->MappingName().rfind(L"Local\\calvora_code_cache_", 0), 0u);
  // The end is exclusive: 0xA0000000 + 0x0FFFFFFF is 0xAFFFFFFF, the first address outside.
  EXPECT_FALSE(cache->ContainsAddress(0xAFFFFFFF));
  EXPECT_TRUE(cache->ContainsAddress(0xAFFFFFFE));
}

// Each placement takes its code rounded up to 16 (0 counts as 16) and 64
// bytes of unwind image for these frames.
TEST(X64CodeCacheTest, PlacementOffsetsAndMapEntries) {
  struct Row {
    size_t size;
    size_t stack_size;
    uint32_t start;
    uint32_t end;
  };
  // The rows build on each other. 20 bytes round up to 32, plus 64 makes 96, where the 40-byte row
  // starts; its 48 + 64 ends at 208. A size that rounds differently shifts all rows after it.
  // Sizes 16 and 17 lie on both sides of a rounding step.
  const Row rows[] = {
      {20, 104, 0, 96},      {40, 120, 96, 208},    {0, 0, 208, 288},
      {16, 136, 288, 368},   {17, 4000, 368, 464},
  };
  auto cache = MakeCache();
  std::vector<uint8_t> code(64, 0xC3);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    void* placed = cache->InstallCode(0, code.data(), rows[i].size, rows[i].stack_size,
                                      FakeFunction(int(i) + 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(placed), kBase + rows[i].start);
    ASSERT_EQ(cache->function_map().size(), i + 1);
    EXPECT_EQ(cache->function_map()[i].start_offset, rows[i].start);
    EXPECT_EQ(cache->function_map()[i].end_offset, rows[i].end);
    EXPECT_EQ(cache->generated_code_offset(), rows[i].end);
    EXPECT_EQ(std::memcmp(placed, code.data(), rows[i].size), 0);
    EXPECT_TRUE(HasUnwindEntry(kBase + rows[i].start));
  }
  // The five placements end at 464, well inside the first step, so exactly one step is committed.
  EXPECT_EQ(cache->committed_size(), X64CodeCache::kCommitStep);
}

TEST(X64CodeCacheTest, FindFunctionCoversStartToEndExclusive) {
  auto cache = MakeCache();
  uint8_t code[40] = {};
  cache->InstallCode(0, code, 20, 104, FakeFunction(1));  // [0, 96)
  cache->InstallCode(0, code, 40, 104, FakeFunction(2));  // [96, 208)
  cache->InstallCode(0, code, 8, 0, nullptr);             // [208, 288), a thunk
  // A range includes the unwind image behind its code: offset 40 is past the 32 rounded code bytes
  // of the first function and still answers it. 95 and 96 are the two sides of a border. The thunk
  // at 208 was placed with a null function, so it answers the same as an address that nothing
  // covers.
  const struct {
    uintptr_t address;
    GuestFunction* expected;
  } rows[] = {
      {kBase - 1, nullptr},         {kBase, FakeFunction(1)},
      {kBase + 19, FakeFunction(1)}, {kBase + 40, FakeFunction(1)},  // unwind data
      {kBase + 95, FakeFunction(1)}, {kBase + 96, FakeFunction(2)},
      {kBase + 207, FakeFunction(2)}, {kBase + 208, nullptr},
      {kBase + 288, nullptr},        {kBase + 0x100000, nullptr},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(cache->FindFunction(row.address), row.expected) << std::hex << row.address;
  }
}

TEST(X64CodeCacheTest, IndirectionSlots) {
  auto cache = MakeCache();
  cache->set_indirection_default(0x12345678);
  // Slots are 4 bytes wide, so these 16 bytes are slots 0 to 3. The default must be set first,
  // because the commit fills the range with the default of that moment.
  cache->CommitIndirectionRange(0x82000000, 0x82000010);
  auto* slots = reinterpret_cast<volatile uint32_t*>(0x82000000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slots[i], 0x12345678u) << i;
  EXPECT_EQ(slots[4], 0u);  // committed page, slot outside the range

  uint8_t code[16] = {0xC3};
  // 0x82000008 is 8 bytes into the range, which is slot 2. The host address fits a 32-bit slot
  // because the code area lies below 4 GiB.
  void* placed = cache->InstallCode(0x82000008, code, 1, 0, FakeFunction(1));
  EXPECT_EQ(slots[2], uint32_t(reinterpret_cast<uintptr_t>(placed)));
  cache->InstallCode(0, code, 1, 0, nullptr);
  EXPECT_EQ(slots[0], 0x12345678u);

  // The top of the table, whose end is not a whole slot.
  cache->CommitIndirectionRange(0x9FFF0000, 0x9FFFFFFF);
  // The 0xFFFF bytes of the range are 0x3FFF whole slots and three bytes more. The slot at
  // 0x9FFFFFFC is covered only in part and must be filled all the same.
  EXPECT_EQ(*reinterpret_cast<volatile uint32_t*>(0x9FFF0000), 0x12345678u);
  EXPECT_EQ(*reinterpret_cast<volatile uint32_t*>(0x9FFFFFFC), 0x12345678u);

  // An empty range commits nothing.
  cache->CommitIndirectionRange(0x84000010, 0x84000000);
  // Starts at a value that is not the expected one, so a query that leaves it unwritten cannot
  // pass.
  uint32_t protect = 99;
  ASSERT_TRUE(HostQueryProtect(reinterpret_cast<void*>(0x84000000), nullptr, &protect));
  EXPECT_EQ(protect, uint32_t(kHeapProtectNoAccess));
}

TEST(X64CodeCacheTest, SlotsOutsideCommittedPagesAreNotWritten) {
  auto cache = MakeCache();
  cache->CommitIndirectionRange(0x82000000, 0x82000010);
  uint8_t code[16] = {0xC3};
  // Neither a slot of a page never committed nor one past the table faults.
  EXPECT_NE(cache->InstallCode(0x83000000, code, 1, 0, FakeFunction(1)), nullptr);
  EXPECT_NE(cache->InstallCode(0xB0000000, code, 1, 0, FakeFunction(2)), nullptr);
  // Both placements count as functions although neither stored a slot.
  EXPECT_EQ(cache->function_map().size(), 2u);
}

// The table's pages go from one cache to the next; the next one must find
// them as a fresh reservation: nothing committed, and zero slots beside
// the ones it fills.
TEST(X64CodeCacheTest, NextCacheFindsNoSlotsOfTheLast) {
  uint8_t code[16] = {0xC3};
  {
    // The scope ends this cache before the next one asks for the same fixed addresses. The second
    // commit reaches into the page at 0x82001000, which the next cache must find without access.
    auto cache = MakeCache();
    cache->CommitIndirectionRange(0x82000000, 0x82000800);
    cache->CommitIndirectionRange(0x82000000, 0x82002000);  // overlaps
    cache->InstallCode(0x82000100, code, 1, 0, FakeFunction(1));
  }
  auto cache = MakeCache();
  uint32_t protect = 99;
  ASSERT_TRUE(HostQueryProtect(reinterpret_cast<void*>(0x82001000), nullptr, &protect));
  EXPECT_EQ(protect, uint32_t(kHeapProtectNoAccess));
  cache->CommitIndirectionRange(0x82000000, 0x82000010);
  auto* slots = reinterpret_cast<volatile uint32_t*>(0x82000000);
  EXPECT_EQ(slots[0], 0xFEEDF00Du);
  EXPECT_EQ(slots[4], 0u);
  EXPECT_EQ(slots[0x40], 0u);  // the old function's slot
}

// Table pages kept from one cache to the next read for the next one as
// fresh pages would, whatever the last one did with them.
TEST(X64CodeCacheTest, KeptTablePagesReadAsFreshCommits) {
  constexpr uint32_t P = 0x82000000;  // one host page of slots
  constexpr uint32_t V = 0xA0000100, W = 0xA0000200;
  struct Step {
    uint32_t low, high, value;  // value 0: a placement storing the slot at low
  };
  struct Check {
    uint32_t address, expected;
  };
  // Each row drives one cache through `first`, ends it, drives another through `second` and then
  // reads slots. In "half of a filled page" the old cache left V in all 1024 slots and the new one
  // declares only the lower half, so P + 0x800 must read 0. In "slot stored" a placement has
  // overwritten one slot, so the page can no longer be taken as filled with V.
  const struct {
    const char* name;
    std::vector<Step> first, second;
    std::vector<Check> checks;
  } rows[] = {
      {"same value again", {{P, P + 0x1000, V}}, {{P, P + 0x1000, V}},
       {{P, V}, {P + 0xFFC, V}}},
      {"half of a filled page", {{P, P + 0x1000, V}}, {{P, P + 0x800, V}},
       {{P + 0x7FC, V}, {P + 0x800, 0}, {P + 0xFFC, 0}}},
      {"other value", {{P, P + 0x1000, V}}, {{P, P + 0x1000, W}}, {{P, W}, {P + 0xFFC, W}}},
      {"slot stored", {{P, P + 0x1000, V}, {P + 0x10, 0, 0}}, {{P, P + 0x1000, V}},
       {{P + 0x10, V}}},
      {"other half", {{P, P + 0x800, V}}, {{P + 0x800, P + 0x1000, V}},
       {{P, 0}, {P + 0x7FC, 0}, {P + 0x800, V}}},
      {"two values in one page", {}, {{P, P + 0x800, V}, {P + 0x800, P + 0x1000, W}},
       {{P + 0x7FC, V}, {P + 0x800, W}}},
      {"whole page over a half", {}, {{P, P + 0x800, V}, {P, P + 0x1000, W}},
       {{P, W}, {P + 0xFFC, W}}},
  };
  uint8_t code[16] = {0xC3};
  auto run = [&](X64CodeCache& cache, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      // A placement at guest address step.low makes the cache store the code's host address in
      // that slot, over whatever the commit had put there.
      if (step.value) {
        cache.set_indirection_default(step.value);
        cache.CommitIndirectionRange(step.low, step.high);
      } else {
        cache.InstallCode(step.low, code, 1, 0, nullptr);
      }
    }
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    { auto first = MakeCache(); run(*first, row.first); }
    auto second = MakeCache();
    run(*second, row.second);
    for (const Check& check : row.checks) {
      EXPECT_EQ(*reinterpret_cast<volatile uint32_t*>(uintptr_t(check.address)), check.expected)
          << std::hex << check.address;
    }
  }
  // The next page was committed by none of the second caches.
  uint32_t protect = 99;
  ASSERT_TRUE(HostQueryProtect(reinterpret_cast<void*>(P + 0x1000), nullptr, &protect));
  EXPECT_EQ(protect, uint32_t(kHeapProtectNoAccess));
}

TEST(X64CodeCacheTest, CommitGrowsAsFarAsThePlacementNeeds) {
  auto cache = MakeCache();
  // Each placement adds 64 bytes of unwind image. The first ends at 0x50, the second at 0x1000090,
  // just past one step, and the third at 0x34000D0, which takes the committed size from two steps
  // to four in one call. The last fits into what is there.
  const struct {
    size_t size;
    uint64_t committed;
  } rows[] = {
      {16, 0x1000000},
      {0x1000000, 0x2000000},  // ends past the first step
      {0x2400000, 0x4000000},  // needs more than one step at once
      {16, 0x4000000},
  };
  std::vector<uint8_t> code(0x2400000, 0x90);
  for (const auto& row : rows) {
    ASSERT_NE(cache->InstallCode(0, code.data(), row.size, 0, nullptr), nullptr);
    EXPECT_EQ(cache->committed_size(), row.committed) << row.size;
    EXPECT_GE(cache->committed_size(), cache->generated_code_offset());
  }
  // The last byte of the big placement is there to read.
  EXPECT_EQ(*reinterpret_cast<uint8_t*>(kBase + 16 + 64 + 0x1000000 + 64 + 0x2400000 - 1), 0x90);
}

TEST(X64CodeCacheTest, FullAreaAnswersNullAndKeepsItsState) {
  auto cache = MakeCache();
  uint8_t code[16] = {};
  ASSERT_NE(cache->InstallCode(0, code, 16, 0, FakeFunction(1)), nullptr);
  // With 80 bytes used and 64 needed for the unwind image, the second size would fill the area to
  // the last byte before rounding, and is still refused. The third is 0 when cut to 32 bits, and
  // the last wraps to a small number when rounded up, so neither may slip through as a tiny size.
  const size_t too_big[] = {X64CodeCache::kGeneratedCodeSize,
                            X64CodeCache::kGeneratedCodeSize - 80 - 64,
                            size_t(1) << 40, ~size_t(0)};
  for (size_t size : too_big) {
    // The buffer holds only 16 bytes, so the cache has to refuse the size before it copies
    // anything.
    EXPECT_EQ(cache->InstallCode(0x80001000, code, size, 0, FakeFunction(2)), nullptr) << size;
    EXPECT_EQ(cache->function_map().size(), 1u);
    EXPECT_EQ(cache->generated_code_offset(), 80u);
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(cache->InstallCode(0, code, 16, 0, FakeFunction(3))),
            kBase + 80);
}

TEST(X64CodeCacheTest, SecondCacheCannotMapWhileTheFirstExists) {
  auto first = MakeCache();
  auto second = X64CodeCache::Make();
  // The first cache still holds the fixed addresses. A cache whose Initialize failed must answer
  // null to a placement and not write through an unmapped base.
  EXPECT_FALSE(second->Initialize());
  EXPECT_EQ(second->InstallCode(0, "", 0, 0, nullptr), nullptr);
}

TEST(X64CodeCacheTest, RepeatedCachesLeakNoDescriptorsOrRegistrations) {
  { auto warm_up = MakeCache(); }
  // Counted after one cache has come and gone, so that descriptors opened once and then kept are
  // part of the baseline.
  int descriptors = OpenDescriptors();
  uint8_t code[32] = {0xC3};
  for (int i = 0; i < 100; ++i) {
    auto cache = MakeCache();
    ASSERT_TRUE(cache->has_indirection_table());
    for (int j = 0; j < 3; ++j) cache->InstallCode(0, code, 32, 120, nullptr);
    ASSERT_TRUE(HasUnwindEntry(kBase + 1));
    // Ended by hand, so that the lookup below runs after the destructor has taken the registration
    // back.
    cache.reset();
    ASSERT_FALSE(HasUnwindEntry(kBase + 1)) << i;
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// Backtraces from a host helper called by code placed in the cache.

std::vector<TracedFrame>* g_trace = nullptr;

void __attribute__((noinline)) BacktraceHelper() {
  *g_trace = Backtrace();
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
}

// Must stay a function of its own: the test looks for its start address in the frame above the
// generated one.
void __attribute__((noinline)) CallPlacedCode(void* code) {
  reinterpret_cast<void (*)()>(code)();
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
}

constexpr uint64_t kRbxSentinel = 0x5EB15EB15EB1ull;

// Code whose frame is described step by step as it is generated.
struct FrameCode : Xbyak::CodeGenerator {
  UnwindFrame frame;
  // Read after an instruction has been emitted, so a step is recorded at the offset where the
  // instruction ends and its effect on the stack holds.
  uint32_t here() { return uint32_t(getSize()); }
};

using Builder = void (*)(FrameCode& c);

void EmitCallAndSentinel(FrameCode& c) {
  // Loaded after the builder has saved rbx, so the helper runs with the sentinel in rbx while the
  // caller's value lies in the frame. The call goes through rax because the helper may be too far
  // away for a 32-bit displacement.
  c.mov(c.rbx, kRbxSentinel);
  c.mov(c.rax, reinterpret_cast<uintptr_t>(&BacktraceHelper));
  c.call(c.rax);
}

TEST(X64CodeCacheTest, BacktraceFromHelperReachesTheCaller) {
  // Register numbers are the x64 encodings: 3 is rbx, 5 is rbp. Each frame also brings rsp back to
  // a 16-byte boundary for the call. At entry it is 8 off, which one push or a sub of 40 corrects;
  // the last row pushes once and then subtracts 0x1A0, a multiple of 16.
  const struct {
    const char* name;
    Builder build;
  } rows[] = {
      {"leaf frame",
       [](FrameCode& c) {
         c.push(c.rbx);
         c.frame.Push(c.here(), 3);
         EmitCallAndSentinel(c);
         c.pop(c.rbx);
         c.ret();
       }},
      {"small sub",
       [](FrameCode& c) {
         c.sub(c.rsp, 40);
         c.frame.Allocate(c.here(), 40);
         c.mov(c.ptr[c.rsp + 32], c.rbx);
         c.frame.SaveGpr(c.here(), 3, 32);
         EmitCallAndSentinel(c);
         c.mov(c.rbx, c.ptr[c.rsp + 32]);
         c.add(c.rsp, 40);
         c.ret();
       }},
      {"large sub with vector saves",
       [](FrameCode& c) {
         c.mov(c.ptr[c.rsp + 8], c.rcx);  // the caller's home area, as the thunks do
         c.push(c.rbp);
         c.frame.Push(c.here(), 5);
         c.sub(c.rsp, 0x1A0);
         c.frame.Allocate(c.here(), 0x1A0);
         // movaps faults on an unaligned address. The slots run from 0x20 in steps of 16 up to
         // 0xBF, clear of the rbx slot at 0x190.
         for (int i = 6; i < 16; ++i) {
           c.movaps(c.ptr[c.rsp + 0x20 + 16 * (i - 6)], Xbyak::Xmm(i));
           c.frame.SaveXmm(c.here(), i, 0x20 + 16 * (i - 6));
         }
         c.mov(c.ptr[c.rsp + 0x190], c.rbx);
         c.frame.SaveGpr(c.here(), 3, 0x190);
         EmitCallAndSentinel(c);
         for (int i = 6; i < 16; ++i) c.movaps(Xbyak::Xmm(i), c.ptr[c.rsp + 0x20 + 16 * (i - 6)]);
         c.mov(c.rbx, c.ptr[c.rsp + 0x190]);
         c.add(c.rsp, 0x1A0);
         c.pop(c.rbp);
         c.ret();
       }},
  };
  auto cache = MakeCache();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FrameCode code;
    row.build(code);
    code.ready();
    void* placed = cache->InstallCode(0, code.getCode(), code.getSize(), code.frame, nullptr);
    ASSERT_NE(placed, nullptr);

    std::vector<TracedFrame> trace;
    g_trace = &trace;
    CallPlacedCode(placed);
    // Cleared before `trace` goes out of scope, so the global does not outlive its target.
    g_trace = nullptr;

    size_t i = FindFrame(trace, uintptr_t(placed));
    // Frames are listed from the innermost outwards. The checks below read the neighbour on each
    // side, so the generated frame may be neither first nor last.
    ASSERT_LT(i + 1, trace.size()) << "generated frame not in the backtrace";
    ASSERT_GT(i, 0u);
    EXPECT_EQ(trace[i - 1].function, reinterpret_cast<uintptr_t>(&BacktraceHelper));
    EXPECT_EQ(trace[i + 1].function, reinterpret_cast<uintptr_t>(&CallPlacedCode));
    // rbx is the sentinel inside the generated frame and the caller's own
    // value one frame up, which needs the save rule.
    EXPECT_EQ(trace[i].rbx, kRbxSentinel);
    EXPECT_NE(trace[i + 1].rbx, kRbxSentinel);
  }
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
