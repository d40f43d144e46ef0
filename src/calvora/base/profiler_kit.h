#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The small profiler kit behind cvr::Profiler: named scopes grouped by
// category, each with a colour; time is summed per scope and frame, and a
// frame flip moves the sums into each scope's history. Nothing is recorded
// until the kit is started, nor for scopes whose group is not active.
namespace cvr::profiler_kit {

struct Group;

struct Scope {
  Group* group;
  std::string category;
  std::string name;
  uint32_t color;
  // The running frame, summed by any thread.
  std::atomic<uint64_t> frame_ticks{0};
  std::atomic<uint64_t> frame_calls{0};
  // History, written by Flip.
  uint64_t last_frame_ticks = 0;
  uint64_t max_frame_ticks = 0;
  uint64_t total_ticks = 0;
  uint64_t total_calls = 0;
  uint64_t frames = 0;
};

// What Snapshot answers for one scope. Ticks are host counter ticks (100 ns).
struct ScopeTimings {
  std::string category;
  std::string name;
  uint32_t color;
  uint64_t last_frame_ticks;
  uint64_t max_frame_ticks;
  uint64_t total_ticks;
  uint64_t total_calls;
  uint64_t frames;
  double average_frame_ticks;
};

// Once per call site; the record lives as long as the process.
Scope* RegisterScope(const char* category, const char* name, uint32_t color);

// Answers the start tick, or 0 when the scope is not recorded now.
uint64_t Enter(Scope* scope);
void Leave(Scope* scope, uint64_t start);

// Groups: with "enable all" on, every group is active; else only those made
// active. Registering a group that exists changes only its forced bit.
void SetEnableAllGroups(bool enable);
void RegisterGroup(const char* name, bool force_enabled);
// Makes exactly the forced groups active.
void ActivateForcedGroups();
bool IsGroupActive(const char* name);

// Timer columns shown by the display (bit 0 time, bit 1 average, ...).
void SetTimerColumns(uint32_t mask);
uint32_t TimerColumns();
struct DisplayOptions {
  bool spikes_in_max_columns = false;
  uint32_t background_alpha = 0;  // as 0xAA000000
  uint32_t foreground_alpha = 0;
};
void SetDisplayOptions(const DisplayOptions& options);
DisplayOptions GetDisplayOptions();

void Start();
void Stop();
bool IsRunning();

// 0 hidden; 1 timers view; 2 and 3 the other views.
void SetDisplayMode(int mode);
int DisplayMode();
// While paused, frames flip without touching the history.
void TogglePause();
bool IsPaused();

void Flip();
std::vector<ScopeTimings> Snapshot();

// Writes one log line per scope that ran.
void DumpTimersToLog();

}  // namespace cvr::profiler_kit
