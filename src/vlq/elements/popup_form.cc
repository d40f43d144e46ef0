/*
 * Ties a popup's life to its target and to where the user acts. The constructor registers the
 * popup as a global listener, so deletions, focus changes and presses elsewhere reach the handlers
 * here, which call Die unless the popup is already dying. PopupAlignment turns the sizes of popup
 * and target into a place in root coordinates.
 */
#include "vlq/elements/popup_form.h"

#include "vlq/event.h"

namespace vlq::elements {

PopupForm::PopupForm(Element* target) {
  target_.Set(target);
  AddGlobalListener(this);
  ClearSettings();
}

PopupForm::~PopupForm() { RemoveGlobalListener(this); }

bool PopupForm::OnEvent(const Event& event) {
  if (event.type == EventType::KeyDown && event.special_key == SpecialKey::Escape) {
    Die();
    return true;
  }
  return Form::OnEvent(event);
}

bool PopupForm::IsEventChild(Element* element) {
  // A popup's event parent is its target, so a popup opened from an element inside this one also
  // counts as inside.
  for (Element* e = element; e; e = e->GetEventParent()) {
    if (e == this) return true;
  }
  return false;
}

void PopupForm::OnElementDeleted(Element*) {
  // The weak pointer reads null once the target is gone, whichever element this call reports.
  if (!target_.Get() && !IsDying()) Die();
}

bool PopupForm::OnElementDying(Element* element) {
  Element* target = target_.Get();
  if (target && element->IsAncestorOf(target) && !IsDying()) Die();
  return false;
}

void PopupForm::OnElementFocusChanged(Element* element, bool focused) {
  if (focused && !IsEventChild(element) && !IsDying()) Die();
}

bool PopupForm::OnElementEvent(Element*, const Event& event) {
  if ((event.type == EventType::PointerDown || event.type == EventType::ContextMenu) &&
      !IsEventChild(event.target) && !IsDying()) {
    Die();
  }
  return false;
}

}  // namespace vlq::elements

namespace vlq {

Rect PopupAlignment::GetAlignedRect(Element* popup, Element* target) const {
  Element* root = target;
  while (root->GetParent()) root = root->GetParent();
  const Rect root_rect = root->GetRect();
  PreferredSize pref = popup->GetPreferredSize(SizeConstraints{root_rect.w, root_rect.h});
  int x = 0, y = 0;
  target->LocalToRoot(x, y);
  return Place(root_rect.w, root_rect.h, pref.pref_w, pref.pref_h,
               Rect(x, y, target->GetRect().w, target->GetRect().h));
}

}  // namespace vlq
