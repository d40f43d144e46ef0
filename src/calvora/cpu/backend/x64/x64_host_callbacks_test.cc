/*
 * Runs HostDebugPrint on guest memory with a known edge between committed and uncommitted pages
 * and compares the line it writes to stderr. The fixture builds the memory, a cpu and a zeroed
 * context anew for each test; the test then puts a string address in r3 and captures the log. The
 * parameterized cases cover how a string ends or cannot be read, and a separate test covers the
 * length limit.
 */
#include "calvora/cpu/backend/x64/x64_host_callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/memory/heap.h"
#include "calvora/memory/host_memory.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::backend::x64 {
namespace {

constexpr uint32_t kPage = 0x10000000;  // one committed page; the next is not

struct DebugPrintCase {
  const char* name;
  uint32_t address;
  size_t length;         // bytes of 'x' written from the address (no NUL)
  size_t logged_length;  // how many of them the line holds
};

class DebugPrintTest : public ::testing::TestWithParam<DebugPrintCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(memory_.MapAddressSpace(), 0);
    BaseHeap* heap = memory_.HeapForAddress(kPage);
    ASSERT_NE(heap, nullptr);
    // Two pages are committed and the second is given back, which puts the edge at exactly kPage +
    // 0x1000.
    ASSERT_TRUE(heap->AllocFixed(kPage, 0x2000, 0, kHeapAllocReserveCommit, kHeapProtectReadWrite));
    ASSERT_TRUE(heap->Decommit(kPage + 0x1000, 0x1000));
    cpu_ = std::make_unique<GuestCpu>(&memory_);
    std::memset(&context_, 0, sizeof(context_));
    context_.cpu = cpu_.get();
  }

  GuestMemory memory_;
  std::unique_ptr<GuestCpu> cpu_;
  alignas(64) GuestContext context_;
};

// The guest string is read only from committed readable pages and at most
// 4096 bytes of it: a bad pointer or a missing terminator cannot fault.
TEST_P(DebugPrintTest, ReadsOnlyCommittedBytesUpToTheLimit) {
  const DebugPrintCase& c = GetParam();
  uint8_t* base = memory_.TranslateVirtual<uint8_t>(kPage);
  // Clearing the page supplies the terminator: in the first case the five bytes written are
  // followed by zero.
  std::memset(base, 0, 0x1000);
  // Cases with no bytes to write have addresses outside the committed page, so nothing may be
  // written there.
  if (c.length) std::memset(base + (c.address - kPage), 'x', c.length);
  context_.r[3] = 0xFFFFFFFF00000000ull | c.address;  // the high half is not read
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(HostDebugPrint(&context_, 0), 0u);
  std::string log = ::testing::internal::GetCapturedStderr();
  std::string expected = "(DebugPrint) " + std::string(c.logged_length, 'x');
  size_t at = log.find("(DebugPrint) ");
  ASSERT_NE(at, std::string::npos) << log;
  // Cuts from the prefix to the end of its line, so text the logger puts ahead does not matter.
  std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_EQ(line, expected);
}

const DebugPrintCase kDebugPrintCases[] = {
    {"terminated", kPage + 16, 5, 5},
    {"runs_into_uncommitted_page", kPage + 0x1000 - 8, 8, 8},
    {"uncommitted_address", kPage + 0x1800, 0, 0},
    {"no_heap_committed", 0x20000000, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Strings, DebugPrintTest, ::testing::ValuesIn(kDebugPrintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// TEST_F supplies no parameter, so GetParam must not be called here.
TEST_F(DebugPrintTest, StopsAfter4096Bytes) {
  BaseHeap* heap = memory_.HeapForAddress(kPage);
  ASSERT_TRUE(
      heap->AllocFixed(kPage + 0x4000, 0x3000, 0, kHeapAllocReserveCommit, kHeapProtectReadWrite));
  // Three pages without a zero byte: the read can end only at the limit, not at a terminator or at
  // the end of the committed range.
  std::memset(memory_.TranslateVirtual<uint8_t>(kPage + 0x4000), 'y', 0x3000);
  context_.r[3] = kPage + 0x4000;
  ::testing::internal::CaptureStderr();
  HostDebugPrint(&context_, 0);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("(DebugPrint) " + std::string(4096, 'y') + "\n"), std::string::npos);
  EXPECT_EQ(log.find(std::string(4097, 'y')), std::string::npos);
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
