#pragma once

#include <cstdint>

namespace cvr::ui {

// The host side of the toolkit's message timer: a delayed post on the
// toolkit loop that dispatches the due messages and arms the next timer.
// Nothing happens while there is no toolkit loop.

// Makes ScheduleToolkitTimer the toolkit's timer hook.
void InstallToolkitTimerHook();

// Arranges for ToolkitTimerFired to run on the toolkit loop at or after
// fire_time_ms on the toolkit clock; all bits set asks for nothing.
void ScheduleToolkitTimer(uint64_t fire_time_ms);

// Runs on the loop thread: delivers the due messages, then arms a timer for
// the first pending one (also when it fired too early for it).
void ToolkitTimerFired();

}  // namespace cvr::ui
