/*
 * Builds a button from a content row and a label, and turns input into clicks and value changes. A
 * click aimed at a toggle or grouped button goes through SetValue, which announces the change and
 * then clears the rest of the group. With auto-repeat on, gaining capture posts a delayed message,
 * each delivery posts the next, and losing capture deletes the pending one. Dispatching an event
 * can delete the button, so a weak pointer is checked before members are touched again.
 */
#include "vlq/elements/button.h"

#include "vlq/element_listener.h"
#include "vlq/elements/check_box.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"

namespace vlq::elements {

namespace {
const NameId kAutoClick("auto_click");
constexpr uint32_t kFirstRepeatMs = 500;
constexpr uint32_t kRepeatMs = 100;
}  // namespace

void Button::ButtonLayoutBox::OnChildAdded(Element*) { button_->UpdateLabelVisibility(); }

void Button::ButtonLayoutBox::OnChildRemoving(Element* child) { button_->UpdateLabelVisibility(child); }

Button::Button() : layout_(this) {
  SetFocusable(true);
  SetClickByKey(true);
  SetSkinBg(NameId("Button"));
  layout_.SetGravity(Gravity::All);
  layout_.SetPaintOverflowFadeout(false);
  label_.SetGravity(Gravity::All);
  AddChild(&layout_);
  layout_.AddChild(&label_);
  layout_.SetRect(GetInnerRect());
}

Button::~Button() {
  // Both are members, so they are unlinked while still alive; removing the label also calls back
  // into UpdateLabelVisibility, which reads them.
  layout_.RemoveChild(&label_);
  RemoveChild(&layout_);
}

void Button::UpdateLabelVisibility(Element* leaving) {
  int others = 0;
  for (Element* child = layout_.GetFirstChild(); child; child = child->GetNextSibling()) {
    if (child != leaving) ++others;
  }
  // The label is counted too: an icon and the label make 2, so an empty label goes; the label
  // alone makes 1 and stays.
  bool gone = label_.GetText().empty() && others > 1;
  label_.SetVisibility(gone ? Visibility::Gone : Visibility::Visible);
}

void Button::SetText(const char* text) {
  label_.SetText(text);
  UpdateLabelVisibility();
}

void Button::OnSkinChanged() { layout_.SetRect(GetInnerRect()); }

void Button::OnCaptureChanged(bool captured) {
  if (captured && auto_repeat_) {
    PostMessageDelayed(kAutoClick, nullptr, kFirstRepeatMs);
  } else if (!captured) {
    if (Message* message = GetMessageById(kAutoClick)) DeleteMessage(message);
  }
}

void Button::LoadFromNode(InflateArgs& args) {
  SetToggleMode(args.node->GetValueInt("toggle-mode", toggle_mode_) != 0);
  Element::LoadFromNode(args);
}

HitStatus Button::HitTest(int x, int y) {
  // Any hit becomes the button's own, so a press on the label or an icon still has the button as
  // its target.
  return Element::HitTest(x, y) != HitStatus::NoHit ? HitStatus::HitNoChildren : HitStatus::NoHit;
}

void Button::SetValue(int value) {
  if (value == GetValue()) return;
  SetState(ElementState::Pressed, value != 0);
  WeakElementPointer self(this);
  if (toggle_mode_ || GetGroupId() != NameId()) {
    Event changed(EventType::Changed);
    DispatchEvent(this, changed);
  }
  // A handler of the changed event may have deleted the button.
  if (self.Get() && value != 0 && GetGroupId() != NameId()) parts::BaseRadioCheckBox::UpdateGroup(this);
}

bool Button::OnEvent(const Event& event) {
  if ((toggle_mode_ || GetGroupId() != NameId()) && event.type == EventType::Click && event.target == this) {
    WeakElementPointer self(this);
    // A click on a grouped button that is already on leaves it on; without a group the value
    // flips.
    if (GetGroupId() == NameId() || GetValue() == 0) SetValue(!GetValue());
    if (!self.Get()) return true;
  }
  return Element::OnEvent(event);
}

PreferredSize Button::ComputeContentSize(const SizeConstraints&) {
  return layout_.GetPreferredSize(SizeConstraints{});
}

void Button::OnMessageReceived(Message* message) {
  if (message->id != kAutoClick) return;
  WeakElementPointer self(this);
  // With the pointer outside no click is sent, but the next message is still posted, so repeats
  // resume when it returns.
  if (!cancel_click && HitTest(pointer_move_x, pointer_move_y) != HitStatus::NoHit && captured_element) {
    Event click(EventType::Click, pointer_move_x, pointer_move_y, kModifierNone, true);
    click.count = 1;
    DispatchEvent(captured_element, click);
  }
  // A click handler may have deleted the button; its repeat ends with it.
  if (self.Get()) PostMessageDelayed(kAutoClick, nullptr, kRepeatMs);
}

void Button::RegisterInflater() { RegisterWidgetInflater<Button>("Button", ValueType::Null, true); }

}  // namespace vlq::elements
