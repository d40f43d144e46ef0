#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vlq/color.h"
#include "vlq/graphics/bitmap_atlas.h"
#include "vlq/graphics/renderer.h"
#include "vlq/name_id.h"
#include "vlq/text/font_effect.h"
#include "vlq/util/intrusive_list.h"

namespace vlq::text {

class FontFace;
class FontManager;

// A font and a pixel size (the low 15 bits of the size word); both zero
// means inherit.
struct FontSpec {
  constexpr FontSpec() = default;
  constexpr FontSpec(NameId id, int size) : id(id), size_word(uint32_t(size) & 0x7FFF) {}
  int GetSize() const { return int(size_word & 0x7FFF); }
  void SetSize(int size) { size_word = (size_word & ~0x7FFFu) | (uint32_t(size) & 0x7FFF); }
  friend bool operator==(const FontSpec&, const FontSpec&) = default;

  NameId id;
  uint32_t size_word = 0;
};

struct FontInfo {
  std::string file;
  std::string name;
  NameId id;
};

struct GlyphMetrics {
  int advance = 0;
  int x_offset = 0;
  int y_offset = 0;
};

struct FaceMetrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;
};

// Pixels of one glyph from a back end: 8-bit alpha or 32-bit colour.
struct GlyphBitmap {
  const uint8_t* alpha = nullptr;
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // In pixels.
  bool has_color = false;
};

// A source of faces for font files of one kind.
class FontRenderer {
 public:
  virtual ~FontRenderer() = default;
  // Null when this back end cannot read the file.
  virtual std::unique_ptr<FontFace> CreateFace(FontManager* manager, const std::string& file,
                                               const FontSpec& font_spec) = 0;
  virtual bool RenderGlyph(GlyphBitmap* out, uint32_t code_point) = 0;
  virtual void GetGlyphMetrics(GlyphMetrics* out, uint32_t code_point) = 0;
  virtual FaceMetrics GetFaceMetrics() = 0;
};

// Which glyph: the whole tuple, so that no two glyphs share a key.
struct GlyphKey {
  uint32_t code_point;
  uint32_t font_id;
  uint32_t size_word;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& key) const {
    return (size_t(key.code_point) * 31 + key.font_id) * 31 + key.size_word;
  }
};

class FontGlyph : public util::IntrusiveListEntryOf<FontGlyph> {
 public:
  FontGlyph(const GlyphKey& key, uint32_t atlas_name) : key(key), atlas_name(atlas_name) {}

  GlyphKey key;
  uint32_t atlas_name;  // The glyph's unique name in the cache's atlas.
  GlyphMetrics metrics;
  graphics::AtlasImage* image = nullptr;
  bool has_color = false;
};

// Rendered glyphs packed into one 512 x 512 page; the least recently used
// make room when it is full.
class FontGlyphCache : public graphics::RendererListener {
 public:
  FontGlyphCache();
  ~FontGlyphCache() override;

  // The cached glyph; one with an image becomes the most recently used.
  FontGlyph* GetGlyph(const GlyphKey& key);
  FontGlyph* CreateAndCacheGlyph(const GlyphKey& key);
  graphics::AtlasImage* CreateImage(FontGlyph* glyph, int width, int height, int stride, const uint32_t* pixels);

  void OnContextLost() override { atlas_.DeleteBitmaps(); }

  graphics::BitmapAtlas& atlas() { return atlas_; }
  size_t glyph_count() const { return glyphs_.size(); }

 private:
  void DropImage(FontGlyph* glyph);

  graphics::BitmapAtlas atlas_{false, 1};
  std::unordered_map<GlyphKey, std::unique_ptr<FontGlyph>, GlyphKeyHash> glyphs_;
  util::IntrusiveListOf<FontGlyph> recently_used_;  // Least recent first.
  uint32_t next_atlas_name_ = 1;
};

// One font at one pixel size.
class FontFace {
 public:
  FontFace(FontGlyphCache* cache, std::unique_ptr<FontRenderer> renderer, const FontSpec& font_spec);

  void DrawString(int x, int y, const Color& color, const char* text, size_t length = SIZE_MAX);
  int GetStringWidth(const char* text, size_t length = SIZE_MAX);
  FontGlyph* GetGlyph(uint32_t code_point, bool render);
  // Another face that draws the text first, offset, in its own colour.
  void SetShadow(FontFace* shadow, int dx, int dy, const Color& color);

  int GetAscent() const { return ascent_; }
  int GetDescent() const { return descent_; }
  int GetHeight() const { return height_; }
  const FontSpec& GetFontSpec() const { return spec_; }
  bool IsTestFace() const { return !renderer_; }
  // What rendering does to the back end's 8-bit glyphs; set before the
  // face draws, since glyphs already cached keep their pixels.
  FontEffect& effect() { return effect_; }

 private:
  bool RenderGlyph(FontGlyph* glyph);
  int TestGlyphWidth() const { return height_ / 3 + 1; }

  FontGlyphCache* cache_;
  std::unique_ptr<FontRenderer> renderer_;
  FontSpec spec_;
  int ascent_ = 0;
  int descent_ = 0;
  int height_ = 0;
  FontEffect effect_;
  std::vector<uint32_t> scratch_;
  FontFace* shadow_ = nullptr;
  int shadow_dx_ = 0;
  int shadow_dy_ = 0;
  Color shadow_color_;
};

struct FaceKey {
  uint32_t font_id;
  uint32_t size_word;
  friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

struct FaceKeyHash {
  size_t operator()(const FaceKey& key) const { return size_t(key.font_id) * 31 + key.size_word; }
};

// Registered fonts, their faces and back ends, and the glyph cache. A test
// face that draws boxes is always there.
class FontManager {
 public:
  FontManager();
  ~FontManager();

  // A name already registered keeps its first file.
  void AddFont(const char* file, const char* name);
  void AddRenderer(std::unique_ptr<FontRenderer> renderer) { renderers_.push_back(std::move(renderer)); }
  // The face of the font_spec, made by the first back end that reads the font's
  // file; null for an unknown font or when no back end reads it.
  FontFace* LoadFace(const FontSpec& font_spec);
  // The font_spec's face, else the default face, else the test face.
  FontFace* GetFontFace(const FontSpec& font_spec);
  bool HasFontFace(const FontSpec& font_spec) const;

  void SetDefaultFontSpec(const FontSpec& font_spec) { default_spec_ = font_spec; }
  const FontSpec& GetDefaultFontSpec() const { return default_spec_; }
  const FontSpec& GetTestFontSpec() const { return test_spec_; }
  FontGlyphCache& glyph_cache() { return glyph_cache_; }

 private:
  FontFace* FindFace(const FontSpec& font_spec) const;

  std::unordered_map<uint32_t, std::unique_ptr<FontInfo>> fonts_;
  std::unordered_map<FaceKey, std::unique_ptr<FontFace>, FaceKeyHash> faces_;
  std::vector<std::unique_ptr<FontRenderer>> renderers_;
  FontGlyphCache glyph_cache_;
  FontSpec default_spec_;
  FontSpec test_spec_;
};

// The toolkit's font manager (made at start-up; tests set their own).
FontManager* GetFontManager();
void SetFontManager(FontManager* manager);

}  // namespace vlq::text
