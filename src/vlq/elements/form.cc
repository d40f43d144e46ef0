/*
 * Implements the window and its helper elements. The form owns its title bar, grip, title and
 * buttons as members, wires them up as children in the constructor and detaches them before they
 * are destroyed. Mover and Resizer turn captured pointer moves into a new rectangle for their
 * parent, whose OnResized then lays the parts out again. Activation runs through Activate: it
 * deactivates the other form, raises this one and then places the focus. Adding and removing forms
 * lead there too, so siblings hand the active state to one another.
 */
#include "vlq/elements/form.h"

#include <algorithm>

#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/skin.h"

namespace vlq::elements {

namespace {
constexpr int kMinResizedSize = 50;
Form::DesignerHook designer_hook = nullptr;

// The element core reaches forms through these; they are needed only once
// a form exists.
void InstallFormHooks() {
  FormHooks& hooks = GetFormHooks();
  // The hooks are shared by the whole process. A set activate hook means they are installed, or
  // that someone else supplied them, and the set is then left as it is.
  if (hooks.activate) return;
  hooks.activate = [](Element* form) { static_cast<Form*>(form)->Activate(); };
  hooks.remember_focus = [](Element* form, Element* element) { static_cast<Form*>(form)->last_focus().Set(element); };
  hooks.can_activate = [](Element* form) { return static_cast<Form*>(form)->CanActivate(); };
}
}  // namespace

bool Mover::OnEvent(const Event& event) {
  Element* form = GetParent();
  if (!form) return false;
  if (event.type == EventType::PointerMove && captured_element == this) {
    Rect rect = form->GetRect();
    // The coordinates are relative to the mover, which travels with the form, so the difference
    // from the press point is just the step still to make.
    int x = rect.x + event.target_x - pointer_down_x;
    int y = rect.y + event.target_y - pointer_down_y;
    if (Element* outer = form->GetParent()) {
      // The grabbed point stays inside the form's parent.
      x = std::clamp(x, -pointer_down_x, std::max(-pointer_down_x, outer->GetRect().w - pointer_down_x));
      // With a parent of 400 x 300 and a grab at (10, 2), x stays within -10 to 390 and y within
      // -2 to 298. The inner std::max keeps the bounds in order, which std::clamp requires.
      y = std::clamp(y, -pointer_down_y, std::max(-pointer_down_y, outer->GetRect().h - pointer_down_y));
    }
    form->SetRect(Rect(x, y, rect.w, rect.h));
    return true;
  }
  return Element::OnEvent(event);
}

// On a grip 10 x 10, (0, 0) misses because 0 < 7, while (9, 9) is live because 9 is not below -2.
HitStatus Resizer::HitTest(int x, int y) {
  // Only the lower-right triangle of the grip is live.
  if (x < GetRect().w - y - 3) return HitStatus::NoHit;
  return Element::HitTest(x, y);
}

bool Resizer::OnEvent(const Event& event) {
  Element* target = GetParent();
  if (target && event.type == EventType::PointerMove && captured_element == this) {
    Rect rect = target->GetRect();
    // The grip sits in the corner and follows it, so the step is added to the current size. A
    // width of 150 dragged left by 500 would give -350 and ends at 50.
    rect.w = std::max(kMinResizedSize, rect.w + event.target_x - pointer_down_x);
    rect.h = std::max(kMinResizedSize, rect.h + event.target_y - pointer_down_y);
    target->SetRect(rect);
    return true;
  }
  return Element::OnEvent(event);
}

Dimmer::Dimmer() {
  SetSkinBg(NameId("Dimmer"));
  SetGravity(Gravity::All);
}

// The size can be taken only here, once there is a parent. The origin is 0, 0 because a child's
// rectangle is relative to its parent.
void Dimmer::OnAdded() {
  Element* parent = GetParent();
  SetRect(Rect(0, 0, parent->GetRect().w, parent->GetRect().h));
}

Form::Form() {
  InstallFormHooks();
  SetFlag(kFlagGroupRoot, true);
  SetSkinBg(NameId("Form"));
  mover_.SetSkinBg(NameId("Form.mover"));
  // Leaves presses on the title text to the mover behind it, so the form can be dragged there as
  // well.
  title_.SetIgnoreInput(true);
  for (Button* button : {&design_, &close_}) {
    button->SetSkinBg(NameId("Form.close"));
    button->SetFocusable(false);
  }
  design_.SetId(NameId("Form.design"));
  close_.SetId(NameId("Form.close"));
  AddChild(&mover_);
  AddChild(&resizer_);
  // The title and both buttons are children of the mover, so detaching the mover takes the whole
  // bar away with them.
  mover_.AddChild(&title_);
  mover_.AddChild(&design_);
  mover_.AddChild(&close_);
}

Form::~Form() {
  // Members are never deleted as children.
  for (Element* member : {static_cast<Element*>(&close_), static_cast<Element*>(&design_),
                          static_cast<Element*>(&title_), static_cast<Element*>(&resizer_),
                          static_cast<Element*>(&mover_)}) {
    // The parent is checked because ClearSettings may have detached some of these members already.
    if (Element* parent = member->GetParent()) parent->RemoveChild(member);
  }
}

void Form::SetOpenDesignerHook(DesignerHook hook) { designer_hook = hook; }

void Form::OpenDesigner() {
  if (designer_hook) designer_hook(this);
}

bool Form::OnEvent(const Event& event) {
  if (event.type == EventType::Click && event.target == &close_) {
    // Die, unlike delete, leaves room for a closing animation: the form can stay in the tree,
    // marked as dying, until that has run.
    Die();
    return true;
  }
  if (event.type == EventType::Click && event.target == &design_) {
    OpenDesigner();
    return true;
  }
  return Element::OnEvent(event);
}

void Form::OnChildAdded(Element*) {
  // A new child would otherwise cover the grip. The parent check matters in the constructor, where
  // the mover is added before the resizer, and after ClearSettings, which detaches it.
  if (resizer_.GetParent() == this) resizer_.BringToFront();
}

void Form::OnAdded() {
  Element* parent = GetParent();
  // A form inserted below other siblings does not take the active state from them.
  if (parent->GetLastChild() == this) Activate();
  if (settings_ & kSettingFullScreen) SetRect(parent->GetRect());
}

void Form::OnRemoving() {
  if (IsActive()) SetActive(false);
  // This runs while the form still has its parent, which the search for a successor needs.
  if (Form* other = FindTopmostOtherForm()) other->Activate();
}

// Gives 0 without a title bar, so OnResized can use it without checking the setting.
int Form::TitleHeight() {
  return (settings_ & kSettingTitleBar) ? mover_.GetPreferredSize(SizeConstraints{}).pref_h : 0;
}

void Form::OnResized(int old_w, int old_h) {
  Element::OnResized(old_w, old_h);
  const Rect rect = GetRect();
  mover_.SetRect(Rect(0, 0, rect.w, TitleHeight()));
  PreferredSize grip = resizer_.GetPreferredSize(SizeConstraints{});
  resizer_.SetRect(Rect(rect.w - grip.pref_w, rect.h - grip.pref_h, grip.pref_w, grip.pref_h));
  Rect bar = mover_.GetInnerRect();
  // Both buttons are squares as high as the bar. In a bar 150 wide and 20 high the design button
  // starts at 110 and the close button at 130, which leaves 110 for the title.
  design_.SetRect(Rect(bar.x + bar.w - 2 * bar.h, bar.y, bar.h, bar.h));
  close_.SetRect(Rect(bar.x + bar.w - bar.h, bar.y, bar.h, bar.h));
  int title_w = bar.w;
  if (settings_ & kSettingDesignButton) title_w -= bar.h;
  if (settings_ & kSettingCloseButton) title_w -= bar.h;
  title_.SetRect(Rect(bar.x, bar.y, title_w, bar.h));
}

Rect Form::GetInnerRect() {
  Rect inner = Element::GetInnerRect();
  if (settings_ & kSettingTitleBar) {
    int title = TitleHeight();
    inner.y += title;
    inner.h -= title;
  }
  return inner;
}

PreferredSize Form::ComputePreferredSize(const SizeConstraints& constraints) {
  PreferredSize size = ComputeContentSize(constraints);
  if (SkinElement* skin = GetSkinBgElement()) {
    size.min_w += skin->padding_left + skin->padding_right;
    size.pref_w += skin->padding_left + skin->padding_right;
    size.min_h += skin->padding_top + skin->padding_bottom;
    size.pref_h += skin->padding_top + skin->padding_bottom;
  }
  // Adds back the height that GetInnerRect takes off, so the content gets the room it asked for.
  if (settings_ & kSettingTitleBar) {
    int title = TitleHeight();
    size.min_h += title;
    size.pref_h += title;
  }
  return size;
}

Form* Form::FindTopmostOtherForm() {
  Element* parent = GetParent();
  if (!parent) return nullptr;
  // Later siblings are in front, so the walk starts at the last child and the first match is the
  // top-most.
  for (Element* child = parent->GetLastChild(); child; child = child->GetPrevSibling()) {
    Form* form = util::SafeCast<Form>(child);
    if (form && form != this && form->CanActivate()) return form;
  }
  return nullptr;
}

// Only switches the look and state of this form; taking the state from another form is up to
// Activate.
void Form::SetActive(bool active) {
  SetState(ElementState::Selected, active);
  mover_.SetState(ElementState::Selected, active);
}

void Form::Activate() {
  if (!GetParent() || !CanActivate()) return;
  if (!IsActive()) {
    // Activation raises a form, so the one active until now is looked for only at the top-most
    // other position.
    Form* other = FindTopmostOtherForm();
    if (other && other->IsActive()) other->SetActive(false);
    BringToFront();
    SetActive(true);
  }
  // Also reached when the form was active already, so a repeated call can bring a lost focus back.
  EnsureFocus();
}

// Tries three places in turn: a focus already inside stays, then the remembered element, then
// whatever SetFocusRecursive finds. The result is false when nothing accepts it.
bool Form::EnsureFocus() {
  if (focused_element && IsAncestorOf(focused_element)) return true;
  if (Element* last = last_focus_.Get()) {
    if (last->SetFocus(FocusReason::Programmatic)) return true;
  }
  return SetFocusRecursive();
}

void Form::ClearSettings() {
  if (settings_ == 0) return;
  // At 0 the form can no longer activate and its title height is 0. The title remains a child of
  // the detached mover, so GetText and SetText still work.
  settings_ = 0;
  for (Element* member : {static_cast<Element*>(&mover_), static_cast<Element*>(&resizer_),
                          static_cast<Element*>(&design_), static_cast<Element*>(&close_)}) {
    if (Element* parent = member->GetParent()) parent->RemoveChild(member);
  }
  SetSkinBg(NameId("Form"));
  Invalidate();
}

void Mover::RegisterInflater() { RegisterWidgetInflater<Mover>("Mover", ValueType::Null, false); }
void Resizer::RegisterInflater() { RegisterWidgetInflater<Resizer>("Resizer", ValueType::Null, false); }
void Dimmer::RegisterInflater() { RegisterWidgetInflater<Dimmer>("Dimmer", ValueType::Null, false); }

}  // namespace vlq::elements
