#pragma once

// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "calvora/ui/glx_fbconfig.h"
#include "calvora/ui/gl/gl_context.h"
#include "calvora/ui/window.h"

namespace cvr::ui::gl {

// A window over a bare X window, for tests that need the window's lists and
// context but not its loop.
class SurfaceWindow : public Window {
 public:
  SurfaceWindow(Display* display, XID drawable)
      : Window(nullptr, L"gl test"), display_(display), drawable_(drawable) {}

  void* native_instance_handle() override { return display_; }
  void* native_handle() override { return reinterpret_cast<void*>(static_cast<uintptr_t>(drawable_)); }
  void Resize(int32_t, int32_t, int32_t, int32_t) override {}
  void Resize(int32_t, int32_t) override {}
  void Close() override {}

 private:
  Display* display_;
  XID drawable_;
};

// A mapped X window of the GL visual to make contexts on.
class GLWindowTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

 protected:
  // One connection for the whole program: an X server resets when its last
  // client leaves, and refuses connections meanwhile.
  // Threads are enabled first, as the loop does, since tests of windows on
  // their loops share the program.
  static Display* SharedDisplay() {
    static Display* display = XInitThreads() ? XOpenDisplay(nullptr) : nullptr;
    return display;
  }

  void SetUp() override {
    display_ = SharedDisplay();
    ASSERT_NE(display_, nullptr) << "no X server";
    screen_ = DefaultScreen(display_);
    XVisualInfo* visual = ChooseGlxVisual(display_, screen_);
    ASSERT_NE(visual, nullptr);
    const ::Window root = RootWindow(display_, screen_);
    colormap_ = XCreateColormap(display_, root, visual->visual, AllocNone);
    XSetWindowAttributes attributes = {};
    attributes.colormap = colormap_;
    window_ = XCreateWindow(display_, root, 0, 0, kWidth, kHeight, 0, visual->depth, InputOutput,
                            visual->visual, CWColormap | CWBorderPixel, &attributes);
    XFree(visual);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }

  void TearDown() override {
    if (!display_) {
      return;
    }
    XDestroyWindow(display_, window_);
    XFreeColormap(display_, colormap_);
    XSync(display_, False);
  }

  GlxSurface surface() const { return {display_, screen_, window_}; }

  std::unique_ptr<GLContext> CreateContext(GLContext* share = nullptr) {
    return GLContext::CreateOnSurface(nullptr, nullptr, surface(), share);
  }

  // Bytes R, G, B, A of the back buffer, rows from the top.
  static std::vector<uint8_t> ReadPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL counts rows from the bottom.
    std::vector<uint8_t> top_down(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
      std::copy_n(rgba.begin() + (height - 1 - r) * row, row, top_down.begin() + r * row);
    }
    return top_down;
  }

  static std::vector<uint8_t> ReadPixel(int x, int y) { return ReadPixels(x, y, 1, 1); }

  Display* display_ = nullptr;
  int screen_ = 0;
  Colormap colormap_ = 0;
  ::Window window_ = 0;
};

}  // namespace cvr::ui::gl
