#pragma once

#include <cstdint>
#include <vector>

namespace vlq::testing {

// Installs itself as the message timer hook and records each request.
class RecordingTimerHook {
 public:
  RecordingTimerHook();
  RecordingTimerHook(const RecordingTimerHook&) = delete;
  RecordingTimerHook& operator=(const RecordingTimerHook&) = delete;
  ~RecordingTimerHook();

  const std::vector<uint64_t>& requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }

 private:
  std::vector<uint64_t> requests_;
};

}  // namespace vlq::testing
