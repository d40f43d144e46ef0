#pragma once

#include <cstdint>
#include <memory>

#include "vlq/color.h"
#include "vlq/rect.h"
#include "vlq/util/intrusive_list.h"

namespace vlq::graphics {

class AtlasImage;

// A vertex of a batch, laid out as the host's 2D vertex: position, texture
// coordinates, then the colour with bytes red, green, blue, alpha.
struct Vertex {
  float x, y;
  float u, v;
  uint32_t color;
};
static_assert(sizeof(Vertex) == 20);

// A texture the back end made; pixels have bytes red, green, blue, alpha.
class Bitmap {
 public:
  virtual ~Bitmap() = default;
  virtual int Width() = 0;
  virtual int Height() = 0;
  virtual void SetData(const uint32_t* pixels) = 0;
};

// Told when the back end loses and regains its textures.
class RendererListener : public util::IntrusiveListEntryOf<RendererListener> {
 public:
  virtual ~RendererListener();
  virtual void OnContextLost() {}
  virtual void OnContextRestored() {}
};

struct RendererBatch {
  Vertex* vertices = nullptr;  // The back end's storage.
  int64_t vertex_count = 0;
  Bitmap* bitmap = nullptr;    // Null for solid fills.
  AtlasImage* image = nullptr; // The atlas image of the last quad.
  uint32_t batch_id = 0;       // Batches handed over so far.
  bool busy = false;
};

// The toolkit's drawing interface. The base collects quads into batches and
// hands each to the back end when the texture changes, the batch is full,
// the clip changes or the frame ends.
class Renderer {
 public:
  Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  virtual ~Renderer();

  virtual void BeginPaint(int width, int height);
  virtual void EndPaint() { FlushBatch(); }
  // Applies a clip in render-target coordinates.
  virtual void SetClipRect(const Rect& clip) = 0;
  virtual std::unique_ptr<Bitmap> CreateBitmap(int width, int height, const uint32_t* pixels) = 0;
  virtual void BeginBatchHint(int hint) { (void)hint; }
  virtual void EndBatchHint() {}
  virtual int GetBatchVertexLimit() = 0;
  virtual void RenderBatch(RendererBatch* batch) = 0;

  void FlushBatch();
  // Sets the clip from a rectangle in the current translation; answers the
  // old clip in the same coordinates, for restoring with intersect false.
  Rect SetLocalClipRect(const Rect& rect, bool intersect);
  void DrawBitmap(const Rect& dst, const Rect& src, AtlasImage* image);
  void DrawBitmapColored(const Rect& dst, const Rect& src, const Color& color, AtlasImage* image);
  void DrawRect(const Rect& rect, const Color& color);
  void DrawRectFill(const Rect& rect, const Color& color);
  // dst in render-target coordinates, src in the bitmap's pixels. Dropped
  // while the clip is empty: the back end would take an empty clip for none.
  void AddQuad(const Rect& dst, const Rect& src, uint32_t color_word, Bitmap* bitmap, AtlasImage* image);
  // Six vertices of the batch, or null when no room can be made.
  Vertex* ReserveQuadVertices();

  void Translate(int dx, int dy) { translation_x_ += dx, translation_y_ += dy; }
  int translation_x() const { return translation_x_; }
  int translation_y() const { return translation_y_; }
  void SetOpacity(uint8_t opacity) { opacity_ = opacity; }
  uint8_t GetOpacity() const { return opacity_; }
  const Rect& GetClipRect() const { return clip_rect_; }
  const Rect& GetScreenRect() const { return screen_rect_; }
  RendererBatch& batch() { return batch_; }

  void AddListener(RendererListener* listener) { listeners_.AddLast(listener); }
  void RemoveListener(RendererListener* listener) { listeners_.Remove(listener); }
  void InvokeContextLost();
  void InvokeContextRestored();

 private:
  uint32_t ColorWord(const Color& color) const;

  util::IntrusiveListOf<RendererListener> listeners_;
  uint8_t opacity_ = 255;
  Rect screen_rect_;
  Rect clip_rect_;
  int translation_x_ = 0;
  int translation_y_ = 0;
  RendererBatch batch_;
  float u0_ = 0, v0_ = 0, u1_ = 0, v1_ = 0;
};

// The toolkit's current renderer (set at start-up; tests set their own).
Renderer* GetRenderer();
void SetRenderer(Renderer* renderer);

}  // namespace vlq::graphics
