/*
 * Reads the toolkit clock through a replaceable source held in one function-local static.
 */
#include "vlq/system_time.h"

#include <utility>

#include "calvora/base/clock.h"

namespace vlq {

namespace {
std::function<uint64_t()>& TimeSource() {
  static std::function<uint64_t()> source;
  return source;
}
}  // namespace

uint64_t GetSystemTimeMs() {
  const auto& source = TimeSource();
  // An empty source means the system clock, whose 100 nanosecond units are divided down to
  // milliseconds.
  return source ? source() : cvr::SystemFileTime() / 10000;
}

void SetSystemTimeMsSource(std::function<uint64_t()> source) { TimeSource() = std::move(source); }

}  // namespace vlq
