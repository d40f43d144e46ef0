/*
 * Installs a clock source that captures this, so the destructor must remove it.
 */
#include "vlq/testing/fake_clock.h"

#include "vlq/system_time.h"

namespace vlq::testing {

FakeClock::FakeClock(uint64_t now_ms) : now_ms_(now_ms) {
  SetSystemTimeMsSource([this] { return now_ms_; });
}

FakeClock::~FakeClock() { SetSystemTimeMsSource(nullptr); }

}  // namespace vlq::testing
