#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vlq/graphics/renderer.h"

namespace vlq::testing {

class RecordingRenderer;

// A bitmap held in memory. Like the host's, it flushes a pending batch that
// uses it before its pixels change.
class RecordingBitmap : public graphics::Bitmap {
 public:
  RecordingBitmap(RecordingRenderer* renderer, int width, int height, const uint32_t* pixels);
  int Width() override { return width_; }
  int Height() override { return height_; }
  void SetData(const uint32_t* pixels) override;

  const std::vector<uint32_t>& pixels() const { return pixels_; }
  int uploads() const { return uploads_; }

 private:
  RecordingRenderer* renderer_;
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  int uploads_ = 1;
};

// A back end that records every batch it is handed and every clip it is set.
class RecordingRenderer : public graphics::Renderer {
 public:
  struct Batch {
    std::vector<graphics::Vertex> vertices;
    graphics::Bitmap* bitmap;
    Rect clip;
  };

  explicit RecordingRenderer(int vertex_limit = 12288);

  void BeginPaint(int width, int height) override;
  void SetClipRect(const Rect& clip) override;
  std::unique_ptr<graphics::Bitmap> CreateBitmap(int width, int height, const uint32_t* pixels) override;
  int GetBatchVertexLimit() override { return vertex_limit_; }
  void RenderBatch(graphics::RendererBatch* batch) override;

  std::vector<Batch> batches;
  std::vector<Rect> clips;
  int bitmaps_created = 0;
  // When set, CreateBitmap fails, as a back end without textures would.
  bool refuse_bitmaps = false;

 private:
  int vertex_limit_;
  std::vector<graphics::Vertex> storage_;
  Rect clip_;
};

}  // namespace vlq::testing
