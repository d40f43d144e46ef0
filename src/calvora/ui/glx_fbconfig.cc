/*
 * Picks GLX framebuffer configurations from one fixed attribute list, so that a window's visual
 * and the configuration later looked up for it agree. FindConfig walks the matches in GLX's order,
 * and each search hands it a different test.
 */
#include "calvora/ui/glx_fbconfig.h"

#include <GL/glx.h>

namespace cvr::ui {

namespace {

constexpr int kFBConfigAttributes[] = {
    GLX_X_RENDERABLE,  True,
    GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
    GLX_RENDER_TYPE,   GLX_RGBA_BIT,
    GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
    GLX_RED_SIZE,      8,
    GLX_GREEN_SIZE,    8,
    GLX_BLUE_SIZE,     8,
    GLX_ALPHA_SIZE,    8,
    GLX_DEPTH_SIZE,    24,
    GLX_DOUBLEBUFFER,  True,
    None,
};

// Answers the first config of the chosen list for which `accept` holds.
template <typename Accept>
GlxFBConfig FindConfig(Display* display, int screen, Accept accept) {
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, kFBConfigAttributes, &count);
  if (!configs) {
    return nullptr;
  }
  GlxFBConfig found = nullptr;
  for (int i = 0; i < count && !found; ++i) {
    int visual_id = 0;
    // A visual ID of 0 means that the configuration has no X visual, so no window could be created
    // with it.
    if (glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &visual_id) != Success ||
        visual_id == 0) {
      continue;
    }
    if (accept(configs[i], static_cast<VisualID>(visual_id))) {
      found = configs[i];
    }
  }
  // Frees only the array; the configuration handle taken from it stays valid.
  XFree(configs);
  return found;
}

int VisualDepth(Display* display, VisualID visual_id) {
  XVisualInfo pattern = {};
  pattern.visualid = visual_id;
  int count = 0;
  XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
  if (!info) {
    // 0 matches no screen's default depth, so an unknown visual is passed over.
    return 0;
  }
  int depth = info->depth;
  XFree(info);
  return depth;
}

}  // namespace

GlxFBConfig ChooseGlxFBConfig(Display* display, int screen) {
  const int default_depth = DefaultDepth(display, screen);
  // On a screen of depth 24, a configuration with a 32-bit visual is taken only by the second
  // search, when none of depth 24 exists.
  GlxFBConfig config = FindConfig(display, screen, [&](GLXFBConfig, VisualID visual_id) {
    return VisualDepth(display, visual_id) == default_depth;
  });
  if (!config) {
    config = FindConfig(display, screen, [](GLXFBConfig, VisualID) { return true; });
  }
  return config;
}

XVisualInfo* ChooseGlxVisual(Display* display, int screen) {
  GlxFBConfig config = ChooseGlxFBConfig(display, screen);
  return config ? glXGetVisualFromFBConfig(display, config) : nullptr;
}

GlxFBConfig FindGlxFBConfigForVisual(Display* display, int screen, VisualID visual_id) {
  return FindConfig(display, screen,
                    [&](GLXFBConfig, VisualID candidate) { return candidate == visual_id; });
}

}  // namespace cvr::ui
