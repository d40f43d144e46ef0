// Saves a rectangle of the screen as a PNG once it shows the demo painted:
// calvora-x-screenshot FILE X Y WIDTH HEIGHT. Used by tools/demo.sh.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "calvora/ui/demo/x_capture.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s FILE X Y WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  cvr::ui::demo::Capture capture;
  // Painted once the clear colour shows; ImGui's windows come a frame later.
  constexpr uint32_t kClearColor = 0xEEEEEE;
  for (int attempt = 0; attempt < 300; ++attempt) {
    if (!cvr::ui::demo::CaptureRoot(display, x, y, width, height, &capture)) {
      std::fprintf(stderr, "%s: the rectangle is not on the screen\n", argv[0]);
      return 1;
    }
    if (capture.CountColor(0, 0, width, height, kClearColor) > int64_t(width) * height / 8) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  cvr::ui::demo::CaptureRoot(display, x, y, width, height, &capture);
  XCloseDisplay(display);
  if (!cvr::ui::demo::SavePng(capture, argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
