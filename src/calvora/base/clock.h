#pragma once

#include <cstdint>

namespace cvr {

// The host's high-resolution counter: a monotonic clock counted at 10 MHz, so
// one tick is 100 ns and tick counts never need scaling that could overflow.
constexpr uint64_t kHostCounterFrequency = 10'000'000;

// Answers the counter now; 0 when the clock cannot be read.
uint64_t HostCounter();

// The system time as a file time: 100-ns units since 1601-01-01 UTC.
uint64_t SystemFileTime();

// Converts a Unix time (seconds, nanoseconds) to a file time; times before
// 1601 give 0.
uint64_t UnixToFileTime(int64_t seconds, int64_t nanoseconds);

}  // namespace cvr
