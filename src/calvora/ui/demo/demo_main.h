#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cvr::ui {
class Window;
}  // namespace cvr::ui

namespace cvr::ui::demo {

// The demo window: menus, a GL 4.5 context, the ImGui demo and metrics
// windows and the profiler display, painted continuously until closed.
// Answers the exit code; a close by the user ends the process with 1.
int DemoMain(const std::vector<std::wstring>& args);

// F3 cycles the profiler display; the key stays unhandled. Added after the
// display's own listeners, which take keys while it is shown, so F3 goes on
// to the toolkit only when the display was hidden before the press.
void AddDisplayToggleKey(Window* window);

// The ImGui frame's step: the time since the previous frame in seconds,
// 1/60 for the first frame, never below a microsecond.
float ImGuiFrameDelta(uint64_t previous_ticks, uint64_t now_ticks);

}  // namespace cvr::ui::demo
