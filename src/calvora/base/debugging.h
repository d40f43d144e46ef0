#pragma once

namespace cvr {

// Whether a debugger (any tracer) is attached to the process right now.
bool IsDebuggerPresent();

}  // namespace cvr
