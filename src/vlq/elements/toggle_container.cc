/*
 * Implements an element that turns its value into an enabled state, an opacity or a visibility,
 * and a group box that uses one to fold its content. In the group box a click changes the header's
 * value, the header's changed event sets the content's value, and the content shows or hides
 * itself. Scrolling the opened box into view is put off to a later update.
 */
#include "vlq/elements/toggle_container.h"

#include <string>

#include "vlq/element_listener.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"

namespace vlq::elements {

void ToggleContainer::SetToggleAction(ToggleAction action) {
  if (action == action_) return;
  // Tests the old action, so it must run before the new one is stored.
  if (action_ == ToggleAction::Expanded) MarkLayoutDirty(InvalidationMode::Recursive);
  action_ = action;
  UpdateInternal();
}

void ToggleContainer::SetInvert(bool invert) {
  if (invert == invert_) return;
  invert_ = invert;
  UpdateInternal();
}

void ToggleContainer::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  UpdateInternal();
  skins_dirty = true;
}

void ToggleContainer::UpdateInternal() {
  // Any non-zero value counts as set, and invert_ flips the result: value 5 is on, value 0 with
  // invert_ is on, value 5 with invert_ is off.
  bool on = (value_ != 0) != invert_;
  switch (action_) {
    case ToggleAction::Enabled:
      SetState(ElementState::Disabled, !on);
      break;
    case ToggleAction::Opacity:
      SetOpacity(on ? 1.0f : 0.0f);
      break;
    case ToggleAction::Expanded:
      SetVisibility(on ? Visibility::Visible : Visibility::Gone);
      SetState(ElementState::Disabled, !on);
      break;
    case ToggleAction::Nothing:
      break;
  }
}

void ToggleContainer::LoadFromNode(InflateArgs& args) {
  parsing::ParseNode* node = args.node;
  if (node->GetNode("toggle")) {
    static const struct {
      const char* name;
      ToggleAction action;
    } kActions[] = {{"nothing", ToggleAction::Nothing},
                    {"enabled", ToggleAction::Enabled},
                    {"opacity", ToggleAction::Opacity},
                    {"expanded", ToggleAction::Expanded}};
    std::string text = node->GetValueString("toggle", "");
    // An unknown name matches no entry and leaves the action as it was.
    for (const auto& entry : kActions) {
      if (text == entry.name) SetToggleAction(entry.action);
    }
    UpdateInternal();
  }
  // The present setting is the default, so a node without "invert" changes nothing.
  SetInvert(node->GetValueInt("invert", invert_) != 0);
  Element::LoadFromNode(args);
}

GroupBox::Header::Header() {
  SetToggleMode(true);
  SetSkinBg(NameId("GroupBoxHeader"));
  SetGravity(Gravity::Left | Gravity::Right);
}

bool GroupBox::Header::OnEvent(const Event& event) {
  if (event.type == EventType::Changed && event.target == this && GetParent()) {
    // The header sits in layout_, which sits in the box, hence two steps up.
    if (GroupBox* box = util::SafeCast<GroupBox>(GetParent()->GetParent())) {
      box->content_.SetValue(GetValue());
      box->scroll_pending_ = GetValue() != 0;
    }
  }
  // Comes last because a handler further up may delete the box, and the header with it.
  return Button::OnEvent(event);
}

GroupBox::GroupBox() {
  SetSkinBg(NameId("GroupBox"));
  SetGravity(Gravity::Left | Gravity::Right);
  layout_.SetSkinBg(NameId("GroupBox.layout"));
  layout_.SetAxis(Axis::Y);
  layout_.SetGravity(Gravity::All);
  layout_.SetLayoutSize(LayoutSize::Available);
  content_.SetSkinBg(NameId("GroupBox.container"));
  // The content's value is still 0, so this collapses it at once.
  content_.SetToggleAction(ToggleAction::Expanded);
  content_.SetGravity(Gravity::All);
  AddChild(&layout_);
  layout_.AddChild(&header_);
  layout_.AddChild(&content_);
}

// The children are members and not heap objects, so they are unlinked here before the base
// destructor runs.
GroupBox::~GroupBox() {
  layout_.RemoveChild(&content_);
  layout_.RemoveChild(&header_);
  RemoveChild(&layout_);
}

void GroupBox::SetValue(int value) {
  WeakElementPointer self(this);
  // If the header's value changes, its event has already set the content, and the second call
  // returns early. If it does not change, only the second call brings the content into line.
  header_.SetValue(value);
  // The header's changed event may have reached a handler that deleted the box.
  if (self.Get()) content_.SetValue(value);
}

void GroupBox::OnUpdateAfterChildren() {
  if (!scroll_pending_) return;
  // Cleared first, so each opening scrolls once.
  scroll_pending_ = false;
  ScrollIntoViewRecursive();
}

PreferredSize GroupBox::ComputePreferredSize(const SizeConstraints& constraints) {
  PreferredSize size = Element::ComputeContentSize(constraints);
  // Keeps the box from being stretched beyond the height it prefers.
  size.max_h = size.pref_h;
  return size;
}

void ToggleContainer::RegisterInflater() { RegisterWidgetInflater<ToggleContainer>("ToggleContainer", ValueType::Int, false); }
void GroupBox::RegisterInflater() { RegisterWidgetInflater<GroupBox>("GroupBox", ValueType::Int, false); }

}  // namespace vlq::elements
