// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include "calvora/ui/gl/gl_immediate_drawer.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "calvora/ui/gl/gl_test_fixture.h"

namespace cvr::ui::gl {
namespace {

// Blending also mixes the target's alpha, which nothing shows: colours only.
using Rgb = std::vector<uint8_t>;

// Red goes in the lowest byte, so on a little-endian machine the bytes lie in memory as r, g, b,
// a, the order the colour attribute reads. Color(255, 0, 0) is 0xFF0000FF. Alpha is made unsigned
// first because shifting it by 24 as an int could reach the sign bit.
constexpr uint32_t Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return r | (g << 8) | (b << 16) | (static_cast<uint32_t>(a) << 24);
}

constexpr uint32_t kRed = Color(255, 0, 0);
constexpr uint32_t kGreen = Color(0, 255, 0);
constexpr uint32_t kWhite = Color(255, 255, 255);
const Rgb kClear = {238, 238, 238};

// Two triangles covering (x0, y0)-(x1, y1), all at texture point (u, 0.5).
std::vector<DrawVertex> Quad(float x0, float y0, float x1, float y1, uint32_t color,
                             float u = 0.5f) {
  // Position varies but u does not, so the whole quad falls on one side of the u = 1 limit used by
  // restricted calls.
  return {{x0, y0, u, 0.5f, color}, {x1, y0, u, 0.5f, color}, {x1, y1, u, 0.5f, color},
          {x0, y0, u, 0.5f, color}, {x1, y1, u, 0.5f, color}, {x0, y1, u, 0.5f, color}};
}

std::vector<DrawVertex> Join(std::vector<DrawVertex> a, const std::vector<DrawVertex>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Probe {
  int x, y;
  Rgb rgb;
};

// One batch with a single draw call, and the pixels to read back afterwards. call.texture_handle
// is left to the test, which fills it in from red_texture.
struct DrawCase {
  const char* name;
  std::vector<DrawVertex> vertices;
  std::vector<uint16_t> indices;  // empty: not indexed
  DrawCall call;
  bool red_texture;
  std::vector<Probe> probes;
};

DrawCall Call(int32_t count, int32_t index_offset = 0, int32_t base_vertex = 0) {
  DrawCall call;
  call.count = count;
  call.index_offset = index_offset;
  call.base_vertex = base_vertex;
  return call;
}

std::vector<DrawCase> DrawCases() {
  std::vector<DrawCase> cases;
  // Indices 6-11 address the green quad through base vertex 6; the first
  // six would draw the red one.
  cases.push_back({"IndexedWithOffsetAndBaseVertex",
                   Join(Quad(0, 0, 10, 10, kRed), Quad(20, 20, 40, 40, kGreen)),
                   {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5},
                   Call(6, 6, 6),
                   false,
                   {{30, 30, {0, 255, 0}}, {5, 5, kClear}}});
  // With no indices base_vertex is the first vertex drawn, so 6 skips the red quad.
  cases.push_back({"UnindexedFromBaseVertex",
                   Join(Quad(0, 0, 10, 10, kRed), Quad(20, 20, 40, 40, kGreen)),
                   {},
                   Call(6, 0, 6),
                   false,
                   {{30, 30, {0, 255, 0}}, {5, 5, kClear}}});
  // The scissor covers the lower half, so the probe at y = 600 is painted and the one at y = 100
  // is clipped, although the quad covers both.
  DrawCall scissored = Call(6);
  scissored.scissor = true;
  scissored.scissor_rect[0] = 0;
  scissored.scissor_rect[1] = 0;
  scissored.scissor_rect[2] = GLWindowTest::kWidth;
  scissored.scissor_rect[3] = GLWindowTest::kHeight / 2;
  cases.push_back({"ScissorCountsFromTheBottom",
                   Quad(0, 0, GLWindowTest::kWidth, GLWindowTest::kHeight, kGreen),
                   {},
                   scissored,
                   false,
                   {{10, 600, {0, 255, 0}}, {10, 100, kClear}}});
  cases.push_back({"TextureTimesVertexColour",
                   Quad(0, 0, 10, 10, kWhite),
                   {},
                   Call(6),
                   true,
                   {{5, 5, {255, 0, 0}}}});
  // u = 2.0 must skip the red texture; sampling it would turn (10, 200, 30) into (10, 0, 0).
  DrawCall restricted = Call(6);
  restricted.restrict_texture_samples = true;
  cases.push_back({"RestrictedBeyondUOneIsTheVertexColour",
                   Quad(0, 0, 10, 10, Color(10, 200, 30), 2.0f),
                   {},
                   restricted,
                   true,
                   {{5, 5, {10, 200, 30}}}});
  cases.push_back({"NoTextureIsTheVertexColour",
                   Quad(0, 0, 10, 10, Color(10, 200, 30)),
                   {},
                   Call(6),
                   false,
                   {{5, 5, {10, 200, 30}}}});
  // 128/255 of red over the clear grey.
  cases.push_back({"HalfAlphaBlends",
                   Quad(0, 0, 10, 10, Color(255, 0, 0, 128)),
                   {},
                   Call(6),
                   false,
                   {{5, 5, {247, 119, 119}}}});
  // y = 5.5 is the centre of pixel row 5, so the line lands on that row and leaves row 8 clear.
  DrawCall lines = Call(2);
  lines.primitive = DrawPrimitive::kLines;
  cases.push_back({"Lines",
                   {{0, 5.5f, 0.5f, 0.5f, kGreen}, {100, 5.5f, 0.5f, 0.5f, kGreen}},
                   {},
                   lines,
                   false,
                   {{50, 5, {0, 255, 0}}, {50, 8, kClear}}});
  return cases;
}

// Allows a difference of 1 for rounding: the half-alpha case gives 255 * 128/255 + 238 * 127/255 =
// 246.5 for red, which may read as 246 or 247. Alpha must be present but is not compared, because
// the loop runs over `expected`.
void ExpectNear(const std::vector<uint8_t>& rgba, const Rgb& expected) {
  ASSERT_EQ(rgba.size(), 4u);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_LE(std::abs(rgba[i] - expected[i]), 1) << "byte " << i;
  }
}

using GLImmediateDrawerTest = GLWindowTest;

TEST_F(GLImmediateDrawerTest, DrawsWhatEachCallSelects) {
  auto context = CreateContext();
  ImmediateDrawer* drawer = context->immediate_drawer();
  const uint8_t red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  auto texture = drawer->CreateTexture(2, 2, TextureFilter::kNearest, false, red);
  for (DrawCase& c : DrawCases()) {
    SCOPED_TRACE(c.name);
    // Starts each case from the clear colour, so that a quad from the previous case cannot satisfy
    // a probe.
    context->BeginSwap();
    drawer->Begin(kWidth, kHeight);
    DrawBatch batch;
    batch.vertices = c.vertices.data();
    batch.vertex_count = static_cast<int32_t>(c.vertices.size());
    batch.indices = c.indices.empty() ? nullptr : c.indices.data();
    batch.index_count = static_cast<int32_t>(c.indices.size());
    drawer->BeginDrawBatch(batch);
    // Set here because the handle exists only once the texture is made; 0 makes Draw use the white
    // texture.
    c.call.texture_handle = c.red_texture ? texture->handle : 0;
    drawer->Draw(c.call);
    drawer->EndDrawBatch();
    drawer->End();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (const Probe& probe : c.probes) {
      SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
      ExpectNear(ReadPixel(probe.x, probe.y), probe.rgb);
    }
  }
}

// Runs Begin and End twice: first with the context already current, which must survive End, then
// with none current, where Begin has to bind it and End to release it.
TEST_F(GLImmediateDrawerTest, EndClearsOnlyAContextThatBeginMadeCurrent) {
  auto context = CreateContext();
  ImmediateDrawer* drawer = context->immediate_drawer();
  ASSERT_TRUE(context->is_current());
  drawer->Begin(kWidth, kHeight);
  drawer->End();
  EXPECT_TRUE(context->is_current());

  context->ClearCurrent();
  drawer->Begin(kWidth, kHeight);
  EXPECT_TRUE(context->is_current());
  // Asks GLX as well, so the context's own record of being current is checked against the real
  // binding.
  EXPECT_EQ(glXGetCurrentContext(), context->glx_context());
  drawer->End();
  EXPECT_FALSE(context->is_current());
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
}

}  // namespace
}  // namespace cvr::ui::gl
