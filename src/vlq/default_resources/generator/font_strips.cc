/*
 * Rasterises a fixed list of characters from a TrueType font into one PNG strip per entry of
 * kSizes, then writes a text description that names the strips and their metrics. GlyphCodePoints
 * sets the order once, and the strips and the glyph_str line both follow it, so the nth span of
 * ink belongs to the nth character. RenderCell draws one glyph with its shadow, WriteStrip lays
 * the cells side by side, and WriteDefaultFont runs both for each size.
 */
#include "font_strips.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "canvas.h"

namespace vlq::resources {

namespace {

// The metrics the toolkit's layouts are written against.
struct StripSize {
  int em;             // Pixel size the glyphs are rendered at.
  int ascent, descent, advance_delta, space_advance;
  int shadow_offset;
  const char* file;
};

// A negative advance_delta widens the cell to make room for the shadow: an advance of 8 pixels
// with delta -3 gives a cell of at least 11 columns, and 11 - 3 leads back to 8. The same numbers
// go into the description, so cells and metrics change together.
constexpr StripSize kSizes[] = {
    {14, 15, 5, -3, 5, 1, "default_font_14.png"},
    {28, 31, 10, -7, 10, 2, "default_font_28.png"},
};

constexpr const char* kDescriptionFile = "segoe_white_with_shadow.qz.txt";

// The characters of the strip: printable ASCII, Latin-1 without the soft
// hyphen, and the bullet. Never the space: it has no ink and would shift
// every later glyph.
std::vector<uint32_t> GlyphCodePoints() {
  std::vector<uint32_t> code_points;
  for (uint32_t c = 0x21; c <= 0x7E; ++c) code_points.push_back(c);
  // Starts after the no-break space 0xA0, which has no ink either.
  for (uint32_t c = 0xA1; c <= 0xFF; ++c)
    if (c != 0xAD) code_points.push_back(c);
  code_points.push_back(0x2022);
  return code_points;
}

// Handles code points below 0x10000, which take at most three bytes; the list ends at 0x2022. For
// example 0xE9 becomes C3 A9 and 0x2022 becomes E2 80 A2.
void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// One glyph's cell: a soft dark shadow under white ink, every column
// holding some alpha so the strip scan sees one span.
Canvas RenderCell(const stbtt_fontinfo& font, float scale, uint32_t code_point, const StripSize& size) {
  const int height = size.ascent + size.descent;
  int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointHMetrics(&font, int(code_point), &advance, &bearing);
  stbtt_GetCodepointBitmapBox(&font, int(code_point), scale, scale, &x0, &y0, &x1, &y1);
  // Ink that starts left of the origin is moved right to column 0: x0 = -2 gives pen 2. Otherwise
  // the bearing stays as it is.
  const int pen = std::max(0, -x0);
  const int shadow_room = size.shadow_offset + 1;  // Offset plus the blur.
  // The blurred shadow ends shadow_offset + 1 columns past the ink, so a glyph wider than its
  // advance still gets its whole shadow.
  const int width = std::max(int(std::lround(float(advance) * scale)) - size.advance_delta,
                             pen + x1 + shadow_room);
  const int ink_w = std::max(0, x1 - x0), ink_h = std::max(0, y1 - y0);
  std::vector<unsigned char> coverage(size_t(ink_w) * size_t(ink_h));
  if (ink_w && ink_h)
    stbtt_MakeCodepointBitmap(&font, coverage.data(), ink_w, ink_h, ink_w, scale, scale, int(code_point));

  Canvas cell(width, height);
  // Returns 0 outside the bitmap, so the blur may sample beyond the cell without checks. The
  // baseline is row ascent and y0 is negative above it: ascent 15 and y0 = -10 put the first ink
  // row at 5.
  auto ink_at = [&](int x, int y) -> float {  // Cell coordinates.
    int ix = x - (pen + x0), iy = y - (size.ascent + y0);
    if (ix < 0 || iy < 0 || ix >= ink_w || iy >= ink_h) return 0;
    return float(coverage[size_t(iy) * size_t(ink_w) + size_t(ix)]) / 255;
  };
  const int o = size.shadow_offset;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Averages the 3 x 3 ink pixels around the offset position. Full ink gives 1.4, capped to 1
      // and then 0.75 opaque; a lone pixel gives about 0.12.
      float shadow = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) shadow += ink_at(x - o + dx, y - o + dy);
      cell.Blend(x, y, Hex(0x000000), std::min(1.0f, shadow / 9 * 1.4f) * 0.75f);
    }
  }
  // A pass of its own after the whole shadow, so that no shadow darkens ink already drawn.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) cell.Blend(x, y, Hex(0xffffff), ink_at(x, y));
  for (int x = 0; x < width; ++x) {
    bool inked = false;
    for (int y = 0; y < height && !inked; ++y) inked = cell.at(x, y).a > 0.5f / 255;
    if (!inked) cell.at(x, height - 1) = Rgba{0, 0, 0, 1.0f / 255};  // Bridges gaps such as in '"'.
  }
  return cell;
}

// Renders every cell first because the strip's width is known only from their sum. Cells 11 and 8
// wide make a strip of 21, with the second cell at column 12.
bool WriteStrip(const stbtt_fontinfo& font, const StripSize& size, const std::vector<uint32_t>& code_points,
                const std::string& path) {
  const float scale = stbtt_ScaleForMappingEmToPixels(&font, float(size.em));
  std::vector<Canvas> cells;
  int width = 0;
  for (uint32_t code_point : code_points) {
    cells.push_back(RenderCell(font, scale, code_point, size));
    width += cells.back().width() + 1;  // One clear column after each.
  }
  // Pixels start with zero alpha, so the columns skipped between cells stay clear and separate the
  // glyphs.
  Canvas strip(width, size.ascent + size.descent);
  int x = 0;
  for (Canvas& cell : cells) {
    for (int y = 0; y < cell.height(); ++y)
      for (int cx = 0; cx < cell.width(); ++cx) strip.at(x + cx, y) = cell.at(cx, y);
    x += cell.width() + 1;
  }
  return strip.WritePng(path);
}

}  // namespace

bool WriteDefaultFont(const std::string& ttf_path, const std::string& root, const std::string& folder,
                      std::vector<std::string>& written) {
  std::ifstream in(ttf_path, std::ios::binary);
  // The font info keeps pointing into this buffer, so it has to live until the last strip is
  // rendered. A file that cannot be opened leaves it empty, which is tested before its header is
  // read.
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo font;
  if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    fprintf(stderr, "cannot read the font %s\n", ttf_path.c_str());
    return false;
  }
  const std::vector<uint32_t> code_points = GlyphCodePoints();
  std::ostringstream description;
  std::string glyphs;
  for (uint32_t c : code_points) {
    if (c == '\\') glyphs += "\\\\";
    else AppendUtf8(c, glyphs);
  }
  description << "# Generated: the default bitmap font, rendered from DejaVu Sans.\n"
              << "info\n\tglyph_str " << glyphs << "\n";
  for (const StripSize& size : kSizes) {
    std::string strip = folder + "/" + size.file;
    if (!WriteStrip(font, size, code_points, root + "/" + strip)) {
      fprintf(stderr, "cannot write %s\n", strip.c_str());
      return false;
    }
    written.push_back(strip);
    description << "size " << size.em << "\n\tbitmap " << size.file << "\n\tascent " << size.ascent
                << "\n\tdescent " << size.descent << "\n\tadvance_delta " << size.advance_delta
                << "\n\tspace_advance " << size.space_advance << "\n";
  }
  std::string description_file = folder + "/" + kDescriptionFile;
  std::ofstream out(root + "/" + description_file, std::ios::binary | std::ios::trunc);
  out << description.str();
  if (!out) {
    fprintf(stderr, "cannot write %s\n", description_file.c_str());
    return false;
  }
  written.push_back(description_file);
  return true;
}

}  // namespace vlq::resources
