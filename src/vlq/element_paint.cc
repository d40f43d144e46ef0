/*
 * Paints an element and its descendants. PaintTree draws the background and content of one
 * element, then OnPaintChildren calls PaintTree for the children that meet the clip, adds their
 * overlays and lastly a generic focus skin. Position and opacity are state of the shared renderer,
 * so a step that changes them must put them back before the next sibling is painted. The text
 * colour travels down in a copy of the params instead.
 */
#include "vlq/element.h"
#include "vlq/element_skin_condition_context.h"
#include "vlq/graphics/renderer.h"
#include "vlq/skin.h"

namespace vlq {

namespace {

const NameId kGenericFocus("generic_focus");

float DisabledFactor(const Element* element, const Skin* skin) {
  return skin && element->GetState(ElementState::Disabled) ? skin->GetDefaultDisabledOpacity() : 1.0f;
}

}  // namespace

void Element::PaintTree(const PaintParams& params) {
  if (opacity_ == 0 || rect_.IsEmpty() || GetVisibility() != Visibility::Visible) return;
  graphics::Renderer* renderer = graphics::GetRenderer();
  Skin* skin_table = GetSkin();
  if (!renderer) return;

  ElementState state = GetAutoState();
  SkinElement* skin = GetSkinBgElement();
  float opacity = opacity_;
  if (skin) opacity *= skin->opacity;
  opacity *= DisabledFactor(this, skin_table);
  // The renderer still holds the parent's opacity here, so the factors multiply down the tree: 0.5
  // under 255 sets 127, and 0.5 again below that sets 63.
  opacity *= renderer->GetOpacity() / 255.0f;
  if (opacity == 0) return;

  uint8_t old_opacity = renderer->GetOpacity();
  renderer->SetOpacity(uint8_t(opacity * 255));
  renderer->Translate(rect_.x, rect_.y);

  if (skin && skin_table) {
    ElementSkinConditionContext context(this);
    // PaintSkin may return another element than the one passed in, whose text colour and content
    // offset then apply.
    if (SkinElement* painted = skin_table->PaintSkin(Rect(0, 0, rect_.w, rect_.h), skin, state, context))
      skin = painted;
  }
  PaintParams child_params = params;
  if (skin && !skin->text_color.IsNone()) child_params.text_color = skin->text_color;

  OnPaint(child_params);

  int content_x = skin ? skin->content_ofs_x : 0;
  int content_y = skin ? skin->content_ofs_y : 0;
  renderer->Translate(content_x, content_y);
  OnPaintChildren(child_params);
  renderer->Translate(-content_x, -content_y);

  renderer->Translate(-rect_.x, -rect_.y);
  renderer->SetOpacity(old_opacity);
}

void Element::OnPaintChildren(const PaintParams& params) {
  if (!children_.HasEntries()) return;
  graphics::Renderer* renderer = graphics::GetRenderer();
  Skin* skin_table = GetSkin();
  int offset_x, offset_y;
  GetChildOffset(offset_x, offset_y);
  renderer->Translate(offset_x, offset_y);

  // The clip in the children's coordinates: a clip at x 0 with a translation of 20 starts at -20.
  // It is computed once, so PaintTree must leave the translation as it found it.
  const Rect& clip = renderer->GetClipRect();
  Rect visible(clip.x - renderer->translation_x(), clip.y - renderer->translation_y(), clip.w, clip.h);

  for (Element* child = GetFirstChild(); child; child = child->GetNextSibling()) {
    if (child->rect_.Intersects(visible)) child->PaintTree(params);
  }

  // Overlays get a second pass so that they also lie above later siblings. PaintTree has restored
  // the opacity by now, so the child's is worked out again.
  for (Element* child = skin_table ? GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
    if (!child->rect_.Intersects(visible) || child->GetVisibility() != Visibility::Visible) continue;
    SkinElement* skin = child->GetSkinBgElement();
    if (!skin || skin->overlay_elements.entries().empty()) continue;
    float opacity = child->opacity_ * skin->opacity * DisabledFactor(child, skin_table) *
                    (renderer->GetOpacity() / 255.0f);
    if (opacity <= 0) continue;
    uint8_t old_opacity = renderer->GetOpacity();
    renderer->SetOpacity(uint8_t(opacity * 255));
    ElementSkinConditionContext context(child);
    skin_table->PaintSkinOverlay(child->rect_, skin, child->GetAutoState(), context);
    renderer->SetOpacity(old_opacity);
  }

  // Drawn by the direct parent, in its coordinates, unless the background has a focused state of
  // its own.
  if (skin_table && focused_element && focused_element->parent_ == this) {
    Element* focused = focused_element;
    SkinElement* skin = focused->GetSkinBgElement();
    ElementSkinConditionContext context(focused);
    ElementState state = focused->GetAutoState();
    if ((!skin || !skin->HasFocusedState(context)) && Any(state & ElementState::Focused))
      skin_table->PaintSkin(focused->rect_, kGenericFocus, state, context);
  }

  renderer->Translate(-offset_x, -offset_y);
}

}  // namespace vlq
