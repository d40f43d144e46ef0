/*
 * Keeps a selected index, the button's text and an optional popup menu in step over one item
 * source. A click opens the menu or, when it is open, takes over the list's value and closes it.
 * Clicks that arrive with the menu's id end in the same SetValue, and key events go on to the open
 * menu's list. The menu is held weakly, so a null pointer is all that says it is gone.
 */
#include "vlq/elements/drop_down_button.h"

#include "vlq/elements/menu_form.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"

namespace vlq::elements {

namespace {
const NameId kMenuId("DropDownButton.form");
}

DropDownButton::DropDownButton() : arrow_(NameId("DropDownButton.arrow")) {
  layout().AddChild(&arrow_);
  SetSource(&default_source_);
  SetSkinBg(NameId("DropDownButton"));
}

DropDownButton::~DropDownButton() {
  // The arrow is a member, not a heap child, so it leaves the layout before either is destroyed.
  layout().RemoveChild(&arrow_);
  SetSource(nullptr);
  if (Element* menu = menu_.Get(); menu && !menu->IsDying()) menu->Die();
}

void DropDownButton::SetValue(int index) {
  if (ignore_value_ || index == value_ || !GetSource()) return;
  // Stored before Changed goes out, so a handler that calls GetValue sees the new index.
  value_ = index;
  if (index < 0) {
    SetText("");
  } else if (index < GetSource()->GetItemCount()) {
    SetText(GetSource()->GetItemText(index));
  }
  Event changed(EventType::Changed);
  DispatchEvent(this, changed);
}

void DropDownButton::OnSourceChanged() {
  // Without this reset, SetValue(0) would return early when index 0 was already selected, and the
  // text would still come from the old items.
  value_ = -1;
  if (GetSource() && GetSource()->GetItemCount() > 0) SetValue(0);
}

MenuForm* DropDownButton::GetMenuIfOpen() const { return util::SafeCast<MenuForm>(menu_.Get()); }

void DropDownButton::OpenMenu() {
  ListItemSource* source = GetSource();
  if (!source || source->GetItemCount() == 0 || menu_.Get()) return;
  MenuForm* menu = new MenuForm(this, kMenuId);
  menu_.Set(menu);
  menu->SetSkinBg(kMenuId);
  PopupAlignment alignment(Align::Bottom);
  alignment.expand_to_target_width = true;
  menu->Show(source, alignment, value_);
}

void DropDownButton::LoadFromNode(InflateArgs& args) {
  ReadItemsFromNode(args.node, &default_source_);
  // With no value node, SetValue is blocked during the base load, so the current selection
  // survives it.
  ignore_value_ = !args.node->GetNode("value");
  Element::LoadFromNode(args);
  ignore_value_ = false;
}

bool DropDownButton::OnEvent(const Event& event) {
  if (event.type == EventType::Click && event.target == this) {
    if (MenuForm* menu = GetMenuIfOpen()) {
      // The choice is read while the menu still lives, and the weak pointer covers the button
      // itself being deleted while the menu closes.
      WeakElementPointer self(this);
      int chosen = menu->list().GetValue();
      menu->Die();
      if (self.Get()) SetValue(chosen);
    } else {
      OpenMenu();
    }
    return true;
  }
  if (event.type == EventType::Click && event.target && event.target->GetId() == kMenuId) {
    if (MenuForm* menu = GetMenuIfOpen()) SetValue(menu->list().GetValue());
    return true;
  }
  if ((event.type == EventType::KeyDown || event.type == EventType::KeyUp) && event.target == this && GetSource()) {
    if (MenuForm* menu = GetMenuIfOpen()) {
      Event copy = event;
      return DispatchEvent(&menu->list(), copy);
    }
  }
  return Element::OnEvent(event);
}

void DropDownButton::RegisterInflater() { RegisterWidgetInflater<DropDownButton>("DropDownButton", ValueType::Int, false); }

}  // namespace vlq::elements
