/*
 * Tests faces, the glyph cache, the glyph blur and bitmap strip fonts against a recording renderer
 * instead of a screen. Two stub renderers supply glyphs with known pixels and metrics, one of them
 * counting its renderings. The fixture opens a paint, a test draws strings through a face, and
 * EndPaint comes before the recorded batches are read. The strip font tests add files in memory;
 * these and the renderer pointer are global, so they are taken away again after a test.
 */
#include "vlq/text/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "vlq/io/file_system.h"
#include "vlq/testing/memory_file_system.h"
#include "vlq/testing/png.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/text/bitmap_font_renderer.h"
#include "vlq/util/utf8.h"

namespace vlq::text {
namespace {

// Square glyphs as large as the face's size, counting their renderings.
class SquareFontRenderer : public FontRenderer {
 public:
  // The instance registered with the manager has size 0 and serves to make faces; CreateFace gives
  // a face an instance of its own size. They share one map through the pointer, so the counts add
  // up over faces and the map must outlive them.
  SquareFontRenderer(int size, std::map<uint32_t, int>* renders) : size_(size), renders_(renders) {}

  std::unique_ptr<FontFace> CreateFace(FontManager* manager, const std::string& file,
                                       const FontSpec& font_spec) override {
    if (file != "square") return nullptr;
    return std::make_unique<FontFace>(&manager->glyph_cache(),
                                      std::make_unique<SquareFontRenderer>(font_spec.GetSize(), renders_), font_spec);
  }
  bool RenderGlyph(GlyphBitmap* out, uint32_t code_point) override {
    ++(*renders_)[code_point];
    // The code point sits below a full alpha byte, so 'b' gives 0xFF000062. The bitmap only points
    // to this buffer, which the next rendering overwrites.
    pixels_.assign(size_t(size_) * size_t(size_), 0xFF000000 | code_point);
    out->pixels = pixels_.data();
    out->width = out->height = out->stride = size_;
    return true;
  }
  void GetGlyphMetrics(GlyphMetrics* out, uint32_t) override { *out = {size_ + 1, 0, -size_}; }
  FaceMetrics GetFaceMetrics() override { return {size_, 0, size_}; }

 private:
  int size_;
  std::map<uint32_t, int>* renders_;
  std::vector<uint32_t> pixels_;
};

// One 8-bit glyph for every code point: 3 x 2 pixels in rows of 4 bytes.
class AlphaFontRenderer : public FontRenderer {
 public:
  static constexpr uint8_t kAlpha[] = {255, 255, 0, 9, 0, 128, 255, 9};

  std::unique_ptr<FontFace> CreateFace(FontManager* manager, const std::string& file,
                                       const FontSpec& font_spec) override {
    if (file != "alpha") return nullptr;
    return std::make_unique<FontFace>(&manager->glyph_cache(), std::make_unique<AlphaFontRenderer>(), font_spec);
  }
  bool RenderGlyph(GlyphBitmap* out, uint32_t) override {
    // Setting alpha and leaving pixels alone lets the blur work on this glyph: FontEffect::Apply
    // refuses bitmaps that have pixels.
    out->alpha = kAlpha;
    out->width = 3;
    out->height = 2;
    out->stride = 4;
    return true;
  }
  void GetGlyphMetrics(GlyphMetrics* out, uint32_t) override { *out = {5, 1, -2}; }
  FaceMetrics GetFaceMetrics() override { return {8, 2, 10}; }
};

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics::SetRenderer(&renderer);
    manager = std::make_unique<FontManager>();
    manager->AddRenderer(std::make_unique<SquareFontRenderer>(0, &renders));
    manager->AddFont("square", "Square");
    manager->AddRenderer(std::make_unique<AlphaFontRenderer>());
    manager->AddFont("alpha", "Alpha");
    renderer.BeginPaint(1000, 1000);
  }
  void TearDown() override {
    // The manager goes while the renderer is still set, and before the members are destroyed:
    // renders is declared behind it and would die first, though the square renderers point to it.
    manager.reset();
    graphics::SetRenderer(nullptr);
  }

  testing::RecordingRenderer renderer;
  std::unique_ptr<FontManager> manager;
  std::map<uint32_t, int> renders;
};

TEST_F(FontTest, TestFaceDrawsBoxes) {
  FontFace* face = manager->GetFontFace(manager->GetTestFontSpec());
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->IsTestFace());
  EXPECT_EQ(face->GetAscent(), 12);
  EXPECT_EQ(face->GetDescent(), 4);
  EXPECT_EQ(face->GetHeight(), 16);
  EXPECT_EQ(face->GetStringWidth("abc"), 18);
  // Two literals, because a hex escape takes in the hex digits behind it and would swallow the b.
  EXPECT_EQ(face->GetStringWidth("a\xFF" "b"), 12);  // The stray byte is skipped.
  EXPECT_EQ(face->GetStringWidth(""), 0);
  face->DrawString(0, 0, Color(255, 255, 255), "abc");
  renderer.EndPaint();
  ASSERT_EQ(renderer.batches.size(), 1u);
  // A fill is 6 vertices, so the three outlines make 72 and the second one begins at vertex 24.
  EXPECT_EQ(renderer.batches[0].vertices.size(), 3u * 4 * 6);  // Three outlines of four fills.
  EXPECT_EQ(renderer.batches[0].vertices[6 * 4].x, 6.0f);     // The second starts at 16 / 3 + 1.
}

TEST_F(FontTest, UnknownFontsFallBack) {
  EXPECT_EQ(manager->LoadFace(FontSpec(NameId("Unknown"), 14)), nullptr);
  FontFace* square = manager->LoadFace(FontSpec(NameId("Square"), 10));
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(manager->GetFontFace(FontSpec(NameId("Unknown"), 14)), manager->GetFontFace(manager->GetTestFontSpec()));
  manager->SetDefaultFontSpec(FontSpec(NameId("Square"), 10));
  EXPECT_EQ(manager->GetFontFace(FontSpec(NameId("Unknown"), 14)), square);
  EXPECT_EQ(manager->LoadFace(FontSpec(NameId("Square"), 10)), square);
  manager->AddFont("other", "Square");  // The first registration stays.
  // Size 12 has not been loaded before, so this goes through the registration; had "other"
  // replaced "square", neither stub would take the file and the face would be null.
  EXPECT_NE(manager->LoadFace(FontSpec(NameId("Square"), 12)), nullptr);
}

TEST_F(FontTest, GlyphsOfSizesWhoseOldKeysCollide) {
  // ('b' * 31 + 14) == ('a' * 31 + 45): each still gets its own glyph.
  FontFace* small = manager->LoadFace(FontSpec(NameId("Square"), 14));
  FontFace* large = manager->LoadFace(FontSpec(NameId("Square"), 45));
  ASSERT_TRUE(small && large);
  small->DrawString(0, 0, Color(1, 1, 1), "b");
  large->DrawString(0, 0, Color(1, 1, 1), "a");
  // Both sums come to 3052. With a key mixed that way the two glyphs would share one image, and
  // one of these widths would be wrong.
  EXPECT_EQ(small->GetGlyph('b', false)->image->width(), 14);
  EXPECT_EQ(large->GetGlyph('a', false)->image->width(), 45);
  EXPECT_EQ(small->GetStringWidth("b") + large->GetStringWidth("a"), 15 + 46);
}

TEST_F(FontTest, FullCacheEvictsLeastRecentlyUsedAndRendersAgain) {
  FontFace* face = manager->LoadFace(FontSpec(NameId("Square"), 100));
  ASSERT_NE(face, nullptr);
  // 25 glyphs of 100 x 100 fill the 512 x 512 page.
  std::string text;
  for (char c = 'A'; c < 'A' + 25; ++c) text += c;
  face->DrawString(0, 0, Color(1, 1, 1), text.c_str());
  face->DrawString(0, 0, Color(1, 1, 1), "A");  // Now B is the least recently used.
  face->DrawString(0, 0, Color(1, 1, 1), "z");
  // Passing false looks the glyph up without rendering it, so a null image shows the eviction,
  // while the glyph's entry is still there.
  EXPECT_EQ(face->GetGlyph('B', false)->image, nullptr);
  EXPECT_NE(face->GetGlyph('A', false)->image, nullptr);
  EXPECT_NE(face->GetGlyph('z', false)->image, nullptr);
  face->DrawString(0, 0, Color(1, 1, 1), "B");
  EXPECT_EQ(renders['B'], 2);
  EXPECT_EQ(renders['A'], 1);
  renderer.EndPaint();
  EXPECT_EQ(manager->glyph_cache().atlas().pages().size(), 1u);
}

TEST_F(FontTest, GlyphLargerThanThePageIsNotDrawn) {
  FontFace* face = manager->LoadFace(FontSpec(NameId("Square"), 600));
  ASSERT_NE(face, nullptr);
  face->DrawString(0, 0, Color(1, 1, 1), "x");
  renderer.EndPaint();
  EXPECT_TRUE(renderer.batches.empty());
  // Widths come from the metrics, 601 for each x, and so count a glyph that cannot be drawn.
  EXPECT_EQ(face->GetStringWidth("xx"), 1202);
}

// The blur of a rendered glyph, against the same convolution worked out
// here in doubles: the glyph grows by the radius on every side, moves up and
// left by it, and keeps its ink; without a radius it stays as rendered.
TEST_F(FontTest, BlurSpreadsRenderedGlyphs) {
  for (int radius : {0, 1, 2}) {
    // Sizes 10, 11 and 12 give a separate face per radius, so no radius meets an 'x' already
    // rendered with another. The radius is set before the drawing that renders the glyph.
    FontFace* face = manager->LoadFace(FontSpec(NameId("Alpha"), 10 + radius));
    ASSERT_NE(face, nullptr);
    face->effect().SetBlurRadius(radius);
    renderer.batches.clear();
    face->DrawString(20, 30, Color(1, 2, 3), "x");
    renderer.EndPaint();
    renderer.BeginPaint(1000, 1000);
    FontGlyph* glyph = face->GetGlyph('x', false);
    ASSERT_TRUE(glyph && glyph->image) << radius;
    const int w = 3 + 2 * radius, h = 2 + 2 * radius;
    ASSERT_EQ(glyph->image->width(), w);
    ASSERT_EQ(glyph->image->height(), h);
    ASSERT_EQ(renderer.batches.size(), 1u);
    float left = 1e9f, top = 1e9f;
    for (const graphics::Vertex& v : renderer.batches[0].vertices) {
      left = std::min(left, v.x);
      top = std::min(top, v.y);
    }
    EXPECT_EQ(left, float(20 + 1 - radius)) << radius;
    EXPECT_EQ(top, float(30 + 8 - 2 - radius)) << radius;

    // At radius 0 the effect holds no weights, so a single 1.0 takes their place and the same sums
    // reproduce the unblurred glyph.
    std::vector<double> weights(size_t(2 * radius + 1), 1.0);
    if (radius) weights.assign(face->effect().weights().begin(), face->effect().weights().end());
    auto source = [](int x, int y) {
      return x < 0 || x >= 3 || y < 0 || y >= 2 ? 0.0 : double(AlphaFontRenderer::kAlpha[y * 4 + x]);
    };
    const graphics::BitmapAtlasPage* page = glyph->image->page();
    double ink = 0, weight_sum = 0;
    for (double weight : weights) weight_sum += weight;
    EXPECT_NEAR(weight_sum, 1.0, 1e-6);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double expected = 0;
        // The index shift is that of Apply: at radius 1, output column 1 takes source columns -1
        // to 1 and so centres on source column 0.
        for (int ky = 0; ky < int(weights.size()); ++ky)
          for (int kx = 0; kx < int(weights.size()); ++kx)
            expected += weights[size_t(ky)] * weights[size_t(kx)] * source(x - 2 * radius + kx, y - 2 * radius + ky);
        uint32_t pixel = page->pixels()[size_t(glyph->image->y() + y) * size_t(page->width()) +
                                        size_t(glyph->image->x() + x)];
        EXPECT_EQ(pixel & 0x00FFFFFF, 0x00FFFFFFu);
        EXPECT_NEAR(double(pixel >> 24), expected, 0.5 + 1e-3) << radius << " at " << x << "," << y;
        ink += double(pixel >> 24);
      }
    }
    // The source ink is 893. A pixel may be off by half through rounding, so the 7 x 6 pixels of
    // radius 2 may differ by 21 in total.
    EXPECT_NEAR(ink, 255 + 255 + 128 + 255, double(w * h) / 2) << radius;
  }
}

// A blurred glyph evicted from the cache and drawn again moves by the
// radius once, not once per rendering.
TEST_F(FontTest, BlurMovesAGlyphRenderedAgainOnlyOnce) {
  FontFace* face = manager->LoadFace(FontSpec(NameId("Alpha"), 10));
  ASSERT_NE(face, nullptr);
  face->effect().SetBlurRadius(2);
  // Glyphs of 7 x 6: 7000 of them are more than the page holds.
  std::string text;
  // Along the sides of a 512 x 512 page fit 73 and 85 such glyphs, 6205 in all.
  for (uint32_t c = 0x100; c < 0x100 + 7000; ++c) {
    char bytes[4];
    text.append(bytes, size_t(utf8::Encode(c, bytes)));
  }
  face->DrawString(0, 0, Color(1, 1, 1), text.c_str());
  // Were the glyph still cached, the second drawing would not render it and the test would prove
  // nothing.
  ASSERT_EQ(face->GetGlyph(0x100, false)->image, nullptr);
  face->DrawString(0, 0, Color(1, 1, 1), "\xC4\x80");  // U+0100 again.
  FontGlyph* glyph = face->GetGlyph(0x100, false);
  ASSERT_NE(glyph->image, nullptr);
  // A second shift would give -3 here and -6 below.
  EXPECT_EQ(glyph->metrics.x_offset, 1 - 2);
  EXPECT_EQ(glyph->metrics.y_offset, -2 - 2);
}

// A strip of 16 x 4: ink in columns 0-2, 4-5, 7-9, 11 and 13-15 (the last
// touching the right edge).
std::string Strip() {
  std::vector<uint32_t> pixels(16 * 4, 0);
  for (int x : {0, 1, 2, 4, 5, 7, 8, 9, 11, 13, 14, 15}) pixels[size_t(2 * 16 + x)] = 0x80FFFFFF;
  pixels[size_t(3 * 16 + 5)] = 0xFF0000FF;  // Ink in another row of the same column.
  return testing::EncodePng(16, 4, pixels);
}

class BitmapFontTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    auto files = std::make_unique<testing::MemoryFileSystem>();
    // Both sizes use the same strip; their ascents, 3 and 30, tell which one was picked.
    files->Add("fonts/test.qz.txt",
               "info\n\tglyph_str ab?ac\nsize 14\n\tbitmap strip.png\n\tascent 3\n\tdescent 1\n"
               "\tadvance_delta -1\n\tspace_advance 4\n\tx_ofs 1\n"
               "size 28\n\tbitmap strip.png\n\tascent 30\n\tdescent 10\n");
    files->Add("fonts/strip.png", Strip());
    files->Add("fonts/nostrip.qz.txt", "info\n\tglyph_str ab\nsize 14\n\tbitmap missing.png\n");
    io::AddFileSystem(std::move(files));
  }
  void TearDown() override {
    // Without this, files added by one test could still be found by the next.
    io::RemoveAllFileSystems();
    FontTest::TearDown();
  }
};

TEST_F(BitmapFontTest, FindsGlyphSpans) {
  QZBFRenderer font;
  ASSERT_TRUE(font.Load("fonts/test.qz.txt", 14));
  struct Case {
    uint32_t code_point;
    int x, width;  // -1: no span.
  };
  // The strip's runs go to the characters of ab?ac in order. The second 'a' does not replace the
  // first, so its width is 3 and not 1; the last run, with no clear column behind it, leaves 'c'
  // without a span.
  for (Case c : {Case{'a', 0, 3}, Case{'b', 4, 2}, Case{'?', 7, 3}, Case{'c', -1, 0}}) {
    const auto* span = font.FindSpan(c.code_point);
    if (c.x < 0) {
      EXPECT_EQ(span, nullptr) << char(c.code_point);
      continue;
    }
    ASSERT_NE(span, nullptr) << char(c.code_point);
    EXPECT_EQ(span->x, c.x) << char(c.code_point);
    EXPECT_EQ(span->width, c.width) << char(c.code_point);
  }
  struct MetricsCase {
    uint32_t code_point;
    int advance;
  };
  // An advance is the span's width plus the delta of -1: 3 - 1 for 'a', 2 - 1 for 'b'. The space
  // takes space_advance, and 'c', having no span, is measured as '?', 3 - 1.
  for (MetricsCase c : {MetricsCase{'a', 2}, MetricsCase{'b', 1}, MetricsCase{' ', 4}, MetricsCase{'c', 2}}) {
    GlyphMetrics metrics;
    font.GetGlyphMetrics(&metrics, c.code_point);
    EXPECT_EQ(metrics.advance, c.advance) << char(c.code_point);
    EXPECT_EQ(metrics.x_offset, 1);
    EXPECT_EQ(metrics.y_offset, -3);
  }
  GlyphBitmap bitmap;
  EXPECT_FALSE(font.RenderGlyph(&bitmap, ' '));
  ASSERT_TRUE(font.RenderGlyph(&bitmap, 'c'));  // Drawn as '?'.
  EXPECT_EQ(bitmap.width, 3);
  EXPECT_EQ(bitmap.height, 4);
  EXPECT_EQ(bitmap.stride, 16);
}

TEST_F(BitmapFontTest, NearestSize) {
  struct Case {
    int requested, ascent;
  };
  // The file has sizes 14 and 28. 21 lies 7 from both and goes to 14; 22 is nearer to 28.
  for (Case c : {Case{20, 3}, Case{21, 3}, Case{22, 30}, Case{1, 3}, Case{100, 30}}) {
    QZBFRenderer font;
    ASSERT_TRUE(font.Load("fonts/test.qz.txt", c.requested));
    EXPECT_EQ(font.GetFaceMetrics().ascent, c.ascent) << c.requested;
  }
}

// A description may hold any number: metrics are kept to 16 bits, so the
// advance of a glyph (its width plus the delta) and the offset above the
// baseline (the negated ascent) are what the file asks for, cut to 16 bits,
// not what an overflowing sum makes of them.
TEST_F(BitmapFontTest, WildMetricsAreCutTo16Bits) {
  auto files = std::make_unique<testing::MemoryFileSystem>();
  files->Add("fonts/wild.qz.txt",
             "info\n\tglyph_str a\nsize 14\n\tbitmap strip.png\n\tascent -2147483648\n"
             "\tdescent 99999999999\n\tadvance_delta 2147483647\n\tspace_advance -99999999999\n"
             "\tx_ofs 2147483647\n");
  io::AddFileSystem(std::move(files));
  QZBFRenderer font;
  ASSERT_TRUE(font.Load("fonts/wild.qz.txt", 14));
  EXPECT_EQ(font.GetFaceMetrics().ascent, -32768);
  EXPECT_EQ(font.GetFaceMetrics().descent, 32767);
  struct Case {
    uint32_t code_point;
    int advance;
  };
  // The delta is cut before it is added: 3 + 32767 = 32770, so the sum itself may pass 16 bits.
  for (Case c : {Case{'a', 3 + 32767}, Case{' ', -32768}}) {
    GlyphMetrics metrics;
    font.GetGlyphMetrics(&metrics, c.code_point);
    EXPECT_EQ(metrics.advance, c.advance) << char(c.code_point);
    EXPECT_EQ(metrics.x_offset, 32767);
    // The negated -32768 is one more than a signed 16-bit value holds, so the offset needs a wider
    // type.
    EXPECT_EQ(metrics.y_offset, 32768);
  }
}

TEST_F(BitmapFontTest, FacesThroughTheManager) {
  manager->AddFont("fonts/test.qz.txt", "Bitmap");
  manager->AddFont("fonts/nostrip.qz.txt", "NoStrip");
  manager->AddFont("fonts/test.txt", "NotBitmap");
  SetFontManager(manager.get());
  // This call takes no manager, so the global one has to be set first. The fonts may be added
  // earlier, as above.
  RegisterBitmapFontRenderer();
  FontFace* face = manager->LoadFace(FontSpec(NameId("Bitmap"), 14));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetHeight(), 4);
  EXPECT_EQ(manager->LoadFace(FontSpec(NameId("NoStrip"), 14)), nullptr);
  EXPECT_EQ(manager->LoadFace(FontSpec(NameId("NotBitmap"), 14)), nullptr);
  face->DrawString(10, 20, Color(0, 0, 255), "ab a");
  renderer.EndPaint();
  ASSERT_EQ(renderer.batches.size(), 1u);
  const auto& v = renderer.batches[0].vertices;
  ASSERT_EQ(v.size(), 3u * 6);
  // Top-left corners: x + x_ofs, then advances 2, 1 and the space's 4.
  EXPECT_EQ(v[2].x, 11.0f);
  // The ascent of 3 and the offset of -3 cancel out, so the strip's top lands on the y given.
  EXPECT_EQ(v[2].y, 20.0f);
  EXPECT_EQ(v[8].x, 13.0f);
  EXPECT_EQ(v[14].x, 18.0f);
  EXPECT_EQ(v[0].color, 0xFFFF0000u);  // Tinted with the text colour.
  // TearDown destroys the manager next, so the global pointer must not stay behind.
  SetFontManager(nullptr);
}

}  // namespace
}  // namespace vlq::text
