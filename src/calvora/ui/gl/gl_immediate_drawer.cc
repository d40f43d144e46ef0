/*
 * Draws batches of 2D triangles and lines with one GL program, one vertex array and a pair of
 * fixed-size buffers made in the constructor. A frame runs Begin, then BeginDrawBatch, Draw calls
 * and EndDrawBatch for one batch at a time, then End. Begin sets the state that Draw relies on and
 * remembers whether the context was current, so that End can put that back. BeginDrawBatch records
 * whether the batch is indexed, which picks the GL draw function in Draw.
 */
#include "calvora/ui/gl/gl_immediate_drawer.h"

#include <string>

#include "calvora/ui/graphics_context.h"
#include "calvora/ui/gl/gl_shader_log.h"
#include "calvora/ui/gl/gl_shader_source.h"

namespace cvr::ui::gl {

namespace {

constexpr GLsizeiptr kVertexBufferSize = ImmediateDrawer::kMaxVertices * sizeof(DrawVertex);
constexpr GLsizeiptr kIndexBufferSize = ImmediateDrawer::kMaxIndices * sizeof(uint16_t);
// 0x20000 bytes hold 65536 indices of two bytes. The buffers cannot grow once made, and a change
// to DrawVertex or the limits that alters these sizes stops the build.
static_assert(kVertexBufferSize == 0x140000 && kIndexBufferSize == 0x20000);

constexpr char kVertexBody[] =
    "\n"
    "layout(location = 0) uniform mat4 projection_matrix;\n"
    "layout(location = 0) in vec2 in_pos;\n"
    "layout(location = 1) in vec2 in_uv;\n"
    "layout(location = 2) in vec4 in_color;\n"
    "layout(location = 0) out vec2 vtx_uv;\n"
    "layout(location = 1) out vec4 vtx_color;\n"
    "void main() {\n"
    "  gl_Position = projection_matrix * vec4(in_pos.xy, 0.0, 1.0);\n"
    "  vtx_uv = in_uv;\n"
    "  vtx_color = in_color;\n"
    "}";

// With the restriction on, a fragment with u above 1 keeps its plain vertex colour: u = 2.0 skips
// the texture, u = 0.5 multiplies by it.
constexpr char kFragmentBody[] =
    "\n"
    "layout(location = 1) uniform sampler2D texture_sampler;\n"
    "layout(location = 2) uniform int restrict_texture_samples;\n"
    "layout(location = 0) in vec2 vtx_uv;\n"
    "layout(location = 1) in vec4 vtx_color;\n"
    "layout(location = 0) out vec4 out_color;\n"
    "void main() {\n"
    "  out_color = vtx_color;\n"
    "  if (restrict_texture_samples == 0 || vtx_uv.x <= 1.0) {\n"
    "    vec4 tex_color = texture(texture_sampler, vtx_uv);\n"
    "    out_color *= tex_color;\n"
    "  }\n"
    "}";

constexpr GLint kProjectionLocation = 0;
constexpr GLint kRestrictLocation = 2;

GLuint CompileShader(GLenum type, const char* body, const char* what) {
  const std::string source = ShaderSource(body, false);
  const char* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  CheckShaderCompiled(shader, what);
  return shader;
}

}  // namespace

GLImmediateTexture::GLImmediateTexture(uint32_t width, uint32_t height, TextureFilter filter,
                                       bool repeat)
    : ImmediateTexture(width, height) {
  GLuint name = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &name);
  const GLint gl_filter = filter == TextureFilter::kLinear ? GL_LINEAR : GL_NEAREST;
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, gl_filter);
  glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, gl_filter);
  glTextureParameteri(name, GL_TEXTURE_WRAP_S, wrap);
  glTextureParameteri(name, GL_TEXTURE_WRAP_T, wrap);
  glTextureStorage2D(name, 1, GL_RGBA8, width, height);
  handle = name;
}

GLImmediateTexture::~GLImmediateTexture() {
  GLuint name = static_cast<GLuint>(handle);
  glDeleteTextures(1, &name);
}

GLImmediateDrawer::GLImmediateDrawer(GraphicsContext* graphics_context)
    : ImmediateDrawer(graphics_context) {
  glCreateBuffers(1, &vertex_buffer_);
  // Immutable storage accepts glNamedBufferSubData only with GL_DYNAMIC_STORAGE_BIT, and
  // BeginDrawBatch uploads through that call.
  glNamedBufferStorage(vertex_buffer_, kVertexBufferSize, nullptr, GL_DYNAMIC_STORAGE_BIT);
  glCreateBuffers(1, &index_buffer_);
  glNamedBufferStorage(index_buffer_, kIndexBufferSize, nullptr, GL_DYNAMIC_STORAGE_BIT);

  struct Attribute {
    GLint size;
    GLenum type;
    GLboolean normalized;
    GLuint offset;
  };
  // Entry order gives the attribute location, matching in_pos, in_uv and in_color. The colour
  // bytes are normalized, so 128 reaches the shader as about 0.502.
  static constexpr Attribute kAttributes[] = {
      {2, GL_FLOAT, GL_FALSE, offsetof(DrawVertex, x)},
      {2, GL_FLOAT, GL_FALSE, offsetof(DrawVertex, u)},
      {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(DrawVertex, color)},
  };
  glCreateVertexArrays(1, &vertex_array_);
  for (GLuint i = 0; i < 3; ++i) {
    const Attribute& attribute = kAttributes[i];
    glEnableVertexArrayAttrib(vertex_array_, i);
    // By default attribute i reads from binding i; pointing them at binding 0 lets one interleaved
    // buffer feed all three.
    glVertexArrayAttribBinding(vertex_array_, i, 0);
    glVertexArrayAttribFormat(vertex_array_, i, attribute.size, attribute.type,
                              attribute.normalized, attribute.offset);
  }
  glVertexArrayVertexBuffer(vertex_array_, 0, vertex_buffer_, 0, sizeof(DrawVertex));

  InitializeShaders();

  static constexpr uint8_t kWhite[] = {0xFF, 0xFF, 0xFF, 0xFF};
  white_texture_ = CreateTexture(1, 1, TextureFilter::kNearest, false, kWhite);
}

GLImmediateDrawer::~GLImmediateDrawer() {
  GraphicsContextLock lock(graphics_context());
  // Members are destroyed after this body, when the lock is already gone, so the texture is
  // released here while the context is held.
  white_texture_.reset();
  glDeleteBuffers(1, &vertex_buffer_);
  glDeleteBuffers(1, &index_buffer_);
  glDeleteVertexArrays(1, &vertex_array_);
  glDeleteProgram(program_);
}

void GLImmediateDrawer::InitializeShaders() {
  GLuint vertex_shader = CompileShader(GL_VERTEX_SHADER, kVertexBody, "Drawer vertex shader");
  GLuint fragment_shader =
      CompileShader(GL_FRAGMENT_SHADER, kFragmentBody, "Drawer fragment shader");
  program_ = glCreateProgram();
  glAttachShader(program_, vertex_shader);
  glAttachShader(program_, fragment_shader);
  glLinkProgram(program_);
  CheckProgramLinked(program_, "Drawer program");
  // Deletion is deferred while a shader is attached, so this leaves the program intact and frees
  // both shaders when the program goes.
  glDeleteShader(vertex_shader);
  glDeleteShader(fragment_shader);
}

std::unique_ptr<ImmediateTexture> GLImmediateDrawer::CreateTexture(uint32_t width,
                                                                   uint32_t height,
                                                                   TextureFilter filter,
                                                                   bool repeat,
                                                                   const uint8_t* rgba) {
  GraphicsContextLock lock(graphics_context());
  auto texture = std::make_unique<GLImmediateTexture>(width, height, filter, repeat);
  if (rgba) {
    UpdateTexture(texture.get(), rgba);
  }
  return texture;
}

void GLImmediateDrawer::UpdateTexture(ImmediateTexture* texture, const uint8_t* rgba) {
  GraphicsContextLock lock(graphics_context());
  // Replaces the whole image, so `rgba` must hold width * height * 4 bytes. Four-byte pixels make
  // rows meet GL's default unpack alignment at any width.
  glTextureSubImage2D(static_cast<GLuint>(texture->handle), 0, 0, 0, texture->width,
                      texture->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GLImmediateDrawer::Begin(int32_t render_target_width, int32_t render_target_height) {
  was_current_ = graphics_context()->is_current();
  if (!was_current_) {
    graphics_context()->MakeCurrent();
  }

  glEnablei(GL_BLEND, 0);
  glBlendEquationi(0, GL_FUNC_ADD);
  glBlendFunci(0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);

  glUseProgram(program_);
  glBindVertexArray(vertex_array_);
  // The index buffer binding belongs to the vertex array, so this has to follow glBindVertexArray.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);

  const float width = static_cast<float>(render_target_width);
  const float height = static_cast<float>(render_target_height);
  // Column-major matrix that maps pixel coordinates with a top-left origin to clip space. On a
  // 1280x720 target, (640, 180) becomes x = 640 * 2/1280 - 1 = 0 and y = 180 * -2/720 + 1 = 0.5.
  const float projection[16] = {
      2.0f / width, 0.0f, 0.0f, 0.0f,
      0.0f, 2.0f / -height, 0.0f, 0.0f,
      0.0f, 0.0f, -1.0f, 0.0f,
      -1.0f, 1.0f, 0.0f, 1.0f,
  };
  glProgramUniformMatrix4fv(program_, kProjectionLocation, 1, GL_FALSE, projection);
  glViewport(0, 0, render_target_width, render_target_height);
}

void GLImmediateDrawer::BeginDrawBatch(const DrawBatch& batch) {
  // Overwrites the buffers from the start, so an earlier batch must have issued its draws by now.
  // Counts beyond kMaxVertices or kMaxIndices make GL reject the upload.
  glNamedBufferSubData(vertex_buffer_, 0, batch.vertex_count * sizeof(DrawVertex),
                       batch.vertices);
  if (batch.indices) {
    glNamedBufferSubData(index_buffer_, 0, batch.index_count * sizeof(uint16_t), batch.indices);
  }
  batch_has_index_data_ = batch.indices != nullptr;
}

void GLImmediateDrawer::Draw(const DrawCall& call) {
  if (call.scissor) {
    glEnable(GL_SCISSOR_TEST);
    // The rectangle is left, bottom, width, height with y counted up from the bottom, unlike
    // vertex positions, which count down from the top.
    glScissorIndexed(0, call.scissor_rect[0], call.scissor_rect[1], call.scissor_rect[2],
                     call.scissor_rect[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  const uintptr_t texture = call.texture_handle ? call.texture_handle : white_texture_->handle;
  // texture_sampler is left at its default of 0, hence unit 0.
  glBindTextureUnit(0, static_cast<GLuint>(texture));
  glProgramUniform1i(program_, kRestrictLocation, call.restrict_texture_samples ? 1 : 0);

  const GLenum mode = call.primitive == DrawPrimitive::kLines ? GL_LINES : GL_TRIANGLES;
  if (batch_has_index_data_) {
    // index_offset counts indices while GL wants bytes, so 6 becomes 12. base_vertex is then added
    // to each fetched index; without indices it is the first vertex.
    glDrawElementsBaseVertex(
        mode, call.count, GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(call.index_offset) * sizeof(uint16_t)),
        call.base_vertex);
  } else {
    glDrawArrays(mode, call.base_vertex, call.count);
  }
}

void GLImmediateDrawer::EndDrawBatch() { glFlush(); }

void GLImmediateDrawer::End() {
  glDisable(GL_SCISSOR_TEST);
  glBindTextureUnit(0, 0);
  glUseProgram(0);
  glBindVertexArray(0);
  // Done after the vertex array is unbound, which therefore keeps its index buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  if (!was_current_) {
    graphics_context()->ClearCurrent();
  }
}

}  // namespace cvr::ui::gl
