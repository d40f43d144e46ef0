/*
 * Turns timed scopes into per-frame figures. Enter and Leave add ticks to atomic sums in each
 * scope and, while a view is shown, append events to the calling thread's log. Flip ends the
 * frame: it drains the sums into the history rings and pairs the events into spans, which
 * Snapshot, FrameHistory and LastFrame then copy out. The state sits in one process-wide Kit;
 * where both locks are needed, its mutex is taken before a thread log's.
 */
#include "calvora/base/profiler_kit.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <mutex>

#include "calvora/base/clock.h"
#include "calvora/base/logging.h"

namespace cvr::profiler_kit {

// Scopes point at their group, and Enter reads active without the mutex, hence the atomic. The
// forced bit has no effect until ActivateForcedGroups copies it into active.
struct Group {
  std::string name;
  bool forced = false;
  std::atomic<bool> active{false};
};

namespace {

// A thread's log never holds more than this many events per frame.
constexpr size_t kMaxEventsPerFrame = 1 << 16;

struct Event {
  Scope* scope;
  uint64_t tick;
  bool enter;
};

struct ThreadLog {
  std::string name;
  std::mutex mutex;  // the owning thread against Flip
  std::vector<Event> events;
  std::vector<Span> last_spans;
};

thread_local ThreadLog* t_thread_log = nullptr;

// Pointers to groups, scopes and thread logs are handed out and kept, so these live in deques,
// where appending leaves existing elements in place. The atomic members are the ones read or set
// without the mutex.
struct Kit {
  std::mutex mutex;
  std::deque<Group> groups;
  std::deque<Scope> scopes;
  std::atomic<bool> enable_all{true};
  std::atomic<bool> running{false};
  std::atomic<bool> paused{false};
  std::atomic<bool> pause_requested{false};
  std::atomic<int> display_mode{0};
  uint32_t timer_columns = 0;
  DisplayOptions display_options;
  std::deque<ThreadLog> threads;
  // Recorded frames; the rings are indexed by it.
  uint64_t frame_index = 0;
  // Zero until the first flip, which therefore has no start to measure from.
  uint64_t last_flip = 0;
  std::array<uint64_t, kHistoryFrames> frame_history{};
  uint64_t last_frame_start = 0;
  uint64_t last_frame_end = 0;
};

Kit& GetKit() {
  // Never deleted, so threads still running at exit can go on using it.
  static Kit* kit = new Kit();
  return *kit;
}

Group* FindOrAddGroupLocked(Kit& kit, const std::string& name) {
  for (auto& group : kit.groups) {
    if (group.name == name) return &group;
  }
  Group& group = kit.groups.emplace_back();
  group.name = name;
  return &group;
}

void Capture(Scope* scope, uint64_t tick, bool enter) {
  ThreadLog* log = t_thread_log;
  // Threads that never called RegisterThread still add to the sums but have no lane to log into.
  if (!log) return;
  std::lock_guard<std::mutex> lock(log->mutex);
  if (log->events.size() < kMaxEventsPerFrame) log->events.push_back(Event{scope, tick, enter});
}

// Pairs a frame's enters and leaves; a leave whose enter came before the
// capture is dropped, a scope still open ends with the frame.
std::vector<Span> PairEvents(const std::vector<Event>& events, uint64_t frame_end) {
  // Enter A at 10, enter B at 20, leave B at 30 and leave A at 50 give B 20 to 30 at depth 1, then
  // A 10 to 50 at depth 0. Spans thus come out in the order they closed.
  std::vector<Span> spans;
  std::vector<const Event*> open;
  for (const Event& event : events) {
    if (event.enter) {
      open.push_back(&event);
    } else if (!open.empty() && open.back()->scope == event.scope) {
      spans.push_back(Span{event.scope, open.back()->tick, event.tick, int(open.size()) - 1});
      open.pop_back();
    }
  }
  while (!open.empty()) {
    spans.push_back(Span{open.back()->scope, open.back()->tick, frame_end, int(open.size()) - 1});
    open.pop_back();
  }
  return spans;
}

template <typename T>
std::array<T, kHistoryFrames> OldestFirst(const std::array<T, kHistoryFrames>& ring, uint64_t index) {
  std::array<T, kHistoryFrames> out;
  // The index is the next slot to be written, which holds the oldest value once the ring is full.
  // With index 130, out[0] is ring[2] and out[127] is ring[1], the newest.
  for (int i = 0; i < kHistoryFrames; ++i) out[i] = ring[(index + i) % kHistoryFrames];
  return out;
}

}  // namespace

Scope* RegisterScope(const char* category, const char* name, uint32_t color) {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  Group* group = FindOrAddGroupLocked(kit, category);
  // Each call adds a new scope, even for a name already present; only the group is shared.
  Scope& scope = kit.scopes.emplace_back();
  scope.group = group;
  scope.category = category;
  scope.name = name;
  scope.color = color;
  return &scope;
}

uint64_t Enter(Scope* scope) {
  Kit& kit = GetKit();
  if (!kit.running.load(std::memory_order_relaxed)) return 0;
  if (!kit.enable_all.load(std::memory_order_relaxed) &&
      !scope->group->active.load(std::memory_order_relaxed)) {
    return 0;
  }
  uint64_t now = HostCounter();
  // Zero tells Leave that nothing was recorded, so a counter reading of 0 is moved to 1.
  if (!now) now = 1;
  if (kit.display_mode.load(std::memory_order_relaxed)) Capture(scope, now, true);
  return now;
}

// Goes by the start tick alone, so a scope entered before Stop is still counted. All its time goes
// to the frame in which it leaves.
void Leave(Scope* scope, uint64_t start) {
  if (!start) return;
  uint64_t now = HostCounter();
  // A reading that is not later than the start adds 0 instead of wrapping around.
  scope->frame_ticks.fetch_add(now > start ? now - start : 0, std::memory_order_relaxed);
  scope->frame_calls.fetch_add(1, std::memory_order_relaxed);
  if (GetKit().display_mode.load(std::memory_order_relaxed)) Capture(scope, now, false);
}

void RegisterThread(const char* name) {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  for (auto& log : kit.threads) {
    if (log.name == name) {
      t_thread_log = &log;
      return;
    }
  }
  ThreadLog& log = kit.threads.emplace_back();
  log.name = name;
  t_thread_log = &log;
}

void SetEnableAllGroups(bool enable) { GetKit().enable_all = enable; }

void RegisterGroup(const char* name, bool force_enabled) {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  // A new group stays inactive, forced or not, until ActivateForcedGroups runs again.
  FindOrAddGroupLocked(kit, name)->forced = force_enabled;
}

void ActivateForcedGroups() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  for (auto& group : kit.groups) group.active = group.forced;
}

bool IsGroupActive(const char* name) {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  if (kit.enable_all) return true;
  for (auto& group : kit.groups) {
    if (group.name == name) return group.active;
  }
  return false;
}

void SetTimerColumns(uint32_t mask) {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  kit.timer_columns = mask;
}

uint32_t TimerColumns() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  return kit.timer_columns;
}

void SetDisplayOptions(const DisplayOptions& options) {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  kit.display_options = options;
}

DisplayOptions GetDisplayOptions() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  return kit.display_options;
}

void Start() { GetKit().running = true; }
void Stop() { GetKit().running = false; }
bool IsRunning() { return GetKit().running; }

// The mask also wraps downwards: -1 becomes 3.
void SetDisplayMode(int mode) { GetKit().display_mode = mode & 3; }
int DisplayMode() { return GetKit().display_mode; }
void TogglePause() { GetKit().pause_requested = !GetKit().pause_requested; }
bool IsPaused() { return GetKit().paused; }

void Flip() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  const uint64_t now = HostCounter();
  // Taking the request before the sums makes the new state hold for the frame that ends here.
  if (kit.pause_requested.exchange(false)) kit.paused = !kit.paused;
  const bool paused = kit.paused;
  const size_t slot = kit.frame_index % kHistoryFrames;
  for (auto& scope : kit.scopes) {
    // The exchange reads and clears in one step, so a Leave running at the same time lands in this
    // frame or the next and is not lost. The sums are drained while paused too, or the paused time
    // would pile up in the first frame after it.
    uint64_t ticks = scope.frame_ticks.exchange(0, std::memory_order_relaxed);
    uint64_t calls = scope.frame_calls.exchange(0, std::memory_order_relaxed);
    if (paused) continue;
    scope.last_frame_ticks = ticks;
    scope.max_frame_ticks = std::max(scope.max_frame_ticks, ticks);
    scope.total_ticks += ticks;
    scope.total_calls += calls;
    // Counts frames without a call as well, so the average of an idle scope falls.
    ++scope.frames;
    scope.history[slot] = ticks;
  }
  for (auto& log : kit.threads) {
    std::lock_guard<std::mutex> log_lock(log.mutex);
    if (!paused) log.last_spans = PairEvents(log.events, now);
    // Cleared even while paused, to make room under the event limit.
    log.events.clear();
  }
  if (!paused) {
    kit.frame_history[slot] = kit.last_flip && now > kit.last_flip ? now - kit.last_flip : 0;
    kit.last_frame_start = kit.last_flip ? kit.last_flip : now;
    kit.last_frame_end = now;
    ++kit.frame_index;
  }
  // Moves on during a pause too, so the first frame after it does not span the whole pause.
  kit.last_flip = now;
}

std::array<uint64_t, kHistoryFrames> FrameHistory() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  return OldestFirst(kit.frame_history, kit.frame_index);
}

Frame LastFrame() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  Frame frame;
  frame.start = kit.last_frame_start;
  frame.end = kit.last_frame_end;
  for (auto& log : kit.threads) {
    std::lock_guard<std::mutex> log_lock(log.mutex);
    frame.threads.push_back(ThreadFrame{log.name, log.last_spans});
  }
  return frame;
}

std::vector<ScopeTimings> Snapshot() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  std::vector<ScopeTimings> out;
  out.reserve(kit.scopes.size());
  for (auto& scope : kit.scopes) {
    // The history maximum covers the kept frames, while max_frame_ticks reaches back to the
    // scope's registration.
    out.push_back(ScopeTimings{&scope, scope.category, scope.name, scope.color,
                               scope.last_frame_ticks, scope.max_frame_ticks, scope.total_ticks,
                               scope.total_calls, scope.frames,
                               scope.frames ? double(scope.total_ticks) / double(scope.frames) : 0.0,
                               *std::max_element(scope.history.begin(), scope.history.end()),
                               OldestFirst(scope.history, kit.frame_index)});
  }
  return out;
}

void DumpTimersToLog() {
  for (const auto& t : Snapshot()) {
    if (!t.total_calls) continue;
    // With ticks of 100 ns, 10000 make a millisecond: 25000 ticks print as 2.500.
    LogPrintf(LogLevel::Info, "Profiler: %s %s calls %llu total %.3f ms max frame %.3f ms",
              t.category.c_str(), t.name.c_str(), static_cast<unsigned long long>(t.total_calls),
              double(t.total_ticks) / 10000.0, double(t.max_frame_ticks) / 10000.0);
  }
}

}  // namespace cvr::profiler_kit
