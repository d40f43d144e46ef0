/*
 * Checks the colour hash against known values and walks the profiler through stop, start, pause
 * and shutdown. Two small functions carry a scope each, one in an active group and one outside,
 * and CallsOf reads their totals from the kit's snapshot. Totals move only on a flip, so the steps
 * call the functions, flip, and then compare with the base counts.
 */
#include "calvora/base/profiling.h"

#include <gtest/gtest.h>

#include <string>

namespace cvr {
namespace {

TEST(ProfilerColorForName, LowBitsOfFnv1a64) {
  struct {
    const char* name;
    uint32_t color;
  } cases[] = {
      {"", 0x222325},  // the offset basis
      {"a", 0x01EC8C},
      {"foobar", 0x3967E8},
  };
  for (const auto& c : cases) EXPECT_EQ(ProfilerColorForName(c.name), c.color) << c.name;
}

uint64_t CallsOf(const std::string& name) {
  for (const auto& t : profiler_kit::Snapshot()) {
    if (t.name == name) return t.total_calls;
  }
  // An absent name answers the largest value instead of 0, so it can't pass for a scope with no
  // calls: as cpu_base, adding 2 would wrap to 1.
  return ~uint64_t(0);
}

void TimedInCpu() { CVR_PROFILE_SCOPE("cpu", "cvr::test::TimedInCpu"); }
void TimedElsewhere() { CVR_PROFILE_SCOPE("misc", "cvr::test::TimedElsewhere"); }

// The kit is process-wide, so one test walks through its life; counts are
// taken relative to the start so that the test can repeat in one process.
TEST(Profiler, RecordsOnlyActiveGroupsWhileRunning) {
  Profiler::Shutdown();  // as before Initialize: not recording
  // The first pass through each function also registers its scope, before the base counts are
  // read.
  TimedInCpu();
  TimedElsewhere();
  Profiler::Flip();
  const uint64_t cpu_base = CallsOf("cvr::test::TimedInCpu");
  const uint64_t misc_base = CallsOf("cvr::test::TimedElsewhere");
  TimedInCpu();
  Profiler::Flip();
  EXPECT_EQ(CallsOf("cvr::test::TimedInCpu"), cpu_base) << "nothing is recorded before Initialize";

  Profiler::Initialize();
  EXPECT_TRUE(Profiler::is_enabled());
  EXPECT_EQ(Profiler::display_mode(), 0) << "show_profiler is off by default";
  EXPECT_TRUE(profiler_kit::IsGroupActive("internal"));
  EXPECT_FALSE(profiler_kit::IsGroupActive("misc"));

  TimedInCpu();
  TimedInCpu();
  TimedElsewhere();
  EXPECT_EQ(CallsOf("cvr::test::TimedInCpu"), cpu_base) << "sums move on the frame flip";
  Profiler::Flip();
  EXPECT_EQ(CallsOf("cvr::test::TimedInCpu"), cpu_base + 2);
  EXPECT_EQ(CallsOf("cvr::test::TimedElsewhere"), misc_base);

  Profiler::TogglePause();
  TimedInCpu();
  Profiler::Flip();
  EXPECT_EQ(CallsOf("cvr::test::TimedInCpu"), cpu_base + 2) << "a paused frame leaves the history alone";
  // Undoes the pause, so that a repeat in the same process does not inherit it.
  Profiler::TogglePause();

  Profiler::Shutdown();
  TimedInCpu();
  Profiler::Flip();
  EXPECT_EQ(CallsOf("cvr::test::TimedInCpu"), cpu_base + 2);
}

}  // namespace
}  // namespace cvr
