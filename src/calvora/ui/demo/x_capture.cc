/*
 * Reads a rectangle of the X root window into packed pixels, counts those of one colour and writes
 * them as an RGB PNG. CaptureRoot fills the Capture that the other two functions read.
 */
#include "calvora/ui/demo/x_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace cvr::ui::demo {

// Clips at the far edges only, so x and y must not be negative.
int64_t Capture::CountColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) const {
  int64_t count = 0;
  for (int32_t row = y; row < y + h && row < height; ++row) {
    for (int32_t col = x; col < x + w && col < width; ++col) count += at(col, row) == rgb;
  }
  return count;
}

bool CaptureRoot(Display* display, int32_t x, int32_t y, int32_t width, int32_t height,
                 Capture* out) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                            unsigned(height), AllPlanes, ZPixmap);
  if (!image) return false;
  out->width = width;
  out->height = height;
  out->pixels.resize(size_t(width) * height);
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t col = 0; col < width; ++col) {
      const unsigned long p = XGetPixel(image, col, row);
      // Shifts the mask down to bit 0 and scales the value to 0..255: for mask 0xF800 the shift is
      // 11 and the mask becomes 31, so 16 gives 16 * 255 / 31 = 131. An empty mask gives 0 without
      // dividing by zero.
      const auto channel = [p](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
          mask >>= 1;
          ++shift;
        }
        return uint32_t(((p >> shift) & mask) * 255 / (mask ? mask : 1));
      };
      out->pixels[size_t(row) * width + col] =
          channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

bool SavePng(const Capture& capture, const std::string& path) {
  std::vector<uint8_t> rgb;
  rgb.reserve(capture.pixels.size() * 3);
  for (uint32_t p : capture.pixels) {
    rgb.push_back(uint8_t(p >> 16));
    rgb.push_back(uint8_t(p >> 8));
    rgb.push_back(uint8_t(p));
  }
  // Rows are packed without padding, hence the stride of width * 3.
  return stbi_write_png(path.c_str(), capture.width, capture.height, 3, rgb.data(),
                        capture.width * 3) != 0;
}

}  // namespace cvr::ui::demo
