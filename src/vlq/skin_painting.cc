#include <algorithm>

#include "vlq/skin.h"

namespace vlq {

namespace {

graphics::Renderer* Painter() { return graphics::GetRenderer(); }

// The whole bitmap as a source, mirrored by the element's flips.
Rect FlippedSource(const SkinElement* element) {
  int bw = element->bitmap->width(), bh = element->bitmap->height();
  Rect src(0, 0, bw, bh);
  if (element->flip_x) src.x = bw, src.w = -bw;
  if (element->flip_y) src.y = bh, src.h = -bh;
  return src;
}

Rect Expanded(const Rect& rect, int expand) {
  return Rect(rect.x - expand, rect.y - expand, rect.w + 2 * expand, rect.h + 2 * expand);
}

}  // namespace

SkinElement* Skin::PaintSkin(const Rect& rect, NameId id, ElementState state, SkinConditionContext& context) {
  return PaintSkin(rect, GetSkinElement(id), state, context);
}

SkinElement* Skin::PaintSkin(const Rect& rect, SkinElement* element, ElementState state,
                             SkinConditionContext& context) {
  if (!element || element->is_painting) return nullptr;
  element->is_painting = true;
  SkinElement* painted = nullptr;
  if (const SkinElementState* match = element->override_elements.FindMatch(state, context, false))
    painted = PaintSkin(rect, match->element_id, state, context);
  if (!painted) {
    PaintElementBackground(rect, element);
    painted = element;
  }
  for (const SkinElementState& child : element->child_elements.entries()) {
    if (child.Matches(state, context, false)) PaintSkin(rect, child.element_id, state & child.state, context);
  }
  element->is_painting = false;
  return painted;
}

void Skin::PaintSkinOverlay(const Rect& rect, SkinElement* element, ElementState state,
                            SkinConditionContext& context) {
  if (!element || element->is_painting) return;
  element->is_painting = true;
  for (const SkinElementState& overlay : element->overlay_elements.entries()) {
    bool state_matches = Any(overlay.state & state) || overlay.state == ElementState::All;
    if (state_matches && overlay.ConditionsPass(context))
      PaintSkin(rect, overlay.element_id, state & overlay.state, context);
  }
  element->is_painting = false;
}

void Skin::PaintElementBackground(const Rect& rect, SkinElement* element) {
  graphics::Renderer* renderer = Painter();
  if (!renderer) return;
  if (element->background_color.ToWord() != 0) renderer->DrawRectFill(rect, element->background_color);
  if (!element->bitmap) return;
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
  if (rect.w > 0 && rect.h > 0)
    renderer->DrawBitmap(Expanded(rect, element->expand), FlippedSource(element), element->bitmap);
}

void Skin::PaintElementStretchBox(const Rect& rect, SkinElement* element, bool fill_center) {
  graphics::Renderer* renderer = Painter();
  if (!renderer || rect.w <= 0 || rect.h <= 0) return;
  graphics::AtlasImage* bitmap = element->bitmap;
  const int c = element->cut, bw = bitmap->width(), bh = bitmap->height();
  Rect r = Expanded(rect, element->expand);
  int cx = std::min(r.w / 2, c), cy = std::min(r.h / 2, c);
  const bool middle_row = r.h > 2 * cy, middle_column = r.w > 2 * cx;
  if (element->flip_x) r.x += r.w, r.w = -r.w, cx = -cx;
  if (element->flip_y) r.y += r.h, r.h = -r.h, cy = -cy;
  auto draw = [&](Rect dst, Rect src) { renderer->DrawBitmap(dst, src, bitmap); };
  draw(Rect(r.x, r.y, cx, cy), Rect(0, 0, c, c));
  draw(Rect(r.x + r.w - cx, r.y, cx, cy), Rect(bw - c, 0, c, c));
  draw(Rect(r.x, r.y + r.h - cy, cx, cy), Rect(0, bh - c, c, c));
  draw(Rect(r.x + r.w - cx, r.y + r.h - cy, cx, cy), Rect(bw - c, bh - c, c, c));
  if (middle_row) {
    draw(Rect(r.x, r.y + cy, cx, r.h - 2 * cy), Rect(0, c, c, bh - 2 * c));
    draw(Rect(r.x + r.w - cx, r.y + cy, cx, r.h - 2 * cy), Rect(bw - c, c, c, bh - 2 * c));
  }
  if (middle_column) {
    draw(Rect(r.x + cx, r.y, r.w - 2 * cx, cy), Rect(c, 0, bw - 2 * c, c));
    draw(Rect(r.x + cx, r.y + r.h - cy, r.w - 2 * cx, cy), Rect(c, bh - c, bw - 2 * c, c));
  }
  if (fill_center && middle_row && middle_column)
    draw(Rect(r.x + cx, r.y + cy, r.w - 2 * cx, r.h - 2 * cy), Rect(c, c, bw - 2 * c, bh - 2 * c));
}

void Skin::PaintElementImage(const Rect& rect, SkinElement* element) {
  graphics::Renderer* renderer = Painter();
  if (!renderer) return;
  graphics::AtlasImage* bitmap = element->bitmap;
  Rect r = Expanded(rect, element->expand);
  int x = r.x + element->img_ofs_x + (r.w - bitmap->width()) * element->img_position_x / 100;
  int y = r.y + element->img_ofs_y + (r.h - bitmap->height()) * element->img_position_y / 100;
  renderer->DrawBitmap(Rect(x, y, bitmap->width(), bitmap->height()), FlippedSource(element), bitmap);
}

void Skin::PaintElementTile(const Rect& rect, SkinElement* element) {
  graphics::Renderer* renderer = Painter();
  if (!renderer) return;
  graphics::BitmapAtlasPage* page = element->bitmap->page();
  if (!page->UpdateBitmap()) return;
  Rect r = Expanded(rect, element->expand);
  uint32_t white = uint32_t(renderer->GetOpacity()) << 24 | 0xFFFFFF;
  renderer->AddQuad(Rect(r.x + renderer->translation_x(), r.y + renderer->translation_y(), r.w, r.h),
                    Rect(0, 0, r.w, r.h), white, page->GetBitmap(), nullptr);
}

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
