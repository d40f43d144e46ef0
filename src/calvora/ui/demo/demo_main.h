#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cvr::ui::demo {

// The demo window: menus, a GL 4.5 context, the ImGui demo and metrics
// windows and the profiler display, painted continuously until closed.
// Answers the exit code; a close by the user ends the process with 1.
int DemoMain(const std::vector<std::wstring>& args);

// The ImGui frame's step: the time since the previous frame in seconds,
// 1/60 for the first frame, never below a microsecond.
float ImGuiFrameDelta(uint64_t previous_ticks, uint64_t now_ticks);

}  // namespace cvr::ui::demo
