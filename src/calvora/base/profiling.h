#pragma once

#include <cstdint>

#include "calvora/base/profiler_kit.h"

namespace cvr {

namespace ui {
class Window;
}  // namespace ui

// A scope's colour, 0xRRGGBB: the low 24 bits of the 64-bit FNV-1a hash of
// the name's bytes.
uint32_t ProfilerColorForName(const char* name);

class Profiler {
 public:
  // Once, at program start, before any scope should record: activates the
  // groups "apu", "cpu", "gpu" and "internal" only, and shows the display in
  // its timers view when flag show_profiler is set. Until then scopes cost a
  // load and a branch.
  static void Initialize();
  // Writes the timer table to the log, drops the display (through the hook
  // the ui library sets) and stops recording.
  static void Shutdown();
  // Defined in the ui library, on the window's loop thread: draws the kit
  // over the window after each paint and feeds it the window's input while
  // shown. A null window does nothing.
  static void AttachWindow(ui::Window* window);
  // Defined in the ui library: flips the kit's frame and draws it over the
  // attached window.
  static void Present();
  // What Shutdown calls to drop the display; null for none.
  static void set_display_shutdown_hook(void (*hook)());
  // Ends one frame of timings.
  static void Flip();
  static bool is_enabled();
  static void set_enabled(bool enabled);
  // Display mode: 0 hidden, 1 to 3 shown.
  static int display_mode();
  static void set_display_mode(int mode);
  static void ToggleDisplay();
  // Taken at the next flip.
  static void TogglePause();
};

// Times the enclosing block, also when an exception passes.
class ProfileScope {
 public:
  explicit ProfileScope(profiler_kit::Scope* scope) : scope_(scope), start_(profiler_kit::Enter(scope)) {}
  ~ProfileScope() { profiler_kit::Leave(scope_, start_); }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  profiler_kit::Scope* scope_;
  uint64_t start_;
};

}  // namespace cvr

#define CVR_PROFILE_CONCAT_(a, b) a##b
#define CVR_PROFILE_CONCAT(a, b) CVR_PROFILE_CONCAT_(a, b)

// CVR_PROFILE_SCOPE("cpu", "cvr::cpu::frontend::PPCTranslator::Translate");
// registers the scope once per call site and times the rest of the block.
#define CVR_PROFILE_SCOPE(category, name)                                                     \
  static ::cvr::profiler_kit::Scope* CVR_PROFILE_CONCAT(cvr_profile_scope_, __LINE__) =       \
      ::cvr::profiler_kit::RegisterScope(category, name, ::cvr::ProfilerColorForName(name));  \
  ::cvr::ProfileScope CVR_PROFILE_CONCAT(cvr_profile_timer_, __LINE__)(                       \
      CVR_PROFILE_CONCAT(cvr_profile_scope_, __LINE__))
