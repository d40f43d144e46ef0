#include "calvora/ui/toolkit_timer.h"

#include <atomic>

#include "calvora/ui/loop.h"
#include "vlq/message_handler.h"
#include "vlq/system_time.h"

namespace cvr::ui {
namespace {

// Counts the timers armed. Only the newest is live: it is always armed for
// the first pending message or earlier, and an older one that fires does
// nothing, so re-arming never multiplies the timers of a repeating message.
std::atomic<uint64_t> g_timer_generation{0};

void TimerFired(uint64_t generation) {
  if (generation != g_timer_generation.load()) return;
  ToolkitTimerFired();
}

}  // namespace

void InstallToolkitTimerHook() { vlq::SetMessageTimerHook(ScheduleToolkitTimer); }

void ScheduleToolkitTimer(uint64_t fire_time_ms) {
  if (fire_time_ms == vlq::kNoMessageFireTime) return;
  Loop* loop = toolkit_loop();
  if (!loop) return;
  uint64_t now = vlq::GetSystemTimeMs();
  uint64_t delay = fire_time_ms < now ? 0 : fire_time_ms - now;
  uint64_t generation = ++g_timer_generation;
  loop->PostDelayed([generation] { TimerFired(generation); }, delay);
}

void ToolkitTimerFired() {
  uint64_t next = vlq::MessageHandler::GetNextMessageFireTime();
  if (next == vlq::kNoMessageFireTime) return;
  // Fired before the first message is due (the clocks disagree, or the
  // message it was armed for was deleted): keep a timer for it.
  if (vlq::GetSystemTimeMs() >= next) vlq::MessageHandler::DispatchDueMessages();
  ScheduleToolkitTimer(vlq::MessageHandler::GetNextMessageFireTime());
}

}  // namespace cvr::ui
