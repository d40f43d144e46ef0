#pragma once

#include <GL/glew.h>

namespace cvr::ui::gl {

// GL objects for copying a texture's colour, or its red channel as depth,
// into the current framebuffer with a unit quad. Every context makes one.
class GLBlitter {
 public:
  // With the owning context current. Always answers true: a program that
  // fails to build is logged and then draws nothing.
  bool Initialize();
  // With the owning context current.
  void Shutdown();

 private:
  GLuint vertex_program_ = 0;
  GLuint color_fragment_program_ = 0;
  GLuint depth_fragment_program_ = 0;
  GLuint color_pipeline_ = 0;
  GLuint depth_pipeline_ = 0;
  GLuint vertex_buffer_ = 0;
  GLuint vertex_array_ = 0;
  GLuint nearest_sampler_ = 0;
  GLuint linear_sampler_ = 0;
  GLuint framebuffer_ = 0;
};

}  // namespace cvr::ui::gl
