#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vlq::resources {

struct Rgba {
  float r, g, b, a;  // 0..1, not premultiplied.
};

// Straight-alpha RGBA pixels that shapes are composited onto, with 4 x 4
// supersampled edges.
class Canvas {
 public:
  using Inside = std::function<bool(float x, float y)>;
  using Paint = std::function<Rgba(float x, float y)>;

  Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}

  void Fill(const Inside& inside, const Paint& paint);
  void Fill(const Inside& inside, Rgba color) {
    Fill(inside, [color](float, float) { return color; });
  }
  // Composites one pixel with the given coverage.
  void Blend(int x, int y, Rgba color, float coverage);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgba& at(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  // Bytes red, green, blue, alpha per pixel, rows top to bottom.
  std::vector<unsigned char> Bytes() const;
  bool WritePng(const std::string& path) const;

 private:
  int width_;
  int height_;
  std::vector<Rgba> pixels_;
};

// Shapes in pixel coordinates (pixel centres at +0.5).
Canvas::Inside RoundedRect(float x0, float y0, float x1, float y1, float radius);
Canvas::Inside Ring(float x0, float y0, float x1, float y1, float radius, float thickness);
Canvas::Inside Circle(float cx, float cy, float radius);
Canvas::Inside Segment(float x0, float y0, float x1, float y1, float half_width);
Canvas::Inside Triangle(float ax, float ay, float bx, float by, float cx, float cy);
Canvas::Inside Union(Canvas::Inside a, Canvas::Inside b);

// A vertical gradient from top to bottom colour over rows y0..y1.
Canvas::Paint VerticalGradient(float y0, float y1, Rgba top, Rgba bottom);

// #rrggbb with an alpha byte.
Rgba Hex(unsigned rgb, unsigned alpha = 255);

}  // namespace vlq::resources
