/*
 * Turns text into glyph draws and widths, with glyph images kept in an atlas that the faces of one
 * manager share. A FontFace decodes code points and asks the cache for each glyph; on a miss its
 * FontRenderer supplies the metrics, and pixels follow only when drawing needs them. The cache
 * keeps glyph records but evicts images to make room, so a record without an image is normal and
 * is rendered again at its next draw. FontManager finds faces by font and size, and LoadFace must
 * have made a face before GetFontFace can return it.
 */
#include "vlq/text/font.h"

#include <cstring>

#include "vlq/util/utf8.h"

namespace vlq::text {

namespace {

// The end of text: length bytes or the first NUL.
const char* TextEnd(const char* text, size_t length) {
  // SIZE_MAX means no length was given, and the text must then end in a NUL.
  return text + (length == SIZE_MAX ? strlen(text) : strnlen(text, length));
}

// The next code point; a byte that starts no valid sequence is skipped.
bool NextCodePoint(const char*& cursor, const char* end, uint32_t& code_point) {
  while (cursor < end) {
    const char* start = cursor;
    code_point = utf8::Decode(cursor, end);
    if (cursor != start) return true;
    ++cursor;
  }
  return false;
}

FontManager* font_manager = nullptr;

// How many of the least recently used glyphs are looked at for one whose
// space fits a new glyph, before the strict order takes over.
constexpr int kEvictionCandidates = 20;

}  // namespace

FontManager* GetFontManager() { return font_manager; }
void SetFontManager(FontManager* manager) { font_manager = manager; }

FontGlyphCache::FontGlyphCache() {
  // The renderer has to be set before the cache is made, or OnContextLost will not reach it.
  if (graphics::Renderer* renderer = graphics::GetRenderer()) renderer->AddListener(this);
}

// The list only links glyphs that glyphs_ owns, so it lets go of them before they are destroyed.
FontGlyphCache::~FontGlyphCache() { recently_used_.Clear(); }

FontGlyph* FontGlyphCache::GetGlyph(const GlyphKey& key) {
  auto it = glyphs_.find(key);
  if (it == glyphs_.end()) return nullptr;
  FontGlyph* glyph = it->second.get();
  // Only glyphs with an image are in the list, so one without must be neither removed nor added
  // here.
  if (glyph->image) {
    recently_used_.Remove(glyph);
    recently_used_.AddLast(glyph);
  }
  return glyph;
}

FontGlyph* FontGlyphCache::CreateAndCacheGlyph(const GlyphKey& key) {
  auto glyph = std::make_unique<FontGlyph>(key, next_atlas_name_++);
  // The counter skips 0 when it wraps around, so names start again at 1.
  if (next_atlas_name_ == 0) next_atlas_name_ = 1;
  FontGlyph* result = glyph.get();
  // The map holds a pointer to the glyph, so the result stays valid when the map grows.
  glyphs_[key] = std::move(glyph);
  return result;
}

// Image and list membership end together; the record and its metrics stay, so widths can still be
// measured.
void FontGlyphCache::DropImage(FontGlyph* glyph) {
  atlas_.FreeImage(glyph->image);
  glyph->image = nullptr;
  recently_used_.Remove(glyph);
}

graphics::AtlasImage* FontGlyphCache::CreateImage(FontGlyph* glyph, int width, int height, int stride,
                                                  const uint32_t* pixels) {
  constexpr int kPageSize = 512;
  // Such a glyph could not fit even an empty page, and trying would evict all the others first.
  if (width > kPageSize || height > kPageSize) return nullptr;
  // This also takes the glyph out of the list, so it can't become its own victim below or be added
  // twice.
  if (glyph->image) DropImage(glyph);
  graphics::AtlasImage* image = nullptr;
  bool first_failure = true;
  // Evicts images until the new one fits. The first failure looks for an old glyph whose space is
  // large enough, so that one eviction may do; later failures simply drop the oldest. For a 10 x
  // 12 glyph, an oldest image 8 wide is passed over for one 14 wide in a row 16 high, if that is
  // among the first 20.
  while (!(image = atlas_.AddImage(NameId(glyph->atlas_name), false, width, height, stride, pixels))) {
    FontGlyph* victim = nullptr;
    if (first_failure) {
      first_failure = false;
      int looked = 0;
      for (FontGlyph* g = recently_used_.GetFirst(); g && looked < kEvictionCandidates; g = g->GetNext(), ++looked) {
        if (g->image->width() >= width && g->image->row_height() >= height) {
          victim = g;
          break;
        }
      }
    }
    if (!victim) victim = recently_used_.GetFirst();
    // Nothing is left to evict, so the glyph stays without an image.
    if (!victim) return nullptr;
    DropImage(victim);
  }
  glyph->image = image;
  recently_used_.AddLast(glyph);
  return image;
}

FontFace::FontFace(FontGlyphCache* cache, std::unique_ptr<FontRenderer> renderer, const FontSpec& font_spec)
    : cache_(cache), renderer_(std::move(renderer)), spec_(font_spec) {
  if (renderer_) {
    FaceMetrics metrics = renderer_->GetFaceMetrics();
    ascent_ = metrics.ascent;
    descent_ = metrics.descent;
    height_ = metrics.height;
  } else {
    // No back end means the test face. The ascent takes what the descent leaves, so they add up to
    // the size: 15 gives 3 and 12.
    int size = font_spec.GetSize();
    descent_ = size / 4;
    ascent_ = size - size / 4;
    height_ = size;
  }
}

void FontFace::SetShadow(FontFace* shadow, int dx, int dy, const Color& color) {
  // A face that shadowed itself would make DrawString call itself without end. The shadow is not
  // owned and must outlive its use here.
  shadow_ = shadow != this ? shadow : nullptr;
  shadow_dx_ = dx;
  shadow_dy_ = dy;
  shadow_color_ = color;
}

FontGlyph* FontFace::GetGlyph(uint32_t code_point, bool render) {
  // The cache is shared between faces, so the key needs the font and size besides the code point.
  GlyphKey key{code_point, spec_.id.id(), spec_.size_word};
  FontGlyph* glyph = cache_->GetGlyph(key);
  if (!glyph) {
    if (!renderer_) return nullptr;
    glyph = cache_->CreateAndCacheGlyph(key);
    // Metrics are fetched at once, so that text can be measured without rendering it.
    renderer_->GetGlyphMetrics(&glyph->metrics, code_point);
  }
  // This covers new glyphs, evicted ones and those whose rendering failed before. The glyph is
  // returned even if it fails again, since its advance still counts.
  if (render && !glyph->image) RenderGlyph(glyph);
  return glyph;
}

bool FontFace::RenderGlyph(FontGlyph* glyph) {
  GlyphBitmap bitmap;
  if (!renderer_ || !renderer_->RenderGlyph(&bitmap, glyph->key.code_point)) return false;
  if (bitmap.width <= 0 || bitmap.height <= 0) return false;
  glyph->has_color = bitmap.has_color;
  // Ready 32-bit pixels go to the atlas as they are, without the effect. If has_color is false,
  // they are still tinted with the text colour when drawn.
  if (bitmap.pixels) {
    return cache_->CreateImage(glyph, bitmap.width, bitmap.height, bitmap.stride, bitmap.pixels) != nullptr;
  }
  if (!bitmap.alpha) return false;
  // The offsets come fresh from the back end, so a glyph rendered again
  // after eviction moves by the blur only once.
  GlyphMetrics metrics;
  renderer_->GetGlyphMetrics(&metrics, glyph->key.code_point);
  if (effect_.Apply(&bitmap, &metrics)) glyph->metrics = metrics;
  // Sized only after the effect has run, as that may have changed the bitmap.
  scratch_.resize(size_t(bitmap.width) * size_t(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      uint32_t alpha = bitmap.alpha[size_t(y) * size_t(bitmap.stride) + size_t(x)];
      // The alpha sits over white, so that tinting yields the text colour itself: 0x80 becomes
      // 0x80FFFFFF. Rows are packed here, whatever the source stride.
      scratch_[size_t(y) * size_t(bitmap.width) + size_t(x)] = alpha << 24 | 0x00FFFFFF;
    }
  }
  return cache_->CreateImage(glyph, bitmap.width, bitmap.height, bitmap.width, scratch_.data()) != nullptr;
}

void FontFace::DrawString(int x, int y, const Color& color, const char* text, size_t length) {
  if (!text) return;
  // Drawn before this face opens its batch hint, so the shadow lies underneath and its own hint is
  // closed by then.
  if (shadow_) shadow_->DrawString(x + shadow_dx_, y + shadow_dy_, shadow_color_, text, length);
  graphics::Renderer* renderer = graphics::GetRenderer();
  if (!renderer) return;
  if (renderer_) renderer->BeginBatchHint(0);
  const char* end = TextEnd(text, length);
  uint32_t code_point;
  for (const char* cursor = text; NextCodePoint(cursor, end, code_point);) {
    if (!renderer_) {
      // At height 16 the box is 5 wide and the pen moves 6, which leaves a gap of one pixel.
      renderer->DrawRect(Rect(x, y, height_ / 3, height_), color);
      x += TestGlyphWidth();
      continue;
    }
    FontGlyph* glyph = GetGlyph(code_point, true);
    if (!glyph) continue;
    if (graphics::AtlasImage* image = glyph->image) {
      // y is the top of the line, so the ascent leads down to the baseline and y_offset counts
      // from there.
      Rect dst(x + glyph->metrics.x_offset, y + ascent_ + glyph->metrics.y_offset, image->width(), image->height());
      Rect src(0, 0, image->width(), image->height());
      if (glyph->has_color) renderer->DrawBitmap(dst, src, image);
      else renderer->DrawBitmapColored(dst, src, color, image);
    }
    // Glyphs without an image, such as a space, move the pen too.
    x += glyph->metrics.advance;
  }
  if (renderer_) renderer->EndBatchHint();
}

int FontFace::GetStringWidth(const char* text, size_t length) {
  if (!text) return 0;
  const char* end = TextEnd(text, length);
  int width = 0;
  uint32_t code_point;
  for (const char* cursor = text; NextCodePoint(cursor, end, code_point);) {
    if (!renderer_) {
      width += TestGlyphWidth();
    } else if (FontGlyph* glyph = GetGlyph(code_point, false)) {
      width += glyph->metrics.advance;
    }
  }
  return width;
}

FontManager::FontManager() {
  AddFont("-test-font-dummy-", "");
  test_spec_ = FontSpec(NameId(0u), 16);
  // No back end has been added yet; the test face needs none.
  LoadFace(test_spec_);
  default_spec_ = test_spec_;
}

FontManager::~FontManager() {
  // Faces point at glyph_cache_, which as a later member would otherwise be destroyed before them.
  faces_.clear();
  // Another manager may have been installed since, and that one must stay.
  if (font_manager == this) font_manager = nullptr;
}

void FontManager::AddFont(const char* file, const char* name) {
  NameId id(name);
  if (fonts_.count(id.id())) return;
  fonts_[id.id()] = std::make_unique<FontInfo>(FontInfo{file ? file : "", name ? name : "", id});
}

FontFace* FontManager::FindFace(const FontSpec& font_spec) const {
  auto it = faces_.find(FaceKey{font_spec.id.id(), font_spec.size_word});
  return it == faces_.end() ? nullptr : it->second.get();
}

bool FontManager::HasFontFace(const FontSpec& font_spec) const { return FindFace(font_spec) != nullptr; }

FontFace* FontManager::LoadFace(const FontSpec& font_spec) {
  // Each spec has one face, so loading it again returns the same pointer.
  if (FontFace* face = FindFace(font_spec)) return face;
  auto font = fonts_.find(font_spec.id.id());
  if (font == fonts_.end()) return nullptr;
  std::unique_ptr<FontFace> face;
  if (font_spec.id.id() == 0) {
    face = std::make_unique<FontFace>(&glyph_cache_, nullptr, font_spec);
  } else {
    for (auto& renderer : renderers_) {
      if ((face = renderer->CreateFace(this, font->second->file, font_spec))) break;
    }
  }
  // A failure is not remembered, so a later call can succeed once a suitable back end has been
  // added.
  if (!face) return nullptr;
  FontFace* result = face.get();
  faces_[FaceKey{font_spec.id.id(), font_spec.size_word}] = std::move(face);
  return result;
}

// Loads nothing itself: a spec that LoadFace has not made a face for falls through to the default.
FontFace* FontManager::GetFontFace(const FontSpec& font_spec) {
  if (FontFace* face = FindFace(font_spec)) return face;
  if (FontFace* face = FindFace(default_spec_)) return face;
  return FindFace(test_spec_);
}

}  // namespace vlq::text
