#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cvr::ui {

class GraphicsContext;

// The vertex of every 2D batch, and of ImGui's draw lists and the toolkit's
// batches alike.
struct DrawVertex {
  float x, y;  // pixels from the target's top-left corner, y downwards
  float u, v;  // 0..1 across and down the texture
  uint32_t color;  // bytes red, green, blue, alpha (0xAABBGGRR)
};
static_assert(sizeof(DrawVertex) == 20);
static_assert(offsetof(DrawVertex, u) == 8);
static_assert(offsetof(DrawVertex, color) == 16);

struct DrawBatch {
  const DrawVertex* vertices = nullptr;
  int32_t vertex_count = 0;
  const uint16_t* indices = nullptr;  // null when the batch is not indexed
  int32_t index_count = 0;
};

enum class DrawPrimitive : int32_t {
  kLines = 0,
  kTriangles = 1,
};

struct DrawCall {
  DrawPrimitive primitive = DrawPrimitive::kTriangles;
  // Indices (indexed batch) or vertices (unindexed batch) to draw.
  int32_t count = 0;
  // First index within the batch; indexed batches only.
  int32_t index_offset = 0;
  // Added to every index, or the first vertex of an unindexed batch.
  int32_t base_vertex = 0;
  // An ImmediateTexture handle; 0 draws plain vertex colours.
  uintptr_t texture_handle = 0;
  // Fragments whose u exceeds 1 take the vertex colour alone.
  bool restrict_texture_samples = false;
  bool scissor = false;
  // x, y, width, height in window coordinates with the origin at the
  // bottom-left (callers turn top-down rectangles around).
  int32_t scissor_rect[4] = {0, 0, 0, 0};
};

enum class TextureFilter : int32_t {
  kNearest = 0,
  kLinear = 1,
};

class ImmediateTexture {
 public:
  virtual ~ImmediateTexture() = default;

  uint32_t width;
  uint32_t height;
  uintptr_t handle;

 protected:
  ImmediateTexture(uint32_t width, uint32_t height) : width(width), height(height), handle(0) {}
};

// Textured, coloured triangles and lines in window pixels. Per frame:
// Begin, then batches (BeginDrawBatch, Draw one or more times, EndDrawBatch),
// then End. A batch holds at most kMaxVertices vertices and kMaxIndices
// indices; indices address the current batch only. Textures may be made and
// updated at any time.
class ImmediateDrawer {
 public:
  static constexpr int32_t kMaxVertices = 65536;
  static constexpr int32_t kMaxIndices = 65536;

  virtual ~ImmediateDrawer() = default;

  ImmediateDrawer(const ImmediateDrawer&) = delete;
  ImmediateDrawer& operator=(const ImmediateDrawer&) = delete;

  // `rgba` (width x height x 4 bytes, rows top to bottom) may be null.
  virtual std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                          TextureFilter filter, bool repeat,
                                                          const uint8_t* rgba) = 0;
  // Replaces all pixels of the texture.
  virtual void UpdateTexture(ImmediateTexture* texture, const uint8_t* rgba) = 0;

  virtual void Begin(int32_t render_target_width, int32_t render_target_height) = 0;
  virtual void BeginDrawBatch(const DrawBatch& batch) = 0;
  virtual void Draw(const DrawCall& call) = 0;
  virtual void EndDrawBatch() = 0;
  virtual void End() = 0;

  GraphicsContext* graphics_context() const { return graphics_context_; }

 protected:
  explicit ImmediateDrawer(GraphicsContext* graphics_context) : graphics_context_(graphics_context) {}

 private:
  GraphicsContext* graphics_context_;  // not owned
};

}  // namespace cvr::ui
