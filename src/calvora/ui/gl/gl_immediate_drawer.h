#pragma once

#include <GL/glew.h>

#include <memory>

#include "calvora/ui/immediate_drawer.h"

namespace cvr::ui::gl {

class GLImmediateTexture : public ImmediateTexture {
 public:
  // The owning context must be current when the texture is destroyed.
  GLImmediateTexture(uint32_t width, uint32_t height, TextureFilter filter, bool repeat);
  ~GLImmediateTexture() override;
};

class GLImmediateDrawer : public ImmediateDrawer {
 public:
  // With `graphics_context` current.
  explicit GLImmediateDrawer(GraphicsContext* graphics_context);
  ~GLImmediateDrawer() override;

  std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                  TextureFilter filter, bool repeat,
                                                  const uint8_t* rgba) override;
  void UpdateTexture(ImmediateTexture* texture, const uint8_t* rgba) override;

  void Begin(int32_t render_target_width, int32_t render_target_height) override;
  void BeginDrawBatch(const DrawBatch& batch) override;
  void Draw(const DrawCall& call) override;
  void EndDrawBatch() override;
  void End() override;

 private:
  void InitializeShaders();

  GLuint program_ = 0;
  GLuint vertex_array_ = 0;
  GLuint vertex_buffer_ = 0;
  GLuint index_buffer_ = 0;
  bool was_current_ = false;
  bool batch_has_index_data_ = false;
  // Bound for calls without a texture, so that plain fills sample white
  // rather than an unbound unit's black.
  std::unique_ptr<ImmediateTexture> white_texture_;
};

}  // namespace cvr::ui::gl
