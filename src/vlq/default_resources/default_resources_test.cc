/*
 * Loads the skin, the language table and the bitmap font from the embedded resources and compares
 * them with fixed expectations. The fixture registers the embedded file system and a recording
 * renderer for each test and takes both away afterwards. The skin is checked at several screen
 * DPIs, the font at two sizes, down to the position of each glyph in its bitmap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlq/io/embedded_resources.h"
#include "vlq/io/file_system.h"
#include "vlq/io/win32_res_file_system.h"
#include "vlq/language.h"
#include "vlq/parse_node.h"
#include "vlq/skin.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/testing/scoped_screen_dpi.h"
#include "vlq/text/bitmap_font_renderer.h"
#include "vlq/text/font.h"
#include "vlq/util/utf8.h"

namespace vlq {
namespace {

// Only the resources built into the program: a loose file must not hide a
// broken embedded one.
class DefaultResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics::SetRenderer(&renderer);
    io::AddFileSystem(std::make_unique<io::Win32ResFileSystem>("IDR_default_resources_"));
  }
  void TearDown() override {
    io::RemoveAllFileSystems();
    graphics::SetRenderer(nullptr);
  }

  testing::RecordingRenderer renderer;
};

TEST_F(DefaultResourcesTest, EmbeddedNamesAreUnique) {
  // Two resources whose names collide could not be told apart on lookup.
  EXPECT_TRUE(io::FindEmbeddedResourceNameCollisions().empty());
}

TEST_F(DefaultResourcesTest, SkinLoadsAtEveryDpi) {
  const char* const elements[] = {
      "background", "generic_focus", "Layout.fadeout_x", "Layout.fadeout_y", "Button", "Button.flat", "Label",
      "CheckBox", "RadioButton", "Form", "Form.mover", "Form.close", "Mover", "Resizer", "Dimmer",
      "Form.selected", "Form.mover.active", "QZTooltip", "TabContainer.rootlayout", "TabContainer.tablayout_x",
      "TabContainer.tablayout_y", "TabContainer.container", "TabContainer.tab", "SplitContainer.pane",
      "SplitContainer.divider", "ToggleContainer", "GroupBox", "GroupBox.layout", "GroupBox.container",
      "GroupBoxHeader", "ScrollBarBgX", "ScrollBarBgY", "ScrollBarFgX", "ScrollBarFgY", "SliderBgX", "SliderBgY",
      "SliderFgX", "SliderFgY", "Box", "Separator", "ProgressSpinner", "ProgressSpinner.fg", "ListItem",
      "ListItem.separator", "ListBox", "ListBox.header", "MenuForm", "DropDownButton", "DropDownButton.arrow",
      "DropDownButton.form", "arrow.left", "arrow.right", "TextBox", "TextBox.selection", "TextBox.search",
      "TextBox.fadeout_x", "TextBox.fadeout_y", "SpinBox",
  };
  for (int screen_dpi : {96, 144, 192, 288, 384}) {
    // Declared before the skin, so the DPI is in force while the skin is built and loaded, and
    // until it has been destroyed.
    testing::ScopedScreenDpi dpi(screen_dpi);
    Skin skin;
    ASSERT_TRUE(skin.Load("default_skin/skin.qz.txt")) << screen_dpi;
    // Dropping the bitmaps first makes the reload below fetch every one again.
    skin.UnloadBitmaps();
    EXPECT_TRUE(skin.ReloadBitmaps()) << screen_dpi;
    EXPECT_TRUE(skin.atlas().UpdateBitmaps()) << screen_dpi;
    for (const char* name : elements) {
      SkinElement* element = skin.GetSkinElement(NameId(name));
      // Stops the test at a missing element, because the checks below dereference the pointer.
      ASSERT_NE(element, nullptr) << name;
      // Elements without a bitmap file need no more than to exist.
      if (!element->bitmap_file.empty()) {
        ASSERT_NE(element->bitmap, nullptr) << name << " at " << screen_dpi;
        EXPECT_NE(element->type, SkinElementType::Tile) << name;
        // The cut is taken from both sides, so twice its size has to fit the shorter side of the
        // bitmap: a cut of 8 needs at least 16 pixels each way.
        EXPECT_LE(element->cut * 2, std::min(element->bitmap->width(), element->bitmap->height())) << name;
      }
    }
    EXPECT_EQ(skin.GetDefaultTextColor(), Color(0xFE, 0xFE, 0xFE));
    EXPECT_EQ(skin.GetSkinElement(NameId("SpinBox"))->max_width,
              skin.GetDimensionConverter().DpToPx(110));
    // Loaded bitmaps come from the DPI variants where the skin chose one.
    const SkinElement* button = skin.GetSkinElement(NameId("Button"));
    // The button's bitmap is 24 pixels wide at 96 DPI and grows with the chosen DPI, so 144 gives
    // 24 * 144 / 96 = 36.
    EXPECT_EQ(button->bitmap->width(), 24 * skin.GetDimensionConverter().chosen_dpi() / 96) << screen_dpi;
  }
}

TEST_F(DefaultResourcesTest, LanguageTable) {
  Language language;
  ASSERT_TRUE(language.Load());
  const std::pair<const char*, const char*> texts[] = {
      {"cut", "Cut"}, {"copy", "Copy"}, {"paste", "Paste"}, {"delete", "Delete"}, {"selectall", "Select all"},
      {"undo", "Undo"}, {"redo", "Redo"}, {"new", "New"}, {"save", "Save"}, {"close", "Close"},
      {"MessageForm.ok", "OK"}, {"MessageForm.cancel", "Cancel"}, {"MessageForm.yes", "Yes"},
      {"MessageForm.no", "No"}, {"ListBox.header", "Showing %d of %d"}, {"search", "Search"},
  };
  // The key is added to the message, since the compared texts alone would not name the failing
  // entry.
  for (auto [key, text] : texts) EXPECT_EQ(language.GetString(key), text) << key;
}

TEST_F(DefaultResourcesTest, BitmapFontFaces) {
  text::FontManager manager;
  // The global pointer refers to a local object, so it is reset at the end of the test before the
  // manager is destroyed.
  text::SetFontManager(&manager);
  text::RegisterBitmapFontRenderer();
  manager.AddFont("fonts/segoe_white_with_shadow.qz.txt", "Default");
  struct Case {
    int size, ascent, descent;
  };
  // Twice the size does not give exactly twice the metrics: the ascent goes from 15 to 31, so the
  // expected values are listed for each size.
  for (Case c : {Case{14, 15, 5}, Case{28, 31, 10}}) {
    text::FontFace* face = manager.LoadFace(text::FontSpec(NameId("Default"), c.size));
    ASSERT_NE(face, nullptr) << c.size;
    EXPECT_FALSE(face->IsTestFace());
    EXPECT_EQ(face->GetAscent(), c.ascent);
    EXPECT_EQ(face->GetDescent(), c.descent);
    EXPECT_EQ(face->GetHeight(), c.ascent + c.descent);
  }
  parsing::ParseNode description;
  ASSERT_TRUE(description.ReadFile("fonts/segoe_white_with_shadow.qz.txt"));
  std::string glyphs = description.GetNode("info>glyph_str")->value().GetString();
  ASSERT_EQ(glyphs[0], '!');
  // The space has no place in the glyph string, so the span checks below do not cover it.
  EXPECT_EQ(glyphs.find(' '), std::string::npos);
  // The literal is a single backslash; it has to come through the parsing of the description as a
  // character of its own.
  EXPECT_NE(glyphs.find('\\'), std::string::npos);
  for (int size : {14, 28}) {
    text::QZBFRenderer font;
    ASSERT_TRUE(font.Load("fonts/segoe_white_with_shadow.qz.txt", size));
    // Each character has its own span, one clear column after the one before.
    size_t count = 0;
    int next_x = 0;
    // The index moves by as many bytes as Decode consumed, while count goes up once per character,
    // so a character of several bytes counts as one.
    for (size_t i = 0; i < glyphs.size(); ++count) {
      const char* cursor = glyphs.c_str() + i;
      uint32_t code_point = utf8::Decode(cursor, glyphs.c_str() + glyphs.size());
      i = size_t(cursor - glyphs.c_str());
      const auto* span = font.FindSpan(code_point);
      ASSERT_NE(span, nullptr) << size << " " << std::hex << code_point;
      // Spans must follow each other in the order of the glyph string. A span at x = 0 with width
      // 5 puts the next one at 0 + 5 + 1 = 6.
      EXPECT_EQ(span->x, next_x) << size << " " << std::hex << code_point;
      next_x = span->x + span->width + 1;
    }
    // Counts code points and not bytes: 189 in all.
    EXPECT_EQ(count, 94u + 94u + 1u);
    // The font's own advance comes through: 'i' is narrower than 'W'.
    text::GlyphMetrics narrow, wide;
    font.GetGlyphMetrics(&narrow, 'i');
    font.GetGlyphMetrics(&wide, 'W');
    // Equal advances would mean that one fixed width is used for all glyphs.
    EXPECT_LT(narrow.advance, wide.advance);
  }
  text::SetFontManager(nullptr);
}

}  // namespace
}  // namespace vlq
