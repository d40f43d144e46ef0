#include "vlq/text/font_effect.h"

#include <algorithm>
#include <cmath>

#include "vlq/text/font.h"

namespace vlq::text {

void FontEffect::SetBlurRadius(int radius) {
  radius_ = std::max(radius, 0);
  weights_.clear();
  if (radius_ == 0) return;
  // Half the radius as the deviation: the weights at the ends are small but
  // not nothing.
  double sigma = radius_ / 2.0;
  double sum = 0;
  std::vector<double> weights;
  for (int i = -radius_; i <= radius_; ++i) {
    weights.push_back(std::exp(-double(i) * i / (2 * sigma * sigma)));
    sum += weights.back();
  }
  for (double weight : weights) weights_.push_back(float(weight / sum));
}

bool FontEffect::Apply(GlyphBitmap* bitmap, GlyphMetrics* metrics) {
  if (radius_ <= 0 || !bitmap->alpha || bitmap->pixels) return false;
  const int r = radius_, taps = 2 * r + 1;
  const int w = bitmap->width, h = bitmap->height;
  const int out_w = w + 2 * r, out_h = h + 2 * r;
  const uint8_t* source = bitmap->alpha;
  // Column j of a row takes source columns j - 2r to j; those outside the
  // glyph count as 0.
  horizontal_.assign(size_t(out_w) * size_t(h), 0.0f);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = source + size_t(y) * size_t(bitmap->stride);
    float* out = &horizontal_[size_t(y) * size_t(out_w)];
    for (int j = 0; j < out_w; ++j) {
      float sum = 0;
      for (int k = 0; k < taps; ++k) {
        int x = j - 2 * r + k;
        if (x >= 0 && x < w) sum += weights_[size_t(k)] * row[x];
      }
      out[j] = sum;
    }
  }
  // Then rows the same way over that buffer.
  blurred_.assign(size_t(out_w) * size_t(out_h), 0);
  for (int i = 0; i < out_h; ++i) {
    for (int j = 0; j < out_w; ++j) {
      float sum = 0;
      for (int k = 0; k < taps; ++k) {
        int y = i - 2 * r + k;
        if (y >= 0 && y < h) sum += weights_[size_t(k)] * horizontal_[size_t(y) * size_t(out_w) + size_t(j)];
      }
      blurred_[size_t(i) * size_t(out_w) + size_t(j)] = uint8_t(std::min(sum + 0.5f, 255.0f));
    }
  }
  bitmap->alpha = blurred_.data();
  bitmap->width = out_w;
  bitmap->height = out_h;
  bitmap->stride = out_w;
  metrics->x_offset -= r;
  metrics->y_offset -= r;
  return true;
}

}  // namespace vlq::text
