/*
 * Creates and destroys the GL objects for drawing a texture through a unit quad. One vertex
 * program serves two pipelines, one writing colour and the other depth. Initialize builds the
 * programs first, since the pipelines refer to them, and Shutdown releases everything and returns
 * the object to its empty state.
 */
#include "calvora/ui/gl/gl_blitter.h"

#include <string>

#include "calvora/ui/gl/gl_shader_log.h"
#include "calvora/ui/gl/gl_shader_source.h"

namespace cvr::ui::gl {

namespace {

// Maps the unit quad to clip space with y flipped: (0,0) becomes (-1,1), the top left, and (1,1)
// becomes (1,-1). src_uv holds offset and then size, so (0.25, 0.5, 0.5, 0.25) samples from (0.25,
// 0.5) to (0.75, 0.75). A separable program has to redeclare gl_PerVertex to use its members.
constexpr char kVertexBody[] =
    "\n"
    "layout(location = 0) uniform vec4 src_uv;\n"
    "out gl_PerVertex {\n"
    "  vec4 gl_Position;\n"
    "  float gl_PointSize;\n"
    "  float gl_ClipDistance[];\n"
    "};\n"
    "layout(location = 0) in vec2 vfetch_pos;\n"
    "layout(location = 0) out vec2 vtx_uv;\n"
    "void main() {\n"
    "  gl_Position = vec4(vfetch_pos.xy * vec2(2.0, -2.0) -\n"
    "                vec2(1.0, -1.0), 0.0, 1.0);\n"
    "  vtx_uv = vfetch_pos.xy * src_uv.zw + src_uv.xy;\n"
    "}";

// The stages are linked separately, so vtx_uv has to keep the location of the vertex program's
// output.
constexpr char kColorFragmentBody[] =
    "\n"
    "layout(location = 1) uniform sampler2D src_texture;\n"
    "layout(location = 0) in vec2 vtx_uv;\n"
    "layout(location = 0) out vec4 oC;\n"
    "void main() {\n"
    "  oC = texture(src_texture, vtx_uv);\n"
    "}";

// Only depth is written here; GL stores it just while the depth test is enabled and the depth mask
// is on.
constexpr char kDepthFragmentBody[] =
    "\n"
    "layout(location = 1) uniform sampler2D src_texture;\n"
    "layout(location = 0) in vec2 vtx_uv;\n"
    "layout(location = 0) out vec4 oC;\n"
    "void main() {\n"
    "  gl_FragDepth = texture(src_texture, vtx_uv).r;\n"
    "}";

// glCreateShaderProgramv compiles and links a separable program in one call. The check's result is
// not used, so a failed build does not stop Initialize.
GLuint CreateProgram(GLenum type, const char* body, const char* what) {
  const std::string source = ShaderSource(body, true);
  const char* text = source.c_str();
  GLuint program = glCreateShaderProgramv(type, 1, &text);
  CheckProgramLinked(program, what);
  return program;
}

GLuint CreatePipeline(GLuint vertex_program, GLuint fragment_program) {
  GLuint pipeline = 0;
  glCreateProgramPipelines(1, &pipeline);
  glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertex_program);
  glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, fragment_program);
  return pipeline;
}

// Neither filter uses mipmaps, so one texture level is enough. Clamping keeps linear filtering
// from blending in the opposite edge.
GLuint CreateSampler(GLint filter) {
  GLuint sampler = 0;
  glCreateSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return sampler;
}

}  // namespace

bool GLBlitter::Initialize() {
  vertex_program_ = CreateProgram(GL_VERTEX_SHADER, kVertexBody, "Blitter vertex program");
  color_fragment_program_ =
      CreateProgram(GL_FRAGMENT_SHADER, kColorFragmentBody, "Blitter colour program");
  depth_fragment_program_ =
      CreateProgram(GL_FRAGMENT_SHADER, kDepthFragmentBody, "Blitter depth program");
  color_pipeline_ = CreatePipeline(vertex_program_, color_fragment_program_);
  depth_pipeline_ = CreatePipeline(vertex_program_, depth_fragment_program_);

  // The corners are in triangle-strip order: the last three form the second triangle.
  static constexpr float kQuad[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glCreateBuffers(1, &vertex_buffer_);
  // Flags of 0 make the storage immutable: it can be neither mapped nor updated from the client
  // later.
  glNamedBufferStorage(vertex_buffer_, sizeof(kQuad), kQuad, 0);

  glCreateVertexArrays(1, &vertex_array_);
  glEnableVertexArrayAttrib(vertex_array_, 0);
  glVertexArrayAttribBinding(vertex_array_, 0, 0);
  glVertexArrayAttribFormat(vertex_array_, 0, 2, GL_FLOAT, GL_FALSE, 0);
  glVertexArrayVertexBuffer(vertex_array_, 0, vertex_buffer_, 0, 2 * sizeof(float));

  nearest_sampler_ = CreateSampler(GL_NEAREST);
  linear_sampler_ = CreateSampler(GL_LINEAR);
  glCreateFramebuffers(1, &framebuffer_);
  return true;
}

// The final reset zeroes the names, and GL's delete calls ignore zero, so a second call does
// nothing.
void GLBlitter::Shutdown() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteProgram(vertex_program_);
  glDeleteProgram(color_fragment_program_);
  glDeleteProgram(depth_fragment_program_);
  const GLuint pipelines[] = {color_pipeline_, depth_pipeline_};
  glDeleteProgramPipelines(2, pipelines);
  glDeleteBuffers(1, &vertex_buffer_);
  glDeleteVertexArrays(1, &vertex_array_);
  const GLuint samplers[] = {nearest_sampler_, linear_sampler_};
  glDeleteSamplers(2, samplers);
  *this = GLBlitter();
}

}  // namespace cvr::ui::gl
