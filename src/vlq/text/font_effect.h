#pragma once

#include <cstdint>
#include <vector>

namespace vlq::text {

struct GlyphBitmap;
struct GlyphMetrics;

// The glyph blur: a separable convolution of 8-bit glyph pixels with
// 2 x radius + 1 Gaussian weights that sum to 1, so the ink a glyph holds
// stays. Off (radius 0) unless a radius is set.
class FontEffect {
 public:
  // A radius of 0 or less turns the blur off.
  void SetBlurRadius(int radius);
  int blur_radius() const { return radius_; }
  const std::vector<float>& weights() const { return weights_; }

  // With a radius r and 8-bit pixels, replaces the bitmap by its blur:
  // (w + 2r) x (h + 2r) pixels, stride w + 2r, held here until the next
  // call. The glyph's offsets shrink by r, so the blur spreads around the
  // place of the glyph. Answers whether it blurred.
  bool Apply(GlyphBitmap* bitmap, GlyphMetrics* metrics);

 private:
  int radius_ = 0;
  std::vector<float> weights_;
  std::vector<float> horizontal_;
  std::vector<uint8_t> blurred_;
};

}  // namespace vlq::text
