/*
 * Keeps copies of what the renderer sends to a back end, so that tests can inspect it afterwards.
 * The vertices of a batch gather in storage_, which is used again for later batches, so
 * RenderBatch copies them out together with the bitmap and the clip in force.
 */
#include "vlq/testing/recording_renderer.h"

#include <algorithm>

namespace vlq::testing {

RecordingBitmap::RecordingBitmap(RecordingRenderer* renderer, int width, int height, const uint32_t* pixels)
    : renderer_(renderer), width_(width), height_(height), pixels_(pixels, pixels + size_t(width) * size_t(height)) {}

void RecordingBitmap::SetData(const uint32_t* pixels) {
  // Vertices already batched were meant for the old pixels, so the batch goes out before the copy.
  if (renderer_->batch().bitmap == this) renderer_->FlushBatch();
  std::copy(pixels, pixels + pixels_.size(), pixels_.begin());
  ++uploads_;
}

RecordingRenderer::RecordingRenderer(int vertex_limit)
    : vertex_limit_(vertex_limit), storage_(size_t(std::max(vertex_limit, 0))) {
  batch().vertices = storage_.data();
}

void RecordingRenderer::BeginPaint(int width, int height) {
  Renderer::BeginPaint(width, height);
  batch().vertices = storage_.data();
  // Batches recorded before the first SetClipRect carry the clip the base class starts with.
  clip_ = GetClipRect();
}

void RecordingRenderer::SetClipRect(const Rect& clip) {
  clip_ = clip;
  clips.push_back(clip);
}

std::unique_ptr<graphics::Bitmap> RecordingRenderer::CreateBitmap(int width, int height, const uint32_t* pixels) {
  if (refuse_bitmaps) return nullptr;
  ++bitmaps_created;
  return std::make_unique<RecordingBitmap>(this, width, height, pixels);
}

void RecordingRenderer::RenderBatch(graphics::RendererBatch* batch) {
  batches.push_back({std::vector<graphics::Vertex>(batch->vertices, batch->vertices + batch->vertex_count),
                     batch->bitmap, clip_});
}

}  // namespace vlq::testing
