#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// GLX's own opaque configuration record; declared here so that users of this
// header need not include the GL headers (which must follow GLEW's).
struct __GLXFBConfigRec;

namespace cvr::ui {

using GlxFBConfig = __GLXFBConfigRec*;

// The framebuffer configuration every window GL draws on uses: RGBA with 8
// bits each, double-buffered, depth of 24 bits or more, drawable as a
// window, preferring one whose visual has the screen's default depth. Null
// when the screen offers none.
GlxFBConfig ChooseGlxFBConfig(Display* display, int screen);

// The visual of that configuration, for creating the window; free it with
// XFree. Null when the screen offers none.
XVisualInfo* ChooseGlxVisual(Display* display, int screen);

// The configuration of the kind above whose visual is `visual_id` (the
// visual a window was created with); null when there is none.
GlxFBConfig FindGlxFBConfigForVisual(Display* display, int screen, VisualID visual_id);

}  // namespace cvr::ui
