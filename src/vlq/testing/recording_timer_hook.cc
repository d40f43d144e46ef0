/*
 * Collects the fire times passed to the message timer hook; the lambda captures this, so the
 * destructor must unset it.
 */
#include "vlq/testing/recording_timer_hook.h"

#include "vlq/message_handler.h"

namespace vlq::testing {

RecordingTimerHook::RecordingTimerHook() {
  SetMessageTimerHook([this](uint64_t fire_time_ms) { requests_.push_back(fire_time_ms); });
}

RecordingTimerHook::~RecordingTimerHook() { SetMessageTimerHook(nullptr); }

}  // namespace vlq::testing
