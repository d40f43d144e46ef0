#pragma once

#include <cstdint>

namespace vlq::testing {

// Stands in for the system clock behind vlq::GetSystemTimeMs while it lives.
class FakeClock {
 public:
  explicit FakeClock(uint64_t now_ms = 1'000'000);
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;
  ~FakeClock();

  uint64_t now() const { return now_ms_; }
  void Set(uint64_t now_ms) { now_ms_ = now_ms; }
  void Advance(uint64_t ms) { now_ms_ += ms; }

 private:
  uint64_t now_ms_;
};

}  // namespace vlq::testing
