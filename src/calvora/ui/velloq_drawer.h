#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calvora/ui/immediate_drawer.h"
#include "vlq/graphics/renderer.h"
#include "vlq/rect.h"

namespace cvr::ui {

class GraphicsContext;
class VelloqBitmap;
class Window;

// The toolkit's renderer back end in a window: each batch of quads becomes
// one triangle draw of the window context's immediate drawer.
class VelloqDrawer : public vlq::graphics::Renderer {
 public:
  static constexpr int kBatchVertexLimit = 12288;  // 2,048 quads

  // Keeps the window's current context.
  explicit VelloqDrawer(Window* window);
  // Bitmaps that outlive the drawer lose their textures here, while the
  // context is still there, and are inert from then on.
  ~VelloqDrawer() override;

  void BeginPaint(int width, int height) override;
  void EndPaint() override;
  void SetClipRect(const vlq::Rect& clip) override { clip_ = clip; }
  std::unique_ptr<vlq::graphics::Bitmap> CreateBitmap(int width, int height,
                                                      const uint32_t* pixels) override;
  int GetBatchVertexLimit() override { return kBatchVertexLimit; }
  void RenderBatch(vlq::graphics::RendererBatch* batch) override;

  Window* window() const { return window_; }
  GraphicsContext* context() const { return context_; }
  // Null when the context has no drawer (offscreen).
  ImmediateDrawer* immediate_drawer() const;
  const vlq::Rect& clip() const { return clip_; }

  // Flushes the pending batch when it draws with the bitmap, before the
  // bitmap changes or goes.
  void FlushIfUsing(vlq::graphics::Bitmap* bitmap);

 private:
  friend class VelloqBitmap;

  Window* window_;
  GraphicsContext* context_;
  vlq::Rect clip_;
  int target_height_ = 0;
  std::unique_ptr<vlq::graphics::Vertex[]> vertices_;
  std::vector<VelloqBitmap*> bitmaps_;
};

// A toolkit bitmap as a texture of the window's immediate drawer.
class VelloqBitmap : public vlq::graphics::Bitmap {
 public:
  VelloqBitmap(VelloqDrawer* drawer, int width, int height, std::unique_ptr<ImmediateTexture> texture);
  ~VelloqBitmap() override;

  int Width() override { return width_; }
  int Height() override { return height_; }
  void SetData(const uint32_t* pixels) override;

  // Null once the drawer has gone.
  ImmediateTexture* texture() const { return texture_.get(); }

 private:
  friend class VelloqDrawer;

  VelloqDrawer* drawer_;
  int width_;
  int height_;
  std::unique_ptr<ImmediateTexture> texture_;
};

}  // namespace cvr::ui
