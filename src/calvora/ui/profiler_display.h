#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "calvora/base/profiler_kit.h"
#include "calvora/ui/immediate_drawer.h"

namespace cvr::ui {

class GraphicsContext;
class Window;

// Draws the profiler kit's interface on a window's immediate drawer with a
// built-in 5x9 bitmap font, gathering vertices of one primitive until the
// buffer fills or the primitive changes. Every draw samples the font with
// restricted sampling, so boxes and lines (u beyond 1) take their colour
// alone. Lives on the window's loop thread, with the context current.
class ProfilerDisplay : public profiler_kit::DrawHooks {
 public:
  static constexpr int32_t kMaxVertices = 16384;
  static constexpr uint32_t kFontWidth = 1024;
  static constexpr uint32_t kFontHeight = 9;

  // On the window's context, which must exist.
  explicit ProfilerDisplay(Window* window);
  ProfilerDisplay(Window* window, GraphicsContext* context);
  ~ProfilerDisplay() override;

  ProfilerDisplay(const ProfilerDisplay&) = delete;
  ProfilerDisplay& operator=(const ProfilerDisplay&) = delete;

  Window* window() const { return window_; }
  GraphicsContext* context() const { return context_; }
  ImmediateDrawer* drawer() const;

  // Colours 0xAARRGGBB. Text is always opaque; box type 1 is flat with the
  // colour's alpha, any other shaded from top to bottom.
  void DrawText(int32_t x, int32_t y, uint32_t color, const char* text, int32_t length);
  void DrawBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color, int32_t box_type);
  // kHistoryFrames points (x, y pairs) joined by opaque segments.
  void DrawLine2D(const float* points, uint32_t color);

  // Room for count vertices of the primitive, flushing first when they do
  // not fit or the primitive changes; null for a count above kMaxVertices.
  DrawVertex* BeginVertices(DrawPrimitive primitive, int32_t count);
  void Flush();

  // The kit's hooks.
  void Text(int32_t x, int32_t y, uint32_t color, const char* text, int32_t length) override {
    DrawText(x, y, color, text, length);
  }
  void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color,
           profiler_kit::BoxType type) override {
    DrawBox(x0, y0, x1, y1, color, static_cast<int32_t>(type));
  }
  void Line2D(const float* points, uint32_t color) override { DrawLine2D(points, color); }

  // The font as pixels (0xFFFFFFFF set, 0 clear), rows top to bottom, and
  // the x of each byte value's glyph.
  static std::vector<uint32_t> FontPixels();
  static const std::array<uint16_t, 256>& CharacterColumns();

 private:
  void SetupFont();

  Window* window_;
  GraphicsContext* context_;
  std::vector<DrawVertex> vertices_;
  int32_t vertex_count_ = 0;
  DrawPrimitive primitive_ = DrawPrimitive::kLines;
  std::unique_ptr<ImmediateTexture> font_texture_;
};

// The 1024 x 9 font, one bit a pixel, 128 bytes a row, most significant bit
// first.
extern const uint8_t kProfilerFontBits[1152];

}  // namespace cvr::ui
