/*
 * Keeps the element tree and the state that hangs on it: links, focus, stored state, visibility,
 * skins and fonts. BringToFront, Die and the destructor all go through RemoveChild, so unlinking
 * has one path. Most setters return early on an unchanged value and otherwise invalidate, marking
 * layout or skins dirty as needed. RefreshSkins and RefreshStates later use up the static dirty
 * flags in a walk from parent to children.
 */
#include "vlq/element.h"

#include <cstdarg>

#include "vlq/element_hooks.h"
#include "vlq/element_listener.h"
#include "vlq/element_skin_condition_context.h"
#include "vlq/elements/scroller.h"
#include "vlq/skin.h"
#include "vlq/util/string_util.h"
#include "vlq/value_group.h"

namespace vlq {

Element* Element::hovered_element = nullptr;
Element* Element::captured_element = nullptr;
Element* Element::focused_element = nullptr;
// Both dirty flags start true, so the first unforced refresh does its full walk.
bool Element::skins_dirty = true;
bool Element::states_dirty = true;
bool Element::focus_visible = false;
bool Element::cancel_click = false;
int Element::pointer_down_x = 0;
int Element::pointer_down_y = 0;
int Element::pointer_move_x = 0;
int Element::pointer_move_y = 0;

Element::Element() { value_group_link_.element = this; }

// Runs after the derived part is gone: nothing here may reach it. Classes
// take their member children out and leave their lists in their own
// destructors.
Element::~Element() {
  // Must come before focused_element is cleared: RemoveChild moves the focus out of this subtree
  // only while the pointer still shows it is inside.
  if (parent_) parent_->RemoveChild(this);
  // Set before the children go, so that RemoveChild sees a dying parent and doesn't move the focus
  // for each of them.
  flags_ |= kFlagDying;
  if (hovered_element == this) hovered_element = nullptr;
  if (captured_element == this) captured_element = nullptr;
  if (focused_element == this) focused_element = nullptr;
  InvokeOnElementDeleted(this);
  // RemoveChild clears the child's parent_, so the child's own destructor doesn't call back into
  // this element.
  while (Element* child = children_.GetFirst()) {
    RemoveChild(child);
    delete child;
  }
  data_.SetNull();
  tooltip_.clear();
  delete scroller_;
  scroller_ = nullptr;
  delete layout_params_;
  layout_params_ = nullptr;
  event_handler_groups_.Clear();
  listeners_.Clear();
  SetValueGroup(nullptr);
  children_.Clear();
}

// Without a reference, After appends and Before prepends; a reference must already be a child
// here. The child must come in without a parent, since nothing here unlinks it from an old one.
void Element::AddChild(Element* child, ChildPosition position, Element* reference, bool quiet) {
  child->parent_ = this;
  if (position == ChildPosition::After) {
    if (reference)
      children_.AddAfter(child, reference);
    else
      children_.AddLast(child);
  } else {
    if (reference)
      children_.AddBefore(child, reference);
    else
      children_.AddFirst(child);
  }
  // The parent hears first, then the child, then the listeners, all with the child already linked.
  if (!quiet) {
    OnChildAdded(child);
    child->OnAdded();
    InvokeOnElementAdded(this, child);
  }
  MarkLayoutDirty(InvalidationMode::Recursive);
  Invalidate();
  skins_dirty = true;
}

// Unlinks without deleting, so the caller owns the child afterwards.
void Element::RemoveChild(Element* child, bool quiet) {
  if (!quiet) {
    // Focus must not stay inside a subtree that leaves the tree.
    if (!IsDying() && focused_element && child->IsAncestorOf(focused_element)) FocusAwayFrom(child);
    // The hooks run while the child is still linked, so they can reach its parent and siblings.
    OnChildRemoving(child);
    child->OnRemoving();
    InvokeOnElementRemoved(this, child);
  }
  children_.Remove(child);
  child->parent_ = nullptr;
  MarkLayoutDirty(InvalidationMode::Recursive);
  Invalidate();
  skins_dirty = true;
}

// Moves quietly: no hooks run, the focus stays put, and a form raised this way doesn't fade in
// again as if newly added.
void Element::BringToFront() {
  if (!parent_ || parent_->GetLastChild() == this) return;
  // RemoveChild clears parent_, so it is kept here.
  Element* parent = parent_;
  parent->RemoveChild(this, true);
  parent->AddChild(this, ChildPosition::After, nullptr, true);
}

Element* Element::GetLastLeaf() {
  Element* leaf = this;
  while (Element* last = leaf->GetLastChild()) leaf = last;
  return leaf;
}

bool Element::IsAncestorOf(const Element* other) const {
  for (; other; other = other->parent_) {
    if (other == this) return true;
  }
  return false;
}

// A dying ancestor counts too, since its whole subtree goes with it.
bool Element::IsDying() const {
  for (const Element* e = this; e; e = e->parent_) {
    if (e->flags_ & kFlagDying) return true;
  }
  return false;
}

Element* Element::GetParentForm() {
  for (Element* e = this; e; e = e->parent_) {
    if (e->IsInstanceOf(FormTypeId())) return e;
  }
  return nullptr;
}

// Searches depth first, parent before children, so the first match in that order wins when ids
// repeat. A null type accepts every class.
Element* Element::GetElementById(NameId id, util::TypedObject::TypeId type) {
  if (id_ == id && (!type || IsInstanceOf(type))) return this;
  for (Element* child = GetFirstChild(); child; child = child->GetNextSibling()) {
    if (Element* found = child->GetElementById(id, type)) return found;
  }
  return nullptr;
}

void Element::Die() {
  if (flags_ & kFlagDying) return;
  flags_ |= kFlagDying;
  // OnDying or a listener may delete the element itself.
  WeakElementPointer self(this);
  OnDying();
  // A listener that returns true takes over the deletion, as the fade-out does; the element then
  // stays in the tree with kFlagDying set. The pointer is tested before and after that call
  // because either step may have deleted the element.
  if (!self.Get() || InvokeOnElementDying(this) || !self.Get()) return;
  if (parent_) parent_->RemoveChild(this);
  if (self.Get()) delete this;
}

void Element::SetTextFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = util::FormatStringV(format, args);
  va_end(args);
  SetText(text.c_str());
}

void Element::SetState(ElementState bits, bool on) {
  ElementState updated = on ? (state_ | bits) : ElementState(uint32_t(state_) & ~uint32_t(bits));
  if (updated == state_) return;
  state_ = updated;
  Invalidate();
  skins_dirty = true;
}

// Adds the states derived from the shared pointers to the stored ones. Pressed needs both capture
// and hover, so dragging off a held button drops it while the capture stays.
ElementState Element::GetAutoState() const {
  ElementState state = state_;
  bool pressed = !cancel_click && captured_element == this && hovered_element == this;
  if (pressed) state = state | ElementState::Pressed;
  if (hovered_element == this && (!(flags_ & kFlagHoverWithoutState) || pressed))
    state = state | ElementState::Hovered;
  if (focused_element == this && focus_visible) state = state | ElementState::Focused;
  return state;
}

void Element::SetOpacity(float opacity) {
  opacity = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
  if (opacity == opacity_) return;
  // Repaints the old area while the element still counts as visible, because IsHidden is true at
  // opacity 0.
  if (opacity == 0) Invalidate();
  opacity_ = opacity;
  Invalidate();
}

void Element::SetVisibility(Visibility visibility) {
  Visibility old = GetVisibility();
  if (visibility == old) return;
  if (visibility != Visibility::Visible) Invalidate();
  // Layout is marked dirty while the element is not Gone: before the flags change on the way in,
  // after them on the way out.
  if (visibility == Visibility::Gone) MarkLayoutDirty(InvalidationMode::Recursive);
  SetVisibilityFlags(visibility);
  Invalidate();
  if (old == Visibility::Gone) MarkLayoutDirty(InvalidationMode::Recursive);
  OnVisibilityChanged();
}

bool Element::IsHidden() const {
  for (const Element* e = this; e; e = e->parent_) {
    if (e->opacity_ == 0 || e->GetVisibility() != Visibility::Visible) return true;
  }
  return false;
}

void Element::SetGravity(Gravity gravity) {
  if (gravity == gravity_) return;
  gravity_ = gravity;
  MarkLayoutDirty(InvalidationMode::Recursive);
}

// Resets the expanded id to the plain one, so RefreshSkins reports a change only if the skin
// resolves it to another id.
void Element::ApplySkinBg(NameId id) {
  skin_bg_ = id;
  skin_bg_expanded_ = id;
  Invalidate();
  skins_dirty = true;
  MarkLayoutDirty(InvalidationMode::Recursive);
}

void Element::SetSkinBg(NameId id, bool quiet) {
  if (id == skin_bg_) return;
  ApplySkinBg(id);
  if (!quiet) OnSkinChanged();
}

SkinElement* Element::GetSkinBgElement() {
  Skin* skin = GetSkin();
  if (!skin || skin_bg_ == 0) return nullptr;
  ElementSkinConditionContext context(this);
  return skin->GetSkinElementStrongOverride(skin_bg_, GetAutoState(), context);
}

void Element::RefreshSkins(bool force) {
  if (!skins_dirty && !force) return;
  // Cleared before the walk, so a hook that dirties skins again is served by the next pass.
  skins_dirty = false;
  if (SkinElement* skin = GetSkinBgElement(); skin && skin->id != skin_bg_expanded_) {
    OnSkinChanged();
    skin_bg_expanded_ = skin->id;
    MarkLayoutDirty(InvalidationMode::Recursive);
  }
  // The flag is already false here, so children must be forced or they would return at once.
  auto it = children_.IterateForward();
  while (Element* child = it.GetAndStep()) child->RefreshSkins(true);
}

namespace {
// A spec with zero id and zero size means "inherit from the parent".
bool FontIsSet(const text::FontSpec& font) { return uint32_t(font.id.id() + font.size_word) != 0; }
}  // namespace

text::FontSpec Element::GetComputedFont() const {
  for (const Element* e = this; e; e = e->parent_) {
    if (FontIsSet(e->font_)) return e->font_;
  }
  if (text::FontManager* manager = text::GetFontManager()) return manager->GetDefaultFontSpec();
  return {};
}

text::FontFace* Element::GetFontFace() const {
  text::FontManager* manager = text::GetFontManager();
  return manager ? manager->GetFontFace(GetComputedFont()) : nullptr;
}

bool Element::SetFont(const text::FontSpec& font) {
  if (font == font_) return true;
  text::FontManager* manager = text::GetFontManager();
  if (!manager) return false;
  // The face must exist or load before font_ changes, so a failure leaves the old font in place.
  if (!manager->HasFontFace(font) && !manager->LoadFace(font)) return false;
  font_ = font;
  OnFontChanged();
  auto it = children_.IterateForward();
  while (Element* child = it.GetAndStep()) {
    // A child with its own font shields its subtree, just as GetComputedFont stops climbing there.
    if (!FontIsSet(child->font_)) child->NotifyFontChanged();
  }
  return true;
}

void Element::NotifyFontChanged() {
  OnFontChanged();
  auto it = children_.IterateForward();
  while (Element* child = it.GetAndStep()) {
    if (!FontIsSet(child->font_)) child->NotifyFontChanged();
  }
}

void Element::RefreshStates(bool force) {
  if (!states_dirty && !force) return;
  states_dirty = false;
  OnUpdateStates();
  auto it = children_.IterateForward();
  while (Element* child = it.GetAndStep()) child->RefreshStates(true);
}

// OnUpdate runs on the way down and OnUpdateAfterChildren on the way up, so a parent can use
// results its children have just computed.
void Element::UpdateTree() {
  OnUpdate();
  auto it = children_.IterateForward();
  while (Element* child = it.GetAndStep()) child->UpdateTree();
  OnUpdateAfterChildren();
}

}  // namespace vlq
