/*
 * Drives a recording renderer through painting calls and checks what lands in its batch list:
 * where batches break and which vertices, colours and clips they carry. The fixture makes the
 * renderer current and opens an 800 by 600 paint, the tests draw through it, and EndPaint hands
 * over the quads still pending, so a test that wants the full list calls it first. Images come
 * from an atlas that the fixture owns. The last two tests check that destroyed listeners and
 * destroyed renderers leave no pointer behind.
 */
#include "vlq/graphics/renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "vlq/graphics/bitmap_atlas.h"
#include "vlq/testing/recording_renderer.h"

namespace vlq::graphics {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRenderer(&renderer);
    renderer.BeginPaint(800, 600);
  }
  void TearDown() override {
    // The images go while the renderer is still current; the global pointer is cleared before the
    // fixture's members are destroyed.
    atlas.FreeAllImages();
    SetRenderer(nullptr);
  }

  // The id is the image count plus one, so calls in a row give different ids: 1, then 2.
  AtlasImage* SomeImage() {
    std::vector<uint32_t> pixels(16 * 8, 0xFF00FF00);
    return atlas.AddImage(NameId(int32_t(atlas.image_count() + 1)), false, 16, 8, 16, pixels.data());
  }

  // The atlas is declared after the renderer and is therefore destroyed before it.
  testing::RecordingRenderer renderer;
  BitmapAtlas atlas{false};
};

// The batches as their sizes in quads and whether they are textured.
std::vector<std::pair<int, bool>> Shape(const testing::RecordingRenderer& renderer) {
  // A quad is six vertices, so a batch of 12 vertices counts as 2.
  std::vector<std::pair<int, bool>> shape;
  for (const auto& batch : renderer.batches) shape.emplace_back(int(batch.vertices.size() / 6), batch.bitmap != nullptr);
  return shape;
}

TEST_F(RendererTest, BatchesBreakOnTextureChangeOnly) {
  AtlasImage* image = SomeImage();
  const Color red(255, 0, 0);
  // Untextured twice, textured twice, untextured once: the texture changes two times, which gives
  // three batches.
  renderer.DrawRectFill(Rect(0, 0, 4, 4), red);
  renderer.DrawRectFill(Rect(5, 0, 4, 4), red);
  renderer.DrawBitmap(Rect(0, 10, 16, 8), Rect(0, 0, 16, 8), image);
  renderer.DrawBitmap(Rect(20, 10, 16, 8), Rect(0, 0, 16, 8), image);
  renderer.DrawRectFill(Rect(0, 30, 4, 4), red);
  renderer.EndPaint();
  EXPECT_EQ(Shape(renderer), (std::vector<std::pair<int, bool>>{{2, false}, {2, true}, {1, false}}));
  // Numbering starts at 0, so three batches handed over leave the id at 3.
  EXPECT_EQ(renderer.batch().batch_id, 3u);
}

TEST_F(RendererTest, FullBatchFlushesBeforeTheNextQuad) {
  // 2048 quads of 6 vertices make the 12288 that fill a batch. Quad 2049 forces the flush and
  // stays pending as 6 vertices until EndPaint. The remainder keeps x between 0 and 99, inside the
  // painted area.
  for (int i = 0; i < 2049; ++i) renderer.DrawRectFill(Rect(i % 100, 0, 1, 1), Color(1, 2, 3));
  ASSERT_EQ(renderer.batches.size(), 1u);
  EXPECT_EQ(renderer.batches[0].vertices.size(), 12288u);
  EXPECT_EQ(renderer.batch().vertex_count, 6);
  renderer.EndPaint();
  EXPECT_EQ(Shape(renderer), (std::vector<std::pair<int, bool>>{{2048, false}, {1, false}}));
}

TEST_F(RendererTest, QuadVerticesAndTextureCoordinates) {
  AtlasImage* image = SomeImage();
  // The offset moves the target's corner from (1, 2) to (101, 202); with 16 by 8 pixels the
  // opposite corner is (117, 210).
  renderer.Translate(100, 200);
  renderer.DrawBitmap(Rect(1, 2, 16, 8), Rect(4, 2, 8, 4), image);
  renderer.EndPaint();
  ASSERT_EQ(renderer.batches.size(), 1u);
  const auto& v = renderer.batches[0].vertices;
  Bitmap* bitmap = image->page()->GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(renderer.batches[0].bitmap, bitmap);
  // Texture coordinates are the image's place in its page plus the source rectangle, divided by
  // the bitmap size. The source starts at 4 and is 8 wide, hence 4 and 12; downwards it starts at
  // 2 and is 4 high, hence 2 and 6.
  const float u0 = float(image->x() + 4) / float(bitmap->Width()), u1 = float(image->x() + 12) / float(bitmap->Width());
  const float v0 = float(image->y() + 2) / float(bitmap->Height()), v1 = float(image->y() + 6) / float(bitmap->Height());
  // Two triangles share the diagonal from top left to bottom right. The colour word is all ones
  // because the bitmap is drawn without a tint.
  const Vertex expected[6] = {{101, 210, u0, v1, 0xFFFFFFFF}, {117, 210, u1, v1, 0xFFFFFFFF},
                              {101, 202, u0, v0, 0xFFFFFFFF}, {101, 202, u0, v0, 0xFFFFFFFF},
                              {117, 210, u1, v1, 0xFFFFFFFF}, {117, 202, u1, v0, 0xFFFFFFFF}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].x, expected[i].x) << i;
    EXPECT_EQ(v[i].y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
    EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
    EXPECT_EQ(v[i].color, expected[i].color) << i;
  }
  EXPECT_EQ(image->last_batch_id(), 0);
}

TEST_F(RendererTest, ColourWordsFollowOpacity) {
  struct Case {
    uint8_t opacity;
    Color color;
    uint32_t word;
  };
  // Opacity scales alpha alone: 0x80 is 128, and 128 * 128 / 255 is about 64, or 0x40. The word
  // holds alpha in the top byte, then blue, green and red. Opacity 0 still has to produce a quad,
  // or the vertex index in the check would be off.
  const Case cases[] = {
      {255, Color(0x11, 0x22, 0x33, 0x80), 0x80332211},
      {128, Color(0x11, 0x22, 0x33, 0x80), 0x40332211},
      {0, Color(0x11, 0x22, 0x33, 0xFF), 0x00332211},
  };
  for (const Case& c : cases) {
    renderer.SetOpacity(c.opacity);
    renderer.DrawRectFill(Rect(0, 0, 1, 1), c.color);
  }
  renderer.EndPaint();
  ASSERT_EQ(renderer.batches.size(), 1u);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(renderer.batches[0].vertices[i * 6].color, cases[i].word) << i;
}

TEST_F(RendererTest, RectOutlineOfOnePixel) {
  renderer.DrawRect(Rect(3, 4, 1, 1), Color(0, 0, 0));
  // Without width the outline adds no quads, so the count below comes from the first call.
  renderer.DrawRect(Rect(3, 4, 0, 5), Color(0, 0, 0));
  renderer.EndPaint();
  ASSERT_EQ(renderer.batches.size(), 1u);
  EXPECT_EQ(renderer.batches[0].vertices.size(), 12u);  // Top and bottom over the same pixel.
}

TEST_F(RendererTest, ClipChanges) {
  // With this offset the local clip (0, 0, 50, 50) becomes (10, 10, 50, 50) on the surface, and
  // the old full clip comes back in local terms as (-10, -10, 800, 600).
  renderer.Translate(10, 10);
  // Nothing pending: no batch, but the back end still gets the clip.
  Rect old = renderer.SetLocalClipRect(Rect(0, 0, 50, 50), true);
  EXPECT_EQ(old, Rect(-10, -10, 800, 600));
  EXPECT_TRUE(renderer.batches.empty());
  EXPECT_EQ(renderer.clips, std::vector<Rect>{Rect(10, 10, 50, 50)});

  renderer.DrawRectFill(Rect(0, 0, 5, 5), Color(1, 1, 1));
  // An empty clip hands the pending quad over and then draws nothing.
  Rect inside = renderer.SetLocalClipRect(Rect(100, 100, 5, 5), true);
  EXPECT_EQ(renderer.batches.size(), 1u);
  // The quad was drawn under the earlier clip, so its batch has to carry that one and not the
  // empty clip that caused the flush.
  EXPECT_EQ(renderer.batches[0].clip, Rect(10, 10, 50, 50));
  renderer.DrawRectFill(Rect(0, 0, 5, 5), Color(1, 1, 1));
  EXPECT_EQ(renderer.batch().vertex_count, 0);

  // The returned rectangles are put back in reverse order. They replace the clip instead of
  // intersecting it, since an intersection with the empty clip would stay empty.
  renderer.SetLocalClipRect(inside, false);
  renderer.SetLocalClipRect(old, false);
  EXPECT_EQ(renderer.GetClipRect(), Rect(0, 0, 800, 600));
  renderer.DrawRectFill(Rect(0, 0, 5, 5), Color(1, 1, 1));
  renderer.EndPaint();
  EXPECT_EQ(renderer.batches.size(), 2u);
}

TEST_F(RendererTest, NoBitmapNoQuad) {
  AtlasImage* image = SomeImage();
  renderer.refuse_bitmaps = true;
  renderer.DrawBitmap(Rect(0, 0, 16, 8), Rect(0, 0, 16, 8), image);
  renderer.DrawBitmap(Rect(0, 0, 16, 8), Rect(0, 0, 16, 8), nullptr);
  renderer.EndPaint();
  EXPECT_TRUE(renderer.batches.empty());
  // Once the back end can make it, the page's bitmap comes after all.
  renderer.refuse_bitmaps = false;
  renderer.DrawBitmap(Rect(0, 0, 16, 8), Rect(0, 0, 16, 8), image);
  renderer.EndPaint();
  EXPECT_EQ(renderer.batches.size(), 1u);
}

class CountingListener : public RendererListener {
 public:
  void OnContextLost() override { ++lost; }
  int lost = 0;
};

TEST_F(RendererTest, ListenersUnlinkThemselves) {
  CountingListener kept;
  renderer.AddListener(&kept);
  {
    CountingListener gone;
    // This listener dies at the end of the block without a RemoveListener call. Its destructor has
    // to unlink it, or the next notification would go through a dangling pointer.
    renderer.AddListener(&gone);
  }
  renderer.InvokeContextLost();
  EXPECT_EQ(kept.lost, 1);
  renderer.RemoveListener(&kept);
}

TEST(CurrentRendererTest, DestroyedRendererIsNoLongerCurrent) {
  auto renderer = std::make_unique<testing::RecordingRenderer>();
  SetRenderer(renderer.get());
  // The global pointer still refers to this renderer here, so its destruction has to clear it.
  renderer.reset();
  EXPECT_EQ(GetRenderer(), nullptr);
}

}  // namespace
}  // namespace vlq::graphics
