// GoogleTest before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <cstring>

#include "calvora/ui/x11_window.h"
#include "vlq/screen_metrics.h"
#include "vlq/testing/scoped_screen_dpi.h"

namespace cvr::ui {
namespace {

// The desktop's font DPI, as a session publishes it, reaches the toolkit
// once a window exists: the skin picks its variant from it.
TEST(ToolkitDpi, AWindowHandsTheDisplaysDpiToTheToolkit) {
  Display* desktop = ConnectToXServer();
  ASSERT_NE(desktop, nullptr);
  const char resources[] = "Xft.dpi:\t144\n";
  XChangeProperty(desktop, DefaultRootWindow(desktop), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
  XSync(desktop, False);

  vlq::testing::ScopedScreenDpi restore(96);
  {
    X11Loop loop;
    auto window = Window::Create(&loop, L"dpi");
    bool created = false;
    loop.PostAndWait([&] { created = window->OnCreate(); });
    ASSERT_TRUE(created);
    EXPECT_EQ(vlq::GetScreenDpi(), 144);
    loop.PostAndWait([&] { window.reset(); });
  }
  XDeleteProperty(desktop, DefaultRootWindow(desktop), XA_RESOURCE_MANAGER);
  XCloseDisplay(desktop);
}

}  // namespace
}  // namespace cvr::ui
