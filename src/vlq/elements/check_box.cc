/*
 * Keeps the int value of check boxes and radio buttons and makes it exclusive within a group. A
 * click goes through SetValue, which stores the value, mirrors it in the Selected state, sends
 * Changed and then, for a nonzero value in a group, has UpdateGroup clear the others. Clearing
 * uses SetValue(0), which starts no further group update, so the calls end there.
 */
#include "vlq/elements/check_box.h"

#include <list>

#include "vlq/element_listener.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"

namespace vlq::elements::parts {

BaseRadioCheckBox::BaseRadioCheckBox() {
  SetFocusable(true);
  SetClickByKey(true);
}

void BaseRadioCheckBox::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  SetState(ElementState::Selected, value != 0);
  WeakElementPointer self(this);
  Event changed(EventType::Changed);
  // Sent before the group is cleared, so a handler can still see the previous choice switched on.
  DispatchEvent(this, changed);
  // A handler of the changed event may have deleted the element.
  if (self.Get() && value != 0 && GetGroupId() != NameId()) UpdateGroup(this);
}

PreferredSize BaseRadioCheckBox::ComputePreferredSize(const SizeConstraints& constraints) {
  PreferredSize size = Element::ComputePreferredSize(constraints);
  size.min_w = size.max_w = size.pref_w;
  size.min_h = size.max_h = size.pref_h;
  return size;
}

bool BaseRadioCheckBox::OnEvent(const Event& event) {
  if (event.type == EventType::Click && event.target == this &&
      (GetGroupId() == NameId() || GetValue() == 0)) {
    WeakElementPointer self(this);
    SetValue(!GetValue());
    if (!self.Get()) return true;
  }
  return Element::OnEvent(event);
}

void BaseRadioCheckBox::UpdateGroup(Element* element) {
  Element* root = element;
  while (root && !root->GetFlag(Element::kFlagGroupRoot)) root = root->GetParent();
  if (!root) {
    root = element;
    while (root->GetParent()) root = root->GetParent();
  }
  const NameId group = element->GetGroupId();
  // Pre-order walk of the group root's subtree. The members are found
  // first: handlers of their changed events may delete elements.
  std::list<WeakElementPointer> members;
  for (Element* e = root; e;) {
    if (e != element && e->GetGroupId() == group) members.emplace_back(e);
    if (Element* child = e->GetFirstChild()) {
      e = child;
      continue;
    }
    while (e != root && !e->GetNextSibling()) e = e->GetParent();
    // After the climb e is either the root, which ends the walk, or an element with a sibling to
    // visit next.
    e = e == root ? nullptr : e->GetNextSibling();
  }
  for (WeakElementPointer& member : members) {
    // Get gives null for a member that an earlier handler deleted.
    if (Element* e = member.Get()) e->SetValue(0);
  }
}

}  // namespace vlq::elements::parts

namespace vlq::elements {

void CheckBox::RegisterInflater() { RegisterWidgetInflater<CheckBox>("CheckBox", ValueType::Int, false); }
void RadioButton::RegisterInflater() { RegisterWidgetInflater<RadioButton>("RadioButton", ValueType::Int, false); }

}  // namespace vlq::elements
