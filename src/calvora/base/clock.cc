/*
 * Reads the kernel's clocks and counts them in 100-ns ticks, dropping the remainder below a tick;
 * a clock that cannot be read gives 0.
 */
#include "calvora/base/clock.h"

#include <time.h>

namespace cvr {

namespace {
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11'644'473'600;
}  // namespace

uint64_t HostCounter() {
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
  return uint64_t(ts.tv_sec) * kHostCounterFrequency + uint64_t(ts.tv_nsec) / 100;
}

uint64_t UnixToFileTime(int64_t seconds, int64_t nanoseconds) {
  int64_t s = seconds + kFileTimeEpochOffset;
  if (s < 0) return 0;
  // For (0, 250) this is 116,444,736,000,000,000 + 2.
  return uint64_t(s) * 10'000'000 + uint64_t(nanoseconds) / 100;
}

uint64_t SystemFileTime() {
  timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
  return UnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

}  // namespace cvr
