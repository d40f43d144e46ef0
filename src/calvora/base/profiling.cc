/*
 * Drives the process-wide timing kit and derives scope colours from names. Initialize sets up
 * groups, timer columns and display options, Flip ends a frame, and Shutdown logs the timers
 * before it stops recording. Apart from the shutdown hook and the start-up flag, the state lives
 * in the kit, so the methods here forward to it or read it back.
 */
#include "calvora/base/profiling.h"

#include <gflags/gflags.h>

DEFINE_bool(show_profiler, false, "Show the profiler display at start-up.");

namespace cvr {
namespace {
void (*g_display_shutdown_hook)() = nullptr;
}  // namespace

uint32_t ProfilerColorForName(const char* name) {
  uint64_t hash = 0xCBF29CE484222325ull;
  // Read as unsigned, so that bytes from 0x80 up are not sign-extended into the hash. The name
  // must not be null; an empty one leaves the offset basis unchanged.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    hash ^= *p;
    hash *= 0x100000001B3ull;
  }
  return static_cast<uint32_t>(hash & 0xFFFFFF);
}

void Profiler::Initialize() {
  profiler_kit::SetEnableAllGroups(false);
  for (const char* group : {"apu", "cpu", "gpu", "internal"}) {
    profiler_kit::RegisterGroup(group, true);
  }
  profiler_kit::ActivateForcedGroups();
  profiler_kit::SetTimerColumns(0x3);  // "Time" and "Average"
  profiler_kit::Start();
  profiler_kit::DisplayOptions options;
  options.spikes_in_max_columns = true;
  options.background_alpha = 0x40000000;
  options.foreground_alpha = 0xC0000000;
  profiler_kit::SetDisplayOptions(options);
  if (FLAGS_show_profiler) profiler_kit::SetDisplayMode(1);
}

void Profiler::Shutdown() {
  profiler_kit::DumpTimersToLog();
  // Null when no hook was set, and then this step is skipped.
  if (g_display_shutdown_hook) g_display_shutdown_hook();
  profiler_kit::SetDisplayMode(0);
  profiler_kit::Stop();
}

void Profiler::set_display_shutdown_hook(void (*hook)()) { g_display_shutdown_hook = hook; }

void Profiler::Flip() { profiler_kit::Flip(); }
bool Profiler::is_enabled() { return profiler_kit::IsRunning(); }

void Profiler::set_enabled(bool enabled) {
  if (enabled) {
    profiler_kit::Start();
  } else {
    profiler_kit::Stop();
  }
}

int Profiler::display_mode() { return profiler_kit::DisplayMode(); }
void Profiler::set_display_mode(int mode) { profiler_kit::SetDisplayMode(mode); }
void Profiler::ToggleDisplay() { profiler_kit::SetDisplayMode(profiler_kit::DisplayMode() + 1); }
void Profiler::TogglePause() { profiler_kit::TogglePause(); }

}  // namespace cvr
