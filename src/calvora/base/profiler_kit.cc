#include "calvora/base/profiler_kit.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>

#include "calvora/base/clock.h"
#include "calvora/base/logging.h"

namespace cvr::profiler_kit {

struct Group {
  std::string name;
  bool forced = false;
  std::atomic<bool> active{false};
};

namespace {

struct Kit {
  std::mutex mutex;
  std::deque<Group> groups;
  std::deque<Scope> scopes;
  std::atomic<bool> enable_all{true};
  std::atomic<bool> running{false};
  std::atomic<bool> paused{false};
  std::atomic<int> display_mode{0};
  uint32_t timer_columns = 0;
  DisplayOptions display_options;
};

Kit& GetKit() {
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

}  // namespace

Scope* RegisterScope(const char* category, const char* name, uint32_t color) {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  Group* group = FindOrAddGroupLocked(kit, category);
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
  return now ? now : 1;
}

void Leave(Scope* scope, uint64_t start) {
  if (!start) return;
  uint64_t now = HostCounter();
  scope->frame_ticks.fetch_add(now > start ? now - start : 0, std::memory_order_relaxed);
  scope->frame_calls.fetch_add(1, std::memory_order_relaxed);
}

void SetEnableAllGroups(bool enable) { GetKit().enable_all = enable; }

void RegisterGroup(const char* name, bool force_enabled) {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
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

void SetDisplayMode(int mode) { GetKit().display_mode = mode & 3; }
int DisplayMode() { return GetKit().display_mode; }
void TogglePause() { GetKit().paused = !GetKit().paused; }
bool IsPaused() { return GetKit().paused; }

void Flip() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  const bool paused = kit.paused;
  for (auto& scope : kit.scopes) {
    uint64_t ticks = scope.frame_ticks.exchange(0, std::memory_order_relaxed);
    uint64_t calls = scope.frame_calls.exchange(0, std::memory_order_relaxed);
    if (paused) continue;
    scope.last_frame_ticks = ticks;
    scope.max_frame_ticks = std::max(scope.max_frame_ticks, ticks);
    scope.total_ticks += ticks;
    scope.total_calls += calls;
    ++scope.frames;
  }
}

std::vector<ScopeTimings> Snapshot() {
  Kit& kit = GetKit();
  std::lock_guard<std::mutex> lock(kit.mutex);
  std::vector<ScopeTimings> out;
  out.reserve(kit.scopes.size());
  for (auto& scope : kit.scopes) {
    out.push_back(ScopeTimings{scope.category, scope.name, scope.color, scope.last_frame_ticks,
                               scope.max_frame_ticks, scope.total_ticks, scope.total_calls,
                               scope.frames,
                               scope.frames ? double(scope.total_ticks) / double(scope.frames) : 0.0});
  }
  return out;
}

void DumpTimersToLog() {
  for (const auto& t : Snapshot()) {
    if (!t.total_calls) continue;
    LogPrintf(LogLevel::Info, "Profiler: %s %s calls %llu total %.3f ms max frame %.3f ms",
              t.category.c_str(), t.name.c_str(), static_cast<unsigned long long>(t.total_calls),
              double(t.total_ticks) / 10000.0, double(t.max_frame_ticks) / 10000.0);
  }
}

}  // namespace cvr::profiler_kit
