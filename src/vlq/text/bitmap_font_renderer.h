#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "vlq/graphics/image_loader.h"
#include "vlq/parse_node.h"
#include "vlq/text/font.h"

namespace vlq::text {

// Bitmap fonts: a node text description and, per pixel size, a strip of
// glyphs in one row separated by fully transparent columns.
class QZBFRenderer : public FontRenderer {
 public:
  struct GlyphStripSpan {
    int x;
    int width;
  };

  std::unique_ptr<FontFace> CreateFace(FontManager* manager, const std::string& file,
                                       const FontSpec& font_spec) override;
  bool RenderGlyph(GlyphBitmap* out, uint32_t code_point) override;
  void GetGlyphMetrics(GlyphMetrics* out, uint32_t code_point) override;
  FaceMetrics GetFaceMetrics() override { return {ascent_, descent_, ascent_ + descent_}; }

  // Reads the description and the strip of the size nearest to size.
  bool Load(const std::string& file, int size);
  const GlyphStripSpan* FindSpan(uint32_t code_point) const;

 private:
  bool FindGlyphs();
  bool FindNextGlyphSpan(int from_x, GlyphStripSpan& span) const;
  const GlyphStripSpan* SpanOrFallback(uint32_t code_point) const;

  parsing::ParseNode description_;
  int ascent_ = 0;
  int descent_ = 0;
  std::unique_ptr<graphics::ImageLoader> strip_;
  int size_ = 0;
  int x_offset_ = 0;
  int advance_delta_ = 0;
  int space_advance_ = 0;
  int has_color_ = 0;
  std::unordered_map<uint32_t, GlyphStripSpan> spans_;
};

// Adds the bitmap-font back end to the toolkit's font manager.
void RegisterBitmapFontRenderer();

}  // namespace vlq::text
