/*
 * Paints a text view holding one space, with whitespace shown, in the default bitmap font loaded
 * from the embedded resources, and checks that the marker arrives as a real glyph. The listener
 * records each text and also draws it, so the test can compare bytes and count vertices. Renderer,
 * file system and font manager are global and are cleared again in reverse order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vlq/io/file_system.h"
#include "vlq/io/win32_res_file_system.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/text/bitmap_font_renderer.h"
#include "vlq/text/font.h"
#include "vlq/text/text_view.h"
#include "vlq/text/text_view_test_support.h"

namespace vlq::text {
namespace {

// Draws what the view asks with the face it names, as the text box does.
class FaceDrawingListener : public testing_support::RecordingTextViewListener {
 public:
  // The base class fills texts, and the call on the face produces the vertices in the renderer.
  void DrawText(int x, int y, FontFace* face, const Color& color, const char* text, int length) override {
    RecordingTextViewListener::DrawText(x, y, face, color, text, length);
    face->DrawString(x, y, color, text, length < 0 ? SIZE_MAX : size_t(length));
  }
};

// The space marker shown with the whitespace has a glyph in the default font.
TEST(TextMarkerTest, SpaceMarkerIsDrawnByTheDefaultFont) {
  vlq::testing::RecordingRenderer renderer;
  graphics::SetRenderer(&renderer);
  io::AddFileSystem(std::make_unique<io::Win32ResFileSystem>("IDR_default_resources_"));
  {
    // Scoped so the manager is destroyed while the file system and renderer are still registered.
    FontManager manager;
    SetFontManager(&manager);
    RegisterBitmapFontRenderer();
    manager.AddFont("fonts/segoe_white_with_shadow.qz.txt", "Default");
    const FontSpec font_spec(NameId("Default"), 14);
    FontFace* face = manager.LoadFace(font_spec);
    ASSERT_NE(face, nullptr);
    // A test face could not prove that the font file has the glyph.
    ASSERT_FALSE(face->IsTestFace());
    manager.SetDefaultFontSpec(font_spec);

    FaceDrawingListener listener;
    TextView view;
    view.SetListener(&listener);
    view.SetFlag(kTextMultiline | kTextShowWhitespace, true);
    view.SetLayoutSize(200, 50, false);
    view.SetText(" ");
    renderer.BeginPaint(200, 50);
    view.Paint(Rect(0, 0, 200, 50), font_spec, Color(255, 255, 255));
    renderer.EndPaint();
    ASSERT_EQ(listener.texts.size(), 1u);
    // UTF-8 for U+00B7, which the generator's Latin-1 range includes.
    EXPECT_EQ(listener.texts[0].bytes, "\xC2\xB7");
    EXPECT_GT(face->GetStringWidth("\xC2\xB7"), 0);
    FontGlyph* glyph = face->GetGlyph(0xB7, false);
    ASSERT_NE(glyph, nullptr);
    EXPECT_NE(glyph->image, nullptr);
    size_t vertices = 0;
    for (const auto& batch : renderer.batches) vertices += batch.vertices.size();
    // One glyph is a quad of two triangles, hence six vertices.
    EXPECT_GE(vertices, 6u);
    SetFontManager(nullptr);
  }
  io::RemoveAllFileSystems();
  graphics::SetRenderer(nullptr);
}

}  // namespace
}  // namespace vlq::text
