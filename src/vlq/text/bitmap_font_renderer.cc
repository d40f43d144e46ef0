/*
 * Reads a bitmap font from a node text and an image strip, and serves glyphs as pointers into that
 * strip. Load picks a size, then FindGlyphs walks the strip from left to right and pairs each run
 * of inked columns with the next character of the glyph string. The spans found this way answer
 * both metrics and rendering. The registered renderer acts as a factory: CreateFace loads a
 * separate renderer for each face, which then owns the strip.
 */
#include "vlq/text/bitmap_font_renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "vlq/util/byte_buffer.h"
#include "vlq/util/utf8.h"

namespace vlq::text {

namespace {

// The code point a byte of the glyph string that starts no character
// stands for; its strip column is kept under it.
constexpr uint32_t kUnreadableGlyph = 0xFFFF;

// A metric of the description, kept to 16 bits: the file may hold any
// number, and glyph placement adds and negates them.
int ReadMetric(parsing::ParseNode* size_node, const char* key) {
  return std::clamp(size_node->GetValueInt(key, 0), int(INT16_MIN), int(INT16_MAX));
}

}  // namespace

void RegisterBitmapFontRenderer() {
  if (FontManager* manager = GetFontManager()) manager->AddRenderer(std::make_unique<QZBFRenderer>());
}

std::unique_ptr<FontFace> QZBFRenderer::CreateFace(FontManager* manager, const std::string& file,
                                                   const FontSpec& font_spec) {
  if (file.find(".qz.txt") == std::string::npos) return nullptr;
  auto renderer = std::make_unique<QZBFRenderer>();
  if (!renderer->Load(file, font_spec.GetSize())) return nullptr;
  return std::make_unique<FontFace>(&manager->glyph_cache(), std::move(renderer), font_spec);
}

bool QZBFRenderer::Load(const std::string& file, int size) {
  size_ = size;
  if (!description_.ReadFile(file) || !description_.GetFirstChild()) return false;
  parsing::ParseNode* chosen = nullptr;
  long best_distance = 0;
  for (parsing::ParseNode* node = description_.GetFirstChild(); node; node = node->GetNextSibling()) {
    if (!node->name() || std::string_view(node->name()) != "size") continue;
    // Only a smaller distance replaces the choice, so a tie goes to the size listed first: for 15,
    // with 12 and then 18 on offer, 12 wins.
    long distance = labs(long(node->value().GetInt()) - size);
    if (!chosen || distance < best_distance) chosen = node, best_distance = distance;
  }
  if (!chosen) return false;
  ascent_ = ReadMetric(chosen, "ascent");
  descent_ = ReadMetric(chosen, "descent");
  advance_delta_ = ReadMetric(chosen, "advance_delta");
  space_advance_ = ReadMetric(chosen, "space_advance");
  x_offset_ = ReadMetric(chosen, "x_ofs");
  has_color_ = description_.GetValueInt("info>rgb", 0);

  util::ByteBuffer strip_file;
  // The bitmap name is taken relative to the folder of the description.
  strip_file.AppendFolderOf(file.c_str());
  strip_file.AppendString(chosen->GetValueString("bitmap", "").c_str());
  strip_ = graphics::StbiImageLoader::CreateFromFile(std::string(strip_file.data(), strip_file.length()));
  // A strip that did not load is caught in there, and makes Load fail as well.
  return FindGlyphs();
}

bool QZBFRenderer::FindGlyphs() {
  spans_.clear();
  parsing::ParseNode* glyph_str = description_.GetNode("info>glyph_str");
  if (!strip_ || !glyph_str) return false;
  // Read as written: a text starting with '@' is no language key here.
  std::string glyphs = glyph_str->value().GetString();
  const char* cursor = glyphs.c_str();
  const char* end = cursor + glyphs.size();
  int x = 0;
  while (cursor < end) {
    const char* start = cursor;
    uint32_t code_point = utf8::Decode(cursor, end);
    // An unmoved cursor means the byte could not be decoded. Stepping over it by hand keeps the
    // loop going, and it still uses up one glyph of the strip, so the characters after it stay
    // matched to their own.
    if (cursor == start) {
      code_point = kUnreadableGlyph;
      ++cursor;
    }
    GlyphStripSpan span;
    // Characters left over when the strip runs out get no span, and are later shown as '?'.
    if (!FindNextGlyphSpan(x, span)) break;
    // For a repeated character emplace keeps the first span, but x still moves past the second
    // glyph.
    spans_.emplace(code_point, span);
    // The column at x + width is the transparent one that ended the run, so the search resumes
    // behind it: a span at 4 of width 6 continues at 11.
    x = span.x + span.width + 1;
  }
  return true;
}

// Finds the next run of columns with ink at or after from_x. A transparent column inside a glyph
// would split it in two and shift all later characters by one, so glyphs must be solid across, and
// the strip must end in a transparent column.
bool QZBFRenderer::FindNextGlyphSpan(int from_x, GlyphStripSpan& span) const {
  const int width = strip_->Width(), height = strip_->Height();
  const uint32_t* pixels = strip_->Data();
  auto column_has_ink = [&](int x) {
    for (int y = 0; y < height; ++y) {
      // Alpha is the top byte, and even the faintest value counts as ink.
      if (pixels[size_t(y) * size_t(width) + size_t(x)] >> 24) return true;
    }
    return false;
  };
  int start = from_x;
  while (start < width && !column_has_ink(start)) ++start;
  if (start >= width) return false;
  int end = start;
  while (end < width && column_has_ink(end)) ++end;
  if (end >= width) return false;  // No transparent column before the edge.
  span = {start, end - start};
  return true;
}

const QZBFRenderer::GlyphStripSpan* QZBFRenderer::FindSpan(uint32_t code_point) const {
  auto it = spans_.find(code_point);
  return it == spans_.end() ? nullptr : &it->second;
}

const QZBFRenderer::GlyphStripSpan* QZBFRenderer::SpanOrFallback(uint32_t code_point) const {
  const GlyphStripSpan* span = FindSpan(code_point);
  // Still null when the font has no '?' either, so callers must check.
  return span ? span : FindSpan('?');
}

bool QZBFRenderer::RenderGlyph(GlyphBitmap* out, uint32_t code_point) {
  // A space has no pixels; its width comes from GetGlyphMetrics.
  if (code_point == ' ' || !strip_) return false;
  const GlyphStripSpan* span = SpanOrFallback(code_point);
  if (!span) return false;
  out->alpha = nullptr;
  // Nothing is copied: pixels points at the glyph's first row, and a stride of the whole strip's
  // width steps over the other glyphs to the next row. The pointer is good only while strip_
  // lives.
  out->pixels = strip_->Data() + span->x;
  out->width = span->width;
  out->height = strip_->Height();
  out->stride = strip_->Width();
  out->has_color = has_color_ != 0;
  return true;
}

void QZBFRenderer::GetGlyphMetrics(GlyphMetrics* out, uint32_t code_point) {
  out->x_offset = x_offset_;
  // DrawString adds the face's ascent to this offset, so the two cancel and the top row of the
  // strip lands on the y of the text.
  out->y_offset = -ascent_;
  if (code_point == ' ') {
    out->advance = space_advance_;
  } else if (const GlyphStripSpan* span = SpanOrFallback(code_point)) {
    // A glyph 7 columns wide with an advance_delta of 1 moves the pen by 8.
    out->advance = span->width + advance_delta_;
  } else {
    out->advance = 0;
  }
}

}  // namespace vlq::text
