/*
 * Drives VelloqDrawer through the toolkit's drawing calls and checks what reaches a recording
 * immediate drawer: the order of calls, the draws with their vertices, and the textures. Most
 * tests share a fixture with one window, context and drawer; the lifetime test builds its own,
 * because it deletes the drawer early.
 */
#include "calvora/ui/velloq_drawer.h"

#include <gtest/gtest.h>

#include <vector>

#include "calvora/ui/hosting_test_support.h"

namespace cvr::ui {
namespace {

using testing::HostWindow;
using testing::RecordingContext;
using testing::RecordingImmediateDrawer;

class VelloqDrawerTest : public ::testing::Test {
 protected:
  // The order of the members matters: the window must have its context before the drawer is built,
  // as the drawer reads it once in its constructor. Destruction runs the other way, so the drawer
  // goes while the context is there.
  VelloqDrawerTest() : context_(window_.GiveContext()), drawer_(&window_) {}

  RecordingImmediateDrawer& recorded() { return context_->drawer; }
  // The four colour bytes differ, so a swapped channel would show in the vertices.
  void Fill(int x, int y, int w, int h) { drawer_.DrawRectFill(vlq::Rect(x, y, w, h), vlq::Color(1, 2, 3, 4)); }

  HostWindow window_;
  RecordingContext* context_;
  VelloqDrawer drawer_;
};

TEST_F(VelloqDrawerTest, ABatchIsOneTriangleDrawScissoredBottomUp) {
  drawer_.BeginPaint(640, 480);
  Fill(0, 0, 8, 8);
  // The new clip flushes the first quad as a draw of its own. The two quads after it share a clip
  // and so go out together, as 2 * 6 = 12 vertices.
  drawer_.SetLocalClipRect(vlq::Rect(10, 20, 100, 50), false);
  Fill(12, 22, 4, 4);
  Fill(30, 22, 4, 4);
  drawer_.EndPaint();

  EXPECT_EQ(recorded().log, (std::vector<std::string>{"begin 640x480", "draw", "draw", "end"}));
  ASSERT_EQ(recorded().draws.size(), 2u);
  const DrawCall& whole = recorded().draws[0].call;
  EXPECT_TRUE(whole.scissor) << "a frame starts clipped to the target, not unclipped";
  EXPECT_EQ((std::vector<int32_t>(whole.scissor_rect, whole.scissor_rect + 4)),
            (std::vector<int32_t>{0, 0, 640, 480}));

  const auto& clipped = recorded().draws[1];
  EXPECT_EQ(clipped.call.primitive, DrawPrimitive::kTriangles);
  EXPECT_EQ(clipped.call.count, 12);
  EXPECT_EQ(clipped.call.texture_handle, 0u);
  // The scissor's y is counted from the bottom: 480 - 20 - 50 = 410.
  EXPECT_EQ((std::vector<int32_t>(clipped.call.scissor_rect, clipped.call.scissor_rect + 4)),
            (std::vector<int32_t>{10, 480 - 20 - 50, 100, 50}));
  ASSERT_EQ(clipped.vertices.size(), 12u);
  // The toolkit's vertices go over as they are: bottom-left first, colour
  // bytes red, green, blue, alpha.
  EXPECT_EQ(clipped.vertices[0].x, 12.0f);
  // The bottom edge of the quad is at 22 + 4 = 26.
  EXPECT_EQ(clipped.vertices[0].y, 26.0f);
  // Read as a little-endian integer, the bytes 1, 2, 3, 4 give 0x04030201.
  EXPECT_EQ(clipped.vertices[0].color, 0x04030201u);
}

TEST_F(VelloqDrawerTest, ABatchUnderAnEmptyClipIsNotDrawn) {
  // No width, no height and a negative width all count as empty.
  const vlq::Rect clips[] = {{0, 0, 0, 10}, {0, 0, 10, 0}, {5, 5, -1, 3}};
  for (const vlq::Rect& clip : clips) {
    recorded().draws.clear();
    drawer_.BeginPaint(64, 64);
    Fill(0, 0, 4, 4);
    // Straight to the back end, as a clip set without a flush would arrive.
    drawer_.SetClipRect(clip);
    drawer_.EndPaint();
    EXPECT_TRUE(recorded().draws.empty()) << clip.x << "," << clip.y << " " << clip.w << "x" << clip.h;
  }
  // The counterpart: a clip of one pixel lets the same quad through, so the missing draws above
  // come from the empty clip.
  drawer_.BeginPaint(64, 64);
  Fill(0, 0, 4, 4);
  drawer_.SetClipRect(vlq::Rect(0, 0, 1, 1));
  drawer_.EndPaint();
  EXPECT_EQ(recorded().draws.size(), 1u);
}

TEST_F(VelloqDrawerTest, TheQuadPastTheVertexLimitFlushesTheFullBatch) {
  EXPECT_EQ(drawer_.GetBatchVertexLimit(), 12288);
  drawer_.BeginPaint(64, 64);
  // At 6 vertices a quad, 2,048 quads fill the limit of 12,288 exactly. One more forces a flush
  // and is left alone in the second draw.
  for (int i = 0; i < 2049; ++i) Fill(0, 0, 1, 1);
  drawer_.EndPaint();
  ASSERT_EQ(recorded().draws.size(), 2u);
  EXPECT_EQ(recorded().draws[0].call.count, 12288);
  EXPECT_EQ(recorded().draws[1].call.count, 6);
}

TEST_F(VelloqDrawerTest, BitmapsAreLinearRepeatingTexturesOfThePixelBytesAsTheyLie) {
  const uint32_t pixels[] = {0x44332211, 0x88776655};
  auto bitmap = drawer_.CreateBitmap(2, 1, pixels);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 2);
  EXPECT_EQ(bitmap->Height(), 1);
  EXPECT_EQ(recorded().created_filter, TextureFilter::kLinear);
  EXPECT_TRUE(recorded().created_repeat);
  // On a little-endian machine the lowest byte of 0x44332211 lies first, so the texture receives
  // 0x11 before 0x22.
  EXPECT_EQ(recorded().created_bytes, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));

  drawer_.BeginPaint(64, 64);
  drawer_.AddQuad(vlq::Rect(0, 0, 2, 1), vlq::Rect(0, 0, 2, 1), 0xFFFFFFFF, bitmap.get(), nullptr);
  drawer_.EndPaint();
  ASSERT_EQ(recorded().draws.size(), 1u);
  EXPECT_EQ(recorded().draws[0].call.texture_handle, static_cast<VelloqBitmap*>(bitmap.get())->texture()->handle);
  // Zero would mean an untextured draw, so a real texture must not have that handle.
  EXPECT_NE(recorded().draws[0].call.texture_handle, 0u);
}

// Pending vertices that sample a bitmap are drawn before its pixels change
// or it goes; vertices of other textures stay pending.
TEST_F(VelloqDrawerTest, ABitmapFlushesOnlyTheBatchThatUsesIt) {
  const uint32_t pixels[] = {0, 0, 0, 0};
  auto used = drawer_.CreateBitmap(2, 2, pixels);
  auto other = drawer_.CreateBitmap(2, 2, pixels);
  uintptr_t used_handle = static_cast<VelloqBitmap*>(used.get())->texture()->handle;
  uintptr_t other_handle = static_cast<VelloqBitmap*>(other.get())->texture()->handle;
  auto quad_with = [&](vlq::graphics::Bitmap* bitmap) {
    drawer_.AddQuad(vlq::Rect(0, 0, 2, 2), vlq::Rect(0, 0, 2, 2), 0xFFFFFFFF, bitmap, nullptr);
  };
  drawer_.BeginPaint(64, 64);
  // Drops the entries for creating the textures and beginning the frame, so that the comparison
  // below sees only what follows.
  recorded().log.clear();

  quad_with(used.get());
  const uint32_t changed[] = {1, 2, 3, 4};
  // The pending quad samples the other bitmap, so this update goes through without a draw. The
  // next one changes the bitmap in use and has to draw first.
  other->SetData(changed);
  used->SetData(changed);
  EXPECT_EQ(recorded().log, (std::vector<std::string>{"update " + std::to_string(other_handle), "draw",
                                                       "update " + std::to_string(used_handle)}));
  // Byte 4 is the lowest byte of the second pixel, whose new value is 2.
  EXPECT_EQ(recorded().updated_bytes[4], 2);

  recorded().log.clear();
  quad_with(used.get());
  other.reset();
  EXPECT_TRUE(recorded().log.empty());
  // The quad is still pending, so the dying bitmap draws it first; EndPaint then finds nothing to
  // flush.
  used.reset();
  EXPECT_EQ(recorded().log, (std::vector<std::string>{"draw"}));
  drawer_.EndPaint();
  EXPECT_EQ(recorded().draws.size(), 2u) << "nothing left to draw at the end";
}

// The toolkit may keep bitmaps longer than a window keeps its drawer (a
// first host closed before the others): they lose their textures with the
// drawer and do nothing afterwards.
TEST(VelloqDrawerLifetime, BitmapsOutlivingTheDrawerGoInert) {
  HostWindow window;
  RecordingContext* context = window.GiveContext();
  auto drawer = std::make_unique<VelloqDrawer>(&window);
  const uint32_t pixels[] = {0};
  auto kept = drawer->CreateBitmap(1, 1, pixels);
  auto dropped = drawer->CreateBitmap(1, 1, pixels);
  // This bitmap leaves the drawer's list on deletion; otherwise the drawer's destructor would
  // touch freed memory.
  dropped.reset();
  EXPECT_EQ(context->drawer.live_textures, 1);

  drawer.reset();
  EXPECT_EQ(context->drawer.live_textures, 0) << "textures go while the context is there";
  // Cleared so that a call made by the kept bitmap from here on would show up.
  context->drawer.log.clear();
  kept->SetData(pixels);
  EXPECT_EQ(kept->Width(), 1);
  kept.reset();
  EXPECT_TRUE(context->drawer.log.empty());
}

}  // namespace
}  // namespace cvr::ui
