/*
 * Turns the toolkit's vertex batches into scissored triangle draws on the window context's
 * immediate drawer. BeginPaint takes over the clip and lends the toolkit the vertex storage,
 * flushes arrive in RenderBatch, and EndPaint flushes what is left. Bitmaps and their drawer point
 * at each other: a bitmap that dies first leaves the drawer's list, and a drawer that dies first
 * frees the textures and clears the pointers back to it.
 */
#include "calvora/ui/velloq_drawer.h"

#include <algorithm>
#include <cstddef>

#include "calvora/ui/graphics_context.h"
#include "calvora/ui/window.h"

namespace cvr::ui {

// The toolkit writes its vertices straight into the drawer's storage, which
// is handed to the immediate drawer as they lie.
static_assert(sizeof(vlq::graphics::Vertex) == sizeof(DrawVertex));
// Equal sizes alone would allow another field order, and the cast in RenderBatch would then
// misread the vertices.
static_assert(offsetof(vlq::graphics::Vertex, u) == offsetof(DrawVertex, u));
static_assert(offsetof(vlq::graphics::Vertex, color) == offsetof(DrawVertex, color));

VelloqDrawer::VelloqDrawer(Window* window)
    : window_(window),
      context_(window->context()),
      vertices_(new vlq::graphics::Vertex[kBatchVertexLimit]) {}

VelloqDrawer::~VelloqDrawer() {
  for (VelloqBitmap* bitmap : bitmaps_) {
    bitmap->texture_.reset();
    bitmap->drawer_ = nullptr;
  }
}

ImmediateDrawer* VelloqDrawer::immediate_drawer() const {
  return context_ ? context_->immediate_drawer() : nullptr;
}

void VelloqDrawer::BeginPaint(int width, int height) {
  Renderer::BeginPaint(width, height);
  // The frame starts unclipped, matching the base's clip.
  clip_ = GetClipRect();
  // Kept for RenderBatch, which needs it to turn the clip upside down.
  target_height_ = height;
  if (ImmediateDrawer* drawer = immediate_drawer()) drawer->Begin(width, height);
  batch().vertices = vertices_.get();
}

void VelloqDrawer::EndPaint() {
  FlushBatch();
  if (ImmediateDrawer* drawer = immediate_drawer()) drawer->End();
}

void VelloqDrawer::FlushIfUsing(vlq::graphics::Bitmap* bitmap) {
  if (batch().bitmap == bitmap && batch().vertex_count > 0) FlushBatch();
}

std::unique_ptr<vlq::graphics::Bitmap> VelloqDrawer::CreateBitmap(int width, int height,
                                                                  const uint32_t* pixels) {
  ImmediateDrawer* drawer = immediate_drawer();
  // Sizes are checked while still signed; cast to uint32_t, a width of -1 would become 4294967295.
  if (!drawer || width <= 0 || height <= 0) return nullptr;
  auto texture = drawer->CreateTexture(uint32_t(width), uint32_t(height), TextureFilter::kLinear, true,
                                       reinterpret_cast<const uint8_t*>(pixels));
  if (!texture) return nullptr;
  auto bitmap = std::make_unique<VelloqBitmap>(this, width, height, std::move(texture));
  // The caller owns the bitmap. This plain pointer lets the destructor reach it, and the bitmap
  // removes it when it goes first.
  bitmaps_.push_back(bitmap.get());
  return bitmap;
}

void VelloqDrawer::RenderBatch(vlq::graphics::RendererBatch* batch) {
  ImmediateDrawer* drawer = immediate_drawer();
  // An empty clip hides everything; GL would take "no scissor" for it.
  if (!drawer || clip_.IsEmpty() || batch->vertex_count <= 0) return;
  auto* bitmap = static_cast<VelloqBitmap*>(batch->bitmap);
  if (bitmap && !bitmap->texture()) return;
  DrawBatch draw_batch;
  draw_batch.vertices = reinterpret_cast<const DrawVertex*>(batch->vertices);
  draw_batch.vertex_count = int32_t(batch->vertex_count);
  drawer->BeginDrawBatch(draw_batch);
  DrawCall call;
  call.primitive = DrawPrimitive::kTriangles;
  call.count = int32_t(batch->vertex_count);
  // Handle 0 marks a batch without a bitmap.
  call.texture_handle = bitmap ? bitmap->texture()->handle : 0;
  call.scissor = true;
  // The toolkit's clip runs top-down, GL's scissor bottom-up.
  call.scissor_rect[0] = clip_.x;
  // In a target 600 high, a clip at y 100 with height 200 starts 600 - 100 - 200 = 300 above the
  // bottom.
  call.scissor_rect[1] = target_height_ - clip_.y - clip_.h;
  call.scissor_rect[2] = clip_.w;
  call.scissor_rect[3] = clip_.h;
  drawer->Draw(call);
  drawer->EndDrawBatch();
}

VelloqBitmap::VelloqBitmap(VelloqDrawer* drawer, int width, int height,
                           std::unique_ptr<ImmediateTexture> texture)
    : drawer_(drawer), width_(width), height_(height), texture_(std::move(texture)) {}

VelloqBitmap::~VelloqBitmap() {
  if (!drawer_) return;
  // Pending vertices still refer to this bitmap, so they are drawn while its texture exists.
  drawer_->FlushIfUsing(this);
  auto& list = drawer_->bitmaps_;
  // Needs the entry that CreateBitmap added, since erasing end() is undefined.
  list.erase(std::find(list.begin(), list.end(), this));
}

void VelloqBitmap::SetData(const uint32_t* pixels) {
  if (!drawer_) return;
  // Quads already queued must show the old pixels, so they are drawn before the update.
  drawer_->FlushIfUsing(this);
  if (ImmediateDrawer* drawer = drawer_->immediate_drawer()) {
    drawer->UpdateTexture(texture_.get(), reinterpret_cast<const uint8_t*>(pixels));
  }
}

}  // namespace cvr::ui
