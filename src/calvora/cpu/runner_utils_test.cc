/*
 * Checks path joining, folder listing, the thread clock and the debugger print against the real
 * file system, host counter and standard error. The listing test builds its own scratch folder,
 * and the clock test compares readings taken before and after many advances.
 */
#include "calvora/cpu/runner_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "calvora/base/string_util.h"
#include "calvora/base/testing/test_files.h"

namespace cvr {
namespace {

TEST(CombinePaths, JoinsWithOneSlash) {
  struct {
    std::wstring left, right, joined;
  } cases[] = {
      {L"folder/", L"file.s", L"folder/file.s"},
      {L"folder", L"file.s", L"folder/file.s"},
      {L"", L"file.s", L"file.s"},
      {L"folder", L"", L"folder"},
      {L"/", L"bin", L"/bin"},
      {L"src/calvora/cpu/frontend/testing/bin/", L"int_arith.map",
       L"src/calvora/cpu/frontend/testing/bin/int_arith.map"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CombinePaths(c.left, c.right), c.joined) << c.left << " + " << c.right;
  }
}

TEST(ListDirectory, ListsFilesAndFoldersWithoutDotEntries) {
  test_files::ScratchDir scratch("calvora-list");
  // With an empty root the paths below would start at the root of the file system, so the test
  // stops here.
  ASSERT_FALSE(scratch.path().empty());
  const std::string& root = scratch.path();
  ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0755), 0);
  // The name holds an accented letter as two UTF-8 bytes; it must come back as the single wide
  // character U+00E9.
  std::FILE* f = std::fopen((root + "/caf\xC3\xA9.s").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite("12345", 1, 5, f);
  std::fclose(f);

  auto entries = ListDirectory(Utf8ToWide(root));
  ASSERT_EQ(entries.size(), 2u);
  // The system lists entries in no fixed order; sorting puts the file at index 0 and the folder at
  // 1.
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  EXPECT_EQ(entries[0].name, L"caf\u00e9.s");
  EXPECT_EQ(entries[0].type, DirectoryEntry::Type::kFile);
  EXPECT_EQ(entries[0].size, 5u);
  // A time above 0 shows that the file's attributes were really read, since they stay 0 otherwise.
  EXPECT_GT(entries[0].last_write_time, 0u);
  EXPECT_EQ(entries[1].name, L"sub");
  EXPECT_EQ(entries[1].type, DirectoryEntry::Type::kDirectory);
  EXPECT_EQ(entries[1].size, 0u);

  EXPECT_TRUE(ListDirectory(Utf8ToWide(root + "/missing")).empty());
}

TEST(ThreadClock, TicksAreHundredNanosecondUnitsAndOnlyGrow) {
  AdvanceThreadClock();
  // A copy, because the returned reference would follow the later advances and make both readings
  // equal.
  const ThreadClock before = CurrentThreadClock();
  for (int i = 0; i < 1000; ++i) AdvanceThreadClock();
  const ThreadClock after = CurrentThreadClock();
  // Equality is allowed, as the counter may not move between two quick calls.
  EXPECT_GE(after.total_ticks, before.total_ticks);
  EXPECT_GE(after.last_counter, before.last_counter);
  EXPECT_EQ(after.total_ticks, after.total_time);

  // Each thread keeps a clock of its own.
  uint64_t other_ticks = ~uint64_t(0);
  // The new thread never advances its clock, so its total is 0; the all-ones start value shows
  // that the thread really wrote it. The join comes before the read.
  std::thread([&] { other_ticks = CurrentThreadClock().total_ticks; }).join();
  EXPECT_EQ(other_ticks, 0u);
}

TEST(PrintToDebugger, IsSilentWithoutADebugger) {
  // Tests do not run under a tracer: nothing may reach standard error.
  ::testing::internal::CaptureStderr();
  PrintToDebugger("value %d\n", 42);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace cvr
