#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace cvr::ui::demo {

// Pixels read back from an X server, 0xRRGGBB each, rows top to bottom.
struct Capture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
  // How many pixels of the rectangle have that colour.
  int64_t CountColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) const;
};

// A rectangle of the root window, as the screen shows it; false when the
// server refuses it (outside the screen).
bool CaptureRoot(Display* display, int32_t x, int32_t y, int32_t width, int32_t height,
                 Capture* out);

bool SavePng(const Capture& capture, const std::string& path);

}  // namespace cvr::ui::demo
