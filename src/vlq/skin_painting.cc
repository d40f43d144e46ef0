/*
 * Draws skin elements through the global renderer. PaintSkin lets a matching override stand in for
 * an element, falls back to the element's own background, then paints its matching children on
 * top; overlays are a separate call. PaintElementBackground fills the colour and chooses a bitmap
 * routine by element type. PaintSkin and PaintSkinOverlay share the is_painting flag of each
 * element, which ends cycles of elements that name each other.
 */
#include <algorithm>
#include <cstdint>

#include "vlq/skin.h"

namespace vlq {

namespace {

// Null when no renderer is set, so the painting methods check the result before they draw.
graphics::Renderer* Painter() { return graphics::GetRenderer(); }

// The whole bitmap as a source, mirrored by the element's flips.
Rect FlippedSource(const SkinElement* element) {
  int bw = element->bitmap->width(), bh = element->bitmap->height();
  Rect src(0, 0, bw, bh);
  // Mirroring is a start at the far edge with a negative size: a 20 x 20 bitmap with flip_x gives
  // the source (20, 0, -20, 20).
  if (element->flip_x) src.x = bw, src.w = -bw;
  if (element->flip_y) src.y = bh, src.h = -bh;
  return src;
}

// 4000000000 becomes 2147483647 here, where a bare cast would wrap to a negative number.
int Saturated(int64_t value) {
  return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Skin values come from files: sums are taken wide and saturated.
Rect Expanded(const Rect& rect, int expand) {
  // The origin moves out by expand and the size grows by twice that, one for each side: (10, 10,
  // 40, 24) with expand 2 becomes (8, 8, 44, 28).
  return Rect(Saturated(int64_t(rect.x) - expand), Saturated(int64_t(rect.y) - expand),
              Saturated(int64_t(rect.w) + 2 * int64_t(expand)), Saturated(int64_t(rect.h) + 2 * int64_t(expand)));
}

}  // namespace

SkinElement* Skin::PaintSkin(const Rect& rect, NameId id, ElementState state, SkinConditionContext& context) {
  return PaintSkin(rect, GetSkinElement(id), state, context);
}

// Returns the element whose background was drawn, which may be an override or an override's
// override. Null means nothing was painted, either for want of an element or because it is already
// being painted further up the call stack.
SkinElement* Skin::PaintSkin(const Rect& rect, SkinElement* element, ElementState state,
                             SkinConditionContext& context) {
  if (!element || element->is_painting) return nullptr;
  element->is_painting = true;
  SkinElement* painted = nullptr;
  // The override gets the full state, as it replaces this element. If it is missing or closes a
  // cycle it returns null, and the element paints itself instead.
  if (const SkinElementState* match = element->override_elements.FindMatch(state, context, false))
    painted = PaintSkin(rect, match->element_id, state, context);
  if (!painted) {
    PaintElementBackground(rect, element);
    painted = element;
  }
  // Children are painted in list order and also when an override took the background, so they lie
  // over either one.
  for (const SkinElementState& child : element->child_elements.entries()) {
    // A child sees just the state bits its own entry shares with the current state. Its result is
    // dropped, so a missing child changes nothing.
    if (child.Matches(state, context, false)) PaintSkin(rect, child.element_id, state & child.state, context);
  }
  // Must be reached on each path that set the flag, or the element would never paint again.
  element->is_painting = false;
  return painted;
}

void Skin::PaintSkinOverlay(const Rect& rect, SkinElement* element, ElementState state,
                            SkinConditionContext& context) {
  if (!element || element->is_painting) return;
  // Also keeps an overlay that names this element from painting it again through PaintSkin.
  element->is_painting = true;
  for (const SkinElementState& overlay : element->overlay_elements.entries()) {
    // One shared bit is enough: a focused entry matches focused plus hovered. The separate test
    // for All lets such an entry pass when the state is None, which shares no bit with anything.
    bool state_matches = Any(overlay.state & state) || overlay.state == ElementState::All;
    if (state_matches && overlay.ConditionsPass(context))
      PaintSkin(rect, overlay.element_id, state & overlay.state, context);
  }
  element->is_painting = false;
}

void Skin::PaintElementBackground(const Rect& rect, SkinElement* element) {
  graphics::Renderer* renderer = Painter();
  if (!renderer) return;
  // A colour word of zero means no fill. The fill covers the plain rectangle; expand applies to
  // bitmaps alone.
  if (element->background_color.ToWord() != 0) renderer->DrawRectFill(rect, element->background_color);
  if (!element->bitmap) return;
  // Stretch types with a zero cut have no corners to preserve, so they leave the switch and
  // stretch the whole bitmap.
  switch (element->type) {
    case SkinElementType::Image: return PaintElementImage(rect, element);
    case SkinElementType::Tile: return PaintElementTile(rect, element);
    case SkinElementType::StretchBorder:
      if (element->cut) return PaintElementStretchBox(rect, element, false);
      break;
    case SkinElementType::StretchBox:
      if (element->cut) return PaintElementStretchBox(rect, element, true);
      break;
    case SkinElementType::StretchImage: break;
  }
  // Tested before expanding, so an empty rectangle draws no bitmap even when expand would give it
  // a size.
  if (rect.w > 0 && rect.h > 0)
    renderer->DrawBitmap(Expanded(rect, element->expand), FlippedSource(element), element->bitmap);
}

// Splits the bitmap at cut pixels from each edge. Corners keep their size when there is room,
// edges stretch along one axis, and the centre stretches along both and is drawn on request.
void Skin::PaintElementStretchBox(const Rect& rect, SkinElement* element, bool fill_center) {
  graphics::Renderer* renderer = Painter();
  if (!renderer || rect.w <= 0 || rect.h <= 0) return;
  graphics::AtlasImage* bitmap = element->bitmap;
  const int c = element->cut, bw = bitmap->width(), bh = bitmap->height();
  const Rect grown = Expanded(rect, element->expand);
  int64_t x = grown.x, y = grown.y, w = grown.w, h = grown.h;
  // Opposite corners may take at most half the target each. With cut 17 and a width of 20, cx is
  // 10, and the 17 pixel source corner is squeezed into it.
  int64_t cx = std::min<int64_t>(w / 2, c), cy = std::min<int64_t>(h / 2, c);
  // Decided before a flip makes the sizes negative. A width of 21 with cx 10 leaves a column of 1;
  // a width of 20 leaves none.
  const bool middle_row = h > 2 * cy, middle_column = w > 2 * cx;
  // Flipping moves the origin to the far edge and negates the sizes, so the formulas below serve
  // both directions. A height of 20 at y 0 becomes y 20, h -20, cy -10.
  if (element->flip_x) x += w, w = -w, cx = -cx;
  if (element->flip_y) y += h, h = -h, cy = -cy;
  auto draw = [&](int64_t dx, int64_t dy, int64_t dw, int64_t dh, Rect src) {
    renderer->DrawBitmap(Rect(Saturated(dx), Saturated(dy), Saturated(dw), Saturated(dh)), src, bitmap);
  };
  draw(x, y, cx, cy, Rect(0, 0, c, c));
  draw(x + w - cx, y, cx, cy, Rect(bw - c, 0, c, c));
  draw(x, y + h - cy, cx, cy, Rect(0, bh - c, c, c));
  draw(x + w - cx, y + h - cy, cx, cy, Rect(bw - c, bh - c, c, c));
  if (middle_row) {
    draw(x, y + cy, cx, h - 2 * cy, Rect(0, c, c, bh - 2 * c));
    draw(x + w - cx, y + cy, cx, h - 2 * cy, Rect(bw - c, c, c, bh - 2 * c));
  }
  if (middle_column) {
    draw(x + cx, y, w - 2 * cx, cy, Rect(c, 0, bw - 2 * c, c));
    draw(x + cx, y + h - cy, w - 2 * cx, cy, Rect(c, bh - c, bw - 2 * c, c));
  }
  if (fill_center && middle_row && middle_column)
    draw(x + cx, y + cy, w - 2 * cx, h - 2 * cy, Rect(c, c, bw - 2 * c, bh - 2 * c));
}

void Skin::PaintElementImage(const Rect& rect, SkinElement* element) {
  graphics::Renderer* renderer = Painter();
  if (!renderer) return;
  graphics::AtlasImage* bitmap = element->bitmap;
  Rect r = Expanded(rect, element->expand);
  // The position is a percentage of the free space: a 20 wide bitmap in 40 at 50 starts 10 in. The
  // offset is added in pixels, and the product is formed in 64 bits before dividing.
  int x = Saturated(int64_t(r.x) + element->img_ofs_x +
                    (int64_t(r.w) - bitmap->width()) * element->img_position_x / 100);
  int y = Saturated(int64_t(r.y) + element->img_ofs_y +
                    (int64_t(r.h) - bitmap->height()) * element->img_position_y / 100);
  renderer->DrawBitmap(Rect(x, y, bitmap->width(), bitmap->height()), FlippedSource(element), bitmap);
}

void Skin::PaintElementTile(const Rect& rect, SkinElement* element) {
  graphics::Renderer* renderer = Painter();
  if (!renderer) return;
  graphics::BitmapAtlasPage* page = element->bitmap->page();
  // The page's bitmap has to be brought up to date before GetBitmap is used for the quad.
  if (!page->UpdateBitmap()) return;
  Rect r = Expanded(rect, element->expand);
  // White leaves the texture's colours alone, and the opacity goes into the alpha byte.
  uint32_t white = uint32_t(renderer->GetOpacity()) << 24 | 0xFFFFFF;
  // The source is as large as the target, so it runs past the page and the texture repeats. The
  // translation is added by hand because the quad does not go through DrawBitmap.
  renderer->AddQuad(Rect(r.x + renderer->translation_x(), r.y + renderer->translation_y(), r.w, r.h),
                    Rect(0, 0, r.w, r.h), white, page->GetBitmap(), nullptr);
}

// One bitmap serves both sides of an axis, mirrored for the right and the bottom. The four amounts
// are only tested for being positive and do not scale the fade. An axis without an element or
// bitmap is skipped by itself.
void Skin::PaintEdgeFadeout(const Rect& rect, NameId fadeout_x, NameId fadeout_y, int left, int top, int right,
                            int bottom) {
  graphics::Renderer* renderer = Painter();
  if (!renderer) return;
  SkinElement* x_element = GetSkinElement(fadeout_x);
  if (x_element && x_element->bitmap) {
    graphics::AtlasImage* bitmap = x_element->bitmap;
    int fw = bitmap->width(), fh = bitmap->height();
    if (left > 0) renderer->DrawBitmap(Rect(rect.x, rect.y, fw, rect.h), Rect(0, 0, fw, fh), bitmap);
    if (right > 0)
      renderer->DrawBitmap(Rect(rect.x + rect.w - fw, rect.y, fw, rect.h), Rect(fw, 0, -fw, fh), bitmap);
  }
  SkinElement* y_element = GetSkinElement(fadeout_y);
  if (y_element && y_element->bitmap) {
    graphics::AtlasImage* bitmap = y_element->bitmap;
    int fw = bitmap->width(), fh = bitmap->height();
    if (top > 0) renderer->DrawBitmap(Rect(rect.x, rect.y, rect.w, fh), Rect(0, 0, fw, fh), bitmap);
    if (bottom > 0)
      renderer->DrawBitmap(Rect(rect.x, rect.y + rect.h - fh, rect.w, fh), Rect(0, fh, fw, -fh), bitmap);
  }
}

}  // namespace vlq
