/*
 * A popup that shows its target's tooltip text in a read-only child. Show attaches it to the
 * target's topmost ancestor, then GetAlignedRect sizes it and turns it away from that ancestor's
 * right and bottom edges.
 */
#include "vlq/tooltip_form.h"

#include <algorithm>

#include "vlq/tooltip_manager.h"

namespace vlq {

namespace {
Element* RootOf(Element* element) {
  while (element->GetParent()) element = element->GetParent();
  return element;
}
}  // namespace

TooltipForm::TooltipForm(Element* target) : PopupForm(target) {
  SetSkinBg(NameId());
  content_.SetSkinBg(NameId("QZTooltip"));
  content_.SetFocusable(false);
  content_.SetGravity(Gravity::All);
  content_.SetStyling(true);
  content_.SetReadOnly(true);
  content_.SetMultiline(true);
  content_.SetAdaptToContent(true);
  content_.SetText(target ? target->GetTooltip().c_str() : "");
  AddChild(&content_);
}

// content_ is a member, destroyed before the base class, so it must leave the child list first.
TooltipForm::~TooltipForm() { RemoveChild(&content_); }

void TooltipForm::Show(int x, int y) {
  show_x_ = x;
  show_y_ = y;
  Element* target = GetTarget();
  if (!target) return;
  RootOf(target)->AddChild(this);
  SetRect(GetAlignedRect(x, y));
}

Rect TooltipForm::GetAlignedRect(int x, int y) {
  Element* target = GetTarget();
  Rect root = target ? RootOf(target)->GetRect() : Rect();
  SizeConstraints constraints{root.w, root.h};
  PreferredSize size = GetPreferredSize(constraints);
  int w = std::min(size.pref_w, root.w);
  int h = std::min(size.pref_h, root.h);
  // Flips to the other side of the point: in a root 800 wide, x 750 and w 100 give left 650.
  int left = x + w > root.w ? x - w : x;
  int top = y + h > root.h ? y - h - TooltipManager::kPointOffsetY : y;
  return Rect(left, top, w, h);
}

}  // namespace vlq
