/*
 * Turns drawing calls into triangles gathered in one pending batch. Local rectangles are moved by
 * the translation and colours are scaled by the opacity; AddQuad then writes six vertices into the
 * back end's storage, flushing first when the texture differs or the room runs out. Since quads
 * wait until a flush, state that affects those already waiting must not reach the back end before
 * one.
 */
#include "vlq/graphics/renderer.h"

#include "vlq/graphics/bitmap_atlas.h"

namespace vlq::graphics {

namespace {
Renderer* current_renderer = nullptr;
}  // namespace

Renderer* GetRenderer() { return current_renderer; }
void SetRenderer(Renderer* renderer) { current_renderer = renderer; }

RendererListener::~RendererListener() {
  if (list) list->Remove(this);
}

Renderer::~Renderer() {
  if (current_renderer == this) current_renderer = nullptr;
  listeners_.Clear();
}

void Renderer::InvokeContextLost() {
  auto it = listeners_.IterateForward();
  while (RendererListener* listener = it.GetAndStep()) listener->OnContextLost();
}

void Renderer::InvokeContextRestored() {
  auto it = listeners_.IterateForward();
  while (RendererListener* listener = it.GetAndStep()) listener->OnContextRestored();
}

void Renderer::BeginPaint(int width, int height) {
  screen_rect_ = Rect(0, 0, width, height);
  clip_rect_ = screen_rect_;
}

void Renderer::FlushBatch() {
  if (batch_.vertex_count == 0 || batch_.busy) return;
  // Marks the flush as running, so a nested call made while the back end draws returns at once
  // instead of sending the same vertices again.
  batch_.busy = true;
  // Pixels added to the page since its last upload must go up before the quads that use them.
  if (batch_.image) batch_.image->page()->UpdateBitmap();
  RenderBatch(&batch_);
  ++batch_.batch_id;
  batch_.vertex_count = 0;
  batch_.busy = false;
}

Rect Renderer::SetLocalClipRect(const Rect& rect, bool intersect) {
  Rect old_clip = clip_rect_;
  Rect clip(rect.x + translation_x_, rect.y + translation_y_, rect.w, rect.h);
  if (intersect) clip = clip.Clip(old_clip);
  clip_rect_ = clip;
  // The waiting quads belong to the old clip, so they go out before the back end gets the new one.
  FlushBatch();
  SetClipRect(clip);
  return Rect(old_clip.x - translation_x_, old_clip.y - translation_y_, old_clip.w, old_clip.h);
}

uint32_t Renderer::ColorWord(const Color& color) const {
  // Half alpha at half opacity gives 128 * 128 / 255 = 64.
  uint32_t alpha = uint32_t(color.a) * opacity_ / 255;
  return alpha << 24 | uint32_t(color.b) << 16 | uint32_t(color.g) << 8 | color.r;
}

void Renderer::DrawBitmap(const Rect& dst, const Rect& src, AtlasImage* image) {
  DrawBitmapColored(dst, src, Color(255, 255, 255, 255), image);
}

void Renderer::DrawBitmapColored(const Rect& dst, const Rect& src, const Color& color, AtlasImage* image) {
  if (!image) return;
  BitmapAtlasPage* page = image->page();
  if (!page->GetBitmap() && !page->UpdateBitmap()) return;
  AddQuad(Rect(dst.x + translation_x_, dst.y + translation_y_, dst.w, dst.h),
          Rect(src.x + image->x(), src.y + image->y(), src.w, src.h), ColorWord(color), page->GetBitmap(),
          image);
}

void Renderer::DrawRectFill(const Rect& rect, const Color& color) {
  if (rect.w <= 0 || rect.h <= 0) return;
  AddQuad(Rect(rect.x + translation_x_, rect.y + translation_y_, rect.w, rect.h), Rect(), ColorWord(color),
          nullptr, nullptr);
}

void Renderer::DrawRect(const Rect& rect, const Color& color) {
  if (rect.w <= 0 || rect.h <= 0) return;
  DrawRectFill(Rect(rect.x, rect.y, rect.w, 1), color);
  DrawRectFill(Rect(rect.x, rect.y + rect.h - 1, rect.w, 1), color);
  // The sides leave out the top and bottom rows, so a translucent colour is not blended twice at
  // the corners. At height 2 they have height 0 and are dropped.
  DrawRectFill(Rect(rect.x, rect.y + 1, 1, rect.h - 2), color);
  DrawRectFill(Rect(rect.x + rect.w - 1, rect.y + 1, 1, rect.h - 2), color);
}

Vertex* Renderer::ReserveQuadVertices() {
  int64_t limit = GetBatchVertexLimit();
  if (batch_.vertex_count + 6 > limit && batch_.vertex_count > 0) FlushBatch();
  // There can still be no room here: the limit is below six, the storage is missing, or a flush is
  // already running.
  if (!batch_.vertices || batch_.vertex_count + 6 > limit) return nullptr;
  Vertex* vertices = batch_.vertices + batch_.vertex_count;
  batch_.vertex_count += 6;
  return vertices;
}

void Renderer::AddQuad(const Rect& dst, const Rect& src, uint32_t color_word, Bitmap* bitmap,
                       AtlasImage* image) {
  if (clip_rect_.IsEmpty()) return;
  if (batch_.bitmap != bitmap && batch_.vertex_count > 0) FlushBatch();
  // A flush in progress cannot switch textures: its vertices are not sent yet.
  if (batch_.bitmap != bitmap && batch_.vertex_count > 0) return;
  Vertex* v = ReserveQuadVertices();
  if (!v) return;
  // Set only after the reservation, which may flush the previous batch and needs that batch's
  // bitmap and image.
  batch_.bitmap = bitmap;
  if (bitmap && bitmap->Width() > 0 && bitmap->Height() > 0) {
    // An image 20 wide at x 23 of a 512 wide page spans u from 23/512 to 43/512.
    float bw = float(bitmap->Width()), bh = float(bitmap->Height());
    u0_ = float(src.x) / bw;
    v0_ = float(src.y) / bh;
    u1_ = float(int64_t(src.x) + src.w) / bw;
    v1_ = float(int64_t(src.y) + src.h) / bh;
  }
  batch_.image = image;
  if (image) image->set_last_batch_id(int32_t(batch_.batch_id));
  float x0 = float(dst.x), y0 = float(dst.y);
  float x1 = float(int64_t(dst.x) + dst.w), y1 = float(int64_t(dst.y) + dst.h);
  // Two triangles share the diagonal from top left to bottom right: the first three vertices cover
  // the lower left half, the last three the upper right.
  v[0] = {x0, y1, u0_, v1_, color_word};
  v[1] = {x1, y1, u1_, v1_, color_word};
  v[2] = {x0, y0, u0_, v0_, color_word};
  v[3] = {x0, y0, u0_, v0_, color_word};
  v[4] = {x1, y1, u1_, v1_, color_word};
  v[5] = {x1, y0, u1_, v0_, color_word};
}

}  // namespace vlq::graphics
