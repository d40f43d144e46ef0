/*
 * Provides a popup menu that wraps a ListBox, and the row element that can open a further menu
 * beside itself. Show fills the list, measures and places the menu, and attaches it to the root of
 * the target's tree. A choice arrives as a click from the list, is sent on as a click of the menu
 * itself, and closes the menu. A row with a sub-source owns at most one open sub-menu and listens
 * to it, so either one can go away first.
 */
#include "vlq/elements/menu_form.h"

#include "vlq/event.h"

namespace vlq::elements {

MenuForm::MenuForm(Element* target, NameId id) : PopupForm(target) {
  SetId(id);
  states_dirty = true;
  SetSkinBg(NameId("MenuForm"));
  // The list sizes itself to its items.
  list_.container().SetAdaptToContentSize(true);
  list_.SetFocusable(false);
  list_.SetSkinBg(NameId());
  Rect inner = GetInnerRect();
  // The title bar takes its height from the top of the list's area; a title of 20 moves the list
  // down by 20 and makes it 20 shorter.
  if (GetSettings() & kSettingTitleBar) {
    int title = mover().GetPreferredSize(SizeConstraints{}).pref_h;
    inner.y += title;
    inner.h -= title;
  }
  list_.SetRect(inner);
  list_.SetGravity(Gravity::All);
  AddChild(&list_);
}

// The list is a member, so it is unlinked before the base class deals with its children.
MenuForm::~MenuForm() { RemoveChild(&list_); }

void MenuForm::Show(ListItemSource* source, const PopupAlignment& alignment, int initial_index) {
  list_.SetValue(initial_index);
  list_.SetSource(source);
  // Built now instead of at the next update, because the placement below has to measure the real
  // items.
  list_.ValidateList();
  Element* target = GetTarget();
  if (!target) return;
  SetRect(alignment.GetAlignedRect(this, target));
  Element* root = target;
  while (root->GetParent()) root = root->GetParent();
  root->AddChild(this);
}

bool MenuForm::OnEvent(const Event& event) {
  if (event.type == EventType::Click && event.target == &list_) {
    // A handler of the click may delete this menu, so it closes itself only if it is still there.
    WeakElementPointer self(this);
    Event click(EventType::Click);
    click.ref_id = event.ref_id;
    DispatchEvent(this, click);
    if (self.Get()) Die();
    return true;
  }
  if (event.type == EventType::KeyDown && event.special_key == SpecialKey::Escape) {
    Die();
    return true;
  }
  return PopupForm::OnEvent(event);
}

}  // namespace vlq::elements

namespace vlq {

SimpleBoxItemElement::SimpleBoxItemElement(NameId image, ListItemSource* sub_source, const char* text)
    : sub_source_(sub_source), image_(image), arrow_(NameId("arrow.right")) {
  SetLayoutDistribution(elements::LayoutDistribution::Available);
  SetPaintOverflowFadeout(false);
  SetSkinBg(NameId("ListItem"));
  if (image != NameId()) {
    // The parts ignore input so that a click lands on the row itself; both the row and the list
    // compare the event's target with it.
    image_.SetIgnoreInput(true);
    AddChild(&image_);
  }
  label_.SetText(text);
  label_.SetTextAlign(elements::TextAlign::Left);
  label_.SetIgnoreInput(true);
  AddChild(&label_);
  if (sub_source_) {
    arrow_.SetIgnoreInput(true);
    AddChild(&arrow_);
  }
}

SimpleBoxItemElement::~SimpleBoxItemElement() {
  CloseSubMenu();
  for (Element* member : {static_cast<Element*>(&arrow_), static_cast<Element*>(&label_),
                          static_cast<Element*>(&image_)}) {
    // The image and the arrow are added only when needed, so each part is checked before it is
    // unlinked.
    if (member->GetParent() == this) RemoveChild(member);
  }
}

bool SimpleBoxItemElement::OnEvent(const Event& event) {
  if (sub_source_ && event.type == EventType::Click && event.target == this) {
    OpenSubMenu();
    return true;
  }
  return Element::OnEvent(event);
}

void SimpleBoxItemElement::OnElementDeleted(Element* element) {
  if (element == menu_) CloseSubMenu();
}

void SimpleBoxItemElement::OpenSubMenu() {
  if (menu_) return;
  menu_ = new elements::MenuForm(this, NameId("submenu"));
  SetState(ElementState::Selected, true);
  menu_->AddListener(this);
  PopupAlignment alignment(Align::Right);
  alignment.expand_to_target_width = true;
  menu_->Show(sub_source_, alignment, -1);
}

void SimpleBoxItemElement::CloseSubMenu() {
  if (!menu_) return;
  elements::MenuForm* menu = menu_;
  // Cleared before the menu is told to die, so a nested call finds nothing left to close. When the
  // menu's own deletion led here, it is already dying and is left alone.
  menu_ = nullptr;
  SetState(ElementState::Selected, false);
  menu->RemoveListener(this);
  if (!menu->IsDying()) menu->Die();
}

}  // namespace vlq
