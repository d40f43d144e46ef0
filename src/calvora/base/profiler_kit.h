#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The small profiler kit behind cvr::Profiler: named scopes grouped by
// category, each with a colour; time is summed per scope and frame, and a
// frame flip moves the sums into each scope's history. Nothing is recorded
// until the kit is started, nor for scopes whose group is not active. While
// the display is shown, registered threads also log each scope's enter and
// leave so that the last frame can be drawn per thread. The kit has no
// thread of its own.
namespace cvr::profiler_kit {

// Frames kept for the graph and the maximum columns.
constexpr int kHistoryFrames = 128;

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
  std::array<uint64_t, kHistoryFrames> history{};  // ring, indexed by frame
};

// What Snapshot answers for one scope. Ticks are host counter ticks (100 ns).
struct ScopeTimings {
  const Scope* scope;
  std::string category;
  std::string name;
  uint32_t color;
  uint64_t last_frame_ticks;
  uint64_t max_frame_ticks;
  uint64_t total_ticks;
  uint64_t total_calls;
  uint64_t frames;
  double average_frame_ticks;
  // The largest frame of the kept history, and the history oldest first.
  uint64_t history_max_ticks;
  std::array<uint64_t, kHistoryFrames> history;
};

// Once per call site; the record lives as long as the process.
Scope* RegisterScope(const char* category, const char* name, uint32_t color);

// Answers the start tick, or 0 when the scope is not recorded now.
uint64_t Enter(Scope* scope);
void Leave(Scope* scope, uint64_t start);

// Names the calling thread for the per-thread view; a name registered
// before (by any thread) is taken over by the caller.
void RegisterThread(const char* name);

// Groups: with "enable all" on, every group is active; else only those made
// active. Registering a group that exists changes only its forced bit.
void SetEnableAllGroups(bool enable);
void RegisterGroup(const char* name, bool force_enabled);
// Makes exactly the forced groups active.
void ActivateForcedGroups();
bool IsGroupActive(const char* name);

// Timer columns of the timers view.
enum TimerColumn : uint32_t {
  kColumnTime = 1,     // "Time": the last frame
  kColumnAverage = 2,  // "Average": per frame since start
  kColumnCalls = 4,    // "Calls": in the last frame
};
void SetTimerColumns(uint32_t mask);
uint32_t TimerColumns();
struct DisplayOptions {
  // Adds a "Max" column after "Time" and "Average"; a last frame of more
  // than twice the average is marked in it.
  bool spikes_in_max_columns = false;
  uint32_t background_alpha = 0;  // as 0xAA000000
  uint32_t foreground_alpha = 0;
};
void SetDisplayOptions(const DisplayOptions& options);
DisplayOptions GetDisplayOptions();

void Start();
void Stop();
bool IsRunning();

// 0 hidden; 1 the timers table, 2 the last frame per thread, 3 the frame
// graph. Modes wrap: 4 is 0 again.
void SetDisplayMode(int mode);
int DisplayMode();
// Asks for the pause to toggle at the next flip. While paused, frames flip
// without touching the history or the last frame.
void TogglePause();
bool IsPaused();

void Flip();
std::vector<ScopeTimings> Snapshot();
// Frame lengths (ticks between flips), oldest first.
std::array<uint64_t, kHistoryFrames> FrameHistory();

// The last flipped frame of every registered thread.
struct Span {
  const Scope* scope;
  uint64_t start;
  uint64_t end;
  int depth;
};
struct ThreadFrame {
  std::string name;
  std::vector<Span> spans;
};
struct Frame {
  uint64_t start = 0;
  uint64_t end = 0;
  std::vector<ThreadFrame> threads;
};
Frame LastFrame();

// Writes one log line per scope that ran.
void DumpTimersToLog();

// Input while the display is shown: the modifier key (zoom with the wheel),
// the mouse in display pixels with a wheel delta (120 a notch, positive
// scrolls down and zooms out), and the two buttons (left pins the hovered scope, right
// lets go of it).
void SetModifierKey(bool down);
void SetMousePosition(int32_t x, int32_t y, int32_t wheel_delta);
void SetMouseButtons(bool left, bool right);

enum class BoxType : int32_t {
  kShaded = 0,
  kFlat = 1,
};

// What the kit draws with. Colours are 0xAARRGGBB.
class DrawHooks {
 public:
  virtual ~DrawHooks() = default;
  virtual void Text(int32_t x, int32_t y, uint32_t color, const char* text, int32_t length) = 0;
  virtual void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color,
                   BoxType type) = 0;
  // kHistoryFrames points as x, y pairs.
  virtual void Line2D(const float* points, uint32_t color) = 0;
};

// Draws the current view over a target of that size; nothing while hidden.
void Draw(DrawHooks& hooks, int32_t width, int32_t height);

}  // namespace cvr::profiler_kit
