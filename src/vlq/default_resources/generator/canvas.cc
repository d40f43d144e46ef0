/*
 * Draws antialiased shapes into a float RGBA canvas and writes it as a PNG. A shape is a function
 * that says whether a point is inside, and a paint is a function that gives the colour at a point.
 * Fill samples the shape over each pixel, turns the hits into coverage and passes that to Blend.
 * Shapes work in pixel coordinates with y growing downwards, and Union joins two of them.
 */
#include "canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace vlq::resources {

namespace {
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

unsigned char Byte(float v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f)); }

// Distance from a point to a rounded rectangle; negative inside.
float RoundedRectDistance(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  // The rectangle is shrunk by the radius around its centre, and the distance to that core is
  // reduced by the radius again. For 0..10 with radius 2, the corner (0, 0) has q = (2, 2), so the
  // distance is 2.83 - 2 = 0.83 and the point is outside. The radius should be at most half the
  // shorter side, or hx or hy turns negative.
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}
}  // namespace

// Puts the colour over the pixel with alpha not multiplied into the channels. Positions off the
// canvas are ignored, so shapes may reach past the edge.
void Canvas::Blend(int x, int y, Rgba color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Rgba& dst = at(x, y);
  float a = Clamp01(color.a * coverage);
  float out_a = a + dst.a * (1 - a);
  // Guards the division by out_a in mix when both colours are fully transparent.
  if (out_a <= 0) return;
  auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / out_a; };
  dst = {mix(color.r, dst.r), mix(color.g, dst.g), mix(color.b, dst.b), out_a};
}

// Tests 4 x 4 points per pixel, each at the centre of its cell. With 8 of 16 inside, the coverage
// is 0.5; the paint is asked once, at the pixel's centre.
void Canvas::Fill(const Inside& inside, const Paint& paint) {
  constexpr int kSamples = 4;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
      if (hits) Blend(x, y, paint(x + 0.5f, y + 0.5f), float(hits) / (kSamples * kSamples));
    }
  }
}

std::vector<unsigned char> Canvas::Bytes() const {
  std::vector<unsigned char> bytes;
  bytes.reserve(pixels_.size() * 4);
  for (const Rgba& p : pixels_) {
    bytes.push_back(Byte(p.r));
    bytes.push_back(Byte(p.g));
    bytes.push_back(Byte(p.b));
    bytes.push_back(Byte(p.a));
  }
  return bytes;
}

// Rows are packed without padding, so the stride is four bytes per pixel. Returns false when the
// file could not be written.
bool Canvas::WritePng(const std::string& path) const {
  std::vector<unsigned char> bytes = Bytes();
  return stbi_write_png(path.c_str(), width_, height_, 4, bytes.data(), width_ * 4) != 0;
}

Canvas::Inside RoundedRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](float x, float y) { return RoundedRectDistance(x, y, x0, y0, x1, y1, radius) <= 0; };
}

// The band lies inside the outline, from the edge inwards by thickness, so the outer size equals
// that of RoundedRect.
Canvas::Inside Ring(float x0, float y0, float x1, float y1, float radius, float thickness) {
  return [=](float x, float y) {
    float d = RoundedRectDistance(x, y, x0, y0, x1, y1, radius);
    return d <= 0 && d > -thickness;
  };
}

Canvas::Inside Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) <= radius; };
}

Canvas::Inside Segment(float x0, float y0, float x1, float y1, float half_width) {
  return [=](float x, float y) {
    float dx = x1 - x0, dy = y1 - y0;
    // Projects the point onto the line and clamps it to the two ends, which gives the segment
    // round caps.
    float t = Clamp01(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy));
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= half_width;
  };
}

Canvas::Inside Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
  return [=](float x, float y) {
    auto side = [&](float px, float py, float qx, float qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    // A point is outside when it lies on different sides of two edges. The corners may therefore
    // come in either winding, and points on an edge count as inside.
    bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
  };
}

Canvas::Inside Union(Canvas::Inside a, Canvas::Inside b) {
  return [=](float x, float y) { return a(x, y) || b(x, y); };
}

Canvas::Paint VerticalGradient(float y0, float y1, Rgba top, Rgba bottom) {
  return [=](float, float y) {
    // A span below one pixel is treated as one, which avoids a division by zero; above y0 and
    // below y1 the end colours continue.
    float t = Clamp01((y - y0) / std::max(1.0f, y1 - y0));
    return Rgba{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                top.a + (bottom.a - top.a) * t};
  };
}

// Takes 0xRRGGBB and an alpha of 0..255: Hex(0xFF8000, 255) gives 1, 0.502, 0 and 1.
Rgba Hex(unsigned rgb, unsigned alpha) {
  return {float((rgb >> 16) & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255, float(rgb & 0xFF) / 255,
          float(alpha) / 255};
}

}  // namespace vlq::resources
