#pragma once

#include "calvora/ui/gl/gl_context.h"

namespace cvr::ui::gl {

// The X window GL draws on for a window: its client area.
GlxSurface WindowSurface(Window* window);

}  // namespace cvr::ui::gl
