/*
 * Declares the node that every tree is built from, with the small value types that layout,
 * scrolling and inflation pass around. Subclasses change behaviour through the virtual hooks,
 * while the non-virtual methods keep the links, flags and caches consistent and call those hooks.
 * Hover, capture, focus and the dirty flags are static, so all trees share one set. Sizes use two
 * special numbers: -5555 for "not set" and 10000 for "no limit".
 */
#pragma once

#include <cstdint>
#include <string>

#include "vlq/color.h"
#include "vlq/element_state.h"
#include "vlq/name_id.h"
#include "vlq/rect.h"
#include "vlq/skin_condition.h"
#include "vlq/text/font.h"
#include "vlq/util/intrusive_list.h"
#include "vlq/util/typed_object.h"
#include "vlq/value.h"

namespace vlq {

class Element;
class ElementFactory;
class ElementListener;
class Event;
class EventHandlerGroup;
class SkinElement;
class ValueGroup;
enum class SpecialKey : int32_t;

namespace parsing {
class ParseNode;
}
namespace elements::parts {
class Scroller;
}

// Stored in two bits of Element::flags_, so a new enumerator has to fit in 0 to 3. Going to or
// from Gone also dirties the layout; Invisible only repaints.
enum class Visibility : uint8_t { Visible = 0, Invisible = 1, Gone = 2 };
enum class Axis : uint8_t { X = 0, Y = 1 };
// Relative to the reference child, or to the whole list when there is none: Before is then the
// front and After the back.
enum class ChildPosition : uint8_t { Before = 0, After = 1 };
enum class HitStatus : uint8_t { NoHit = 0, Hit = 1, HitNoChildren = 2 };
enum class FocusReason : uint8_t { Navigation = 0, Pointer = 1, Programmatic = 2 };

// A bit set of the edges an element holds on to; opposite edges may be combined.
enum class Gravity : uint32_t { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8, All = 15 };
constexpr Gravity operator|(Gravity a, Gravity b) { return Gravity(uint32_t(a) | uint32_t(b)); }
constexpr Gravity operator&(Gravity a, Gravity b) { return Gravity(uint32_t(a) & uint32_t(b)); }
// True only if all the asked bits are present: Has(Left, All) is false, because 1 & 15 is 1 and
// not 15. Asking for None is always true.
constexpr bool Has(Gravity gravity, Gravity bits) { return (uint32_t(gravity) & uint32_t(bits)) == uint32_t(bits); }

// 1: the request to lay out again climbs to the root; 0: this element only.
enum class InvalidationMode : uint8_t { Target = 0, Recursive = 1 };

// Same number as kUnsetDimension, which the DPI conversion passes through unchanged, so an unset
// size stays unset after conversion.
constexpr int kLayoutUnset = -5555;
// Stands for "no limit" in constraints and maximum sizes. It is an ordinary number, so arithmetic
// on it yields plain values that no longer compare equal to it.
constexpr int kUnboundedSize = 10000;

// The space on offer when an element is measured. Equality lets a caller tell whether an earlier
// measurement was made under the same constraints.
struct SizeConstraints {
  int32_t available_w = kUnboundedSize;
  int32_t available_h = kUnboundedSize;
  friend bool operator==(const SizeConstraints&, const SizeConstraints&) = default;
};

// Tells whether one side of a size changes with the other, as the height of wrapped text does with
// its width. The values are bits and can be combined.
enum SizeDependency : uint32_t {
  kSizeDependencyNone = 0,
  kSizeDependencyWidthOnHeight = 1,
  kSizeDependencyHeightOnWidth = 2,
};

// The result of measuring an element. The defaults describe something that wants no room but
// accepts any amount up to the unbounded size.
struct PreferredSize {
  int32_t min_w = 0, min_h = 0;
  int32_t max_w = kUnboundedSize, max_h = kUnboundedSize;
  int32_t pref_w = 0, pref_h = 0;
  uint32_t size_dependency = kSizeDependencyNone;
  friend bool operator==(const PreferredSize&, const PreferredSize&) = default;
};

// Per-element size overrides. Each field is unset on its own, so a minimum width can be given
// without touching the height or the maximum.
struct LayoutParams {
  int32_t min_w = kLayoutUnset, min_h = kLayoutUnset;
  int32_t max_w = kLayoutUnset, max_h = kLayoutUnset;
  int32_t pref_w = kLayoutUnset, pref_h = kLayoutUnset;

  static SizeConstraints ConstrainSizeConstraints(const SizeConstraints& constraints, const LayoutParams& params);
};

struct PaintParams {
  Color text_color;
};

// Scroll range and position. An axis with equal ends can't scroll, so the all-zero default means
// no scrolling at all.
struct ScrollState {
  int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0, x = 0, y = 0;
  bool CanScrollX() const { return min_x < max_x; }
  bool CanScrollY() const { return min_y < max_y; }
};

// Travels through one element's creation: the factory fills it from the node and the inflater,
// then hands the same object to Create and LoadFromNode.
struct InflateArgs {
  ElementFactory* factory = nullptr;
  Element* target = nullptr;  // the element the new one goes into
  // Belongs to the parsed tree, which LoadData keeps only for the length of its call.
  parsing::ParseNode* node = nullptr;
  ValueType sync_type = ValueType::Null;
};

// An element's link in its value group's member list.
struct ValueGroupLink : util::IntrusiveListEntryOf<ValueGroupLink> {
  Element* element = nullptr;
};

struct ElementListenerLink;

// The node of every toolkit tree. An element owns its children; a root is
// owned by whoever made it.
class Element : public util::TypedObject, public util::IntrusiveListEntryOf<Element> {
 public:
  VLQ_TYPED_OBJECT(Element, util::TypedObject)

  enum Flags : uint16_t {
    // These share 16 bits with the visibility value in bits 10 and 11, so a new flag must stay
    // clear of both.
    kFlagGroupRoot = 1 << 0,
    kFlagFocusable = 1 << 1,
    kFlagClickByKey = 1 << 2,
    kFlagPressedByKey = 1 << 3,
    kFlagIgnoreInput = 1 << 4,
    // Set by Die or the destructor. An element can carry it for a while and still be in the tree,
    // when a listener has put off its deletion.
    kFlagDying = 1 << 5,
    kFlagPreferredSizeCached = 1 << 6,
    // Keeps Hovered out of GetAutoState unless the element is also pressed.
    kFlagHoverWithoutState = 1 << 7,
    kFlagPanning = 1 << 8,
    // Covers bits 10 and 11, 0xC00. Gone is 2, so it is stored as 0x800.
    kFlagVisibilityMask = 3 << 10,
    kFlagInflatedChildrenFirst = 1 << 12,
  };

  Element();
  ~Element() override;
  // A copy would share the children, layout params and list links that the destructor frees or
  // unlinks.
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // Virtual operations (after the type test and name).
  virtual bool OnEvent(const Event& event);
  virtual void OnUpdate() {}
  virtual void OnUpdateAfterChildren() {}
  // Called by RefreshStates only after states_dirty was set or the walk was forced, so it isn't a
  // per-frame hook like OnUpdate.
  virtual void OnUpdateStates() {}
  virtual void OnPaint(const PaintParams& params) { (void)params; }
  virtual void OnPaintChildren(const PaintParams& params);
  virtual void OnInvalidated() {}
  virtual void OnSkinChanged() {}
  // Also called when an ancestor's font changes and this element inherits it.
  virtual void OnFontChanged() {}
  virtual void OnFocusChanged(bool focused) { (void)focused; }
  // Runs after the new flags are in place, so GetVisibility already gives the new value.
  virtual void OnVisibilityChanged() {}
  virtual void OnCaptureChanged(bool captured) { (void)captured; }
  // Called on the parent before the child's own OnAdded. Quiet moves skip both.
  virtual void OnChildAdded(Element* child) { (void)child; }
  virtual void OnChildRemoving(Element* child) { (void)child; }
  virtual void OnAdded() {}
  // The parent link is still valid here and is cleared right after the hooks.
  virtual void OnRemoving() {}
  // The element may delete itself in here; Die checks for that before going on.
  virtual void OnDying() {}
  virtual void OnResized(int old_w, int old_h);
  virtual void OnScrolled(int scroll_x, int scroll_y) { (void)scroll_x, (void)scroll_y; }
  virtual void PlaceInflatedChild(Element* child);
  // The factory calls this after Create and before it makes the elements of the child nodes.
  virtual void LoadFromNode(InflateArgs& args);
  virtual HitStatus HitTest(int x, int y);
  // The default answers no, so a condition that a class doesn't know counts as not met.
  virtual bool TestCustomSkinCondition(const SkinConditionProperty& property) {
    (void)property;
    return false;
  }
  // Where inflated children go. A class with inner parts returns the part that holds its content,
  // and the factory then uses that as the target in place of the element itself.
  virtual Element* GetContentContainer() { return this; }
  // Lets an element name an event parent other than its tree parent.
  virtual Element* GetEventParent() { return parent_; }
  virtual void GetChildOffset(int& x, int& y) const { x = 0, y = 0; }
  virtual void ScrollTo(int x, int y) { (void)x, (void)y; }
  virtual ScrollState GetScrollState() const { return {}; }
  virtual Element* GetScrollTarget() { return this; }
  virtual Axis GetAxis() const { return Axis::X; }
  virtual void SetAxis(Axis axis) { (void)axis; }
  virtual int GetValue() const { return 0; }
  virtual void SetValue(int value) { (void)value; }
  // The double accessors go through the int ones, so a class that holds fractions must override
  // both. By default SetDoubleValue(2.7) arrives as SetValue(2).
  virtual double GetDoubleValue() const { return GetValue(); }
  virtual void SetDoubleValue(double value) { SetValue(int(value)); }
  virtual std::string GetText() const { return {}; }
  virtual void SetText(const char* text) { (void)text; }
  virtual const std::string& GetTooltip() const { return tooltip_; }
  // Null clears the tooltip, since a std::string can't be assigned from a null pointer.
  virtual void SetTooltip(const char* text) { tooltip_ = text ? text : ""; }
  virtual Rect GetInnerRect();
  virtual PreferredSize ComputeContentSize(const SizeConstraints& constraints);
  virtual PreferredSize ComputePreferredSize(const SizeConstraints& constraints);
  virtual void MarkLayoutDirty(InvalidationMode mode);

  // Tree.
  void AddChild(Element* child, ChildPosition position = ChildPosition::After, Element* reference = nullptr,
                bool quiet = false);
  // The child is not deleted; its ownership goes back to the caller.
  void RemoveChild(Element* child, bool quiet = false);
  void BringToFront();
  Element* GetParent() const { return parent_; }
  Element* GetFirstChild() const { return children_.GetFirst(); }
  Element* GetLastChild() const { return children_.GetLast(); }
  Element* GetNextSibling() const { return GetNext(); }
  Element* GetPrevSibling() const { return GetPrev(); }
  Element* GetLastLeaf();
  bool IsAncestorOf(const Element* other) const;  // true for the element itself too
  bool IsDying() const;
  Element* GetParentForm();
  Element* GetElementById(NameId id, util::TypedObject::TypeId type = nullptr);
  // May delete at once or leave that to a listener, so don't use the element after the call
  // without a weak pointer.
  void Die();

  // Ids, state, opacity, visibility.
  NameId GetId() const { return id_; }
  void SetId(NameId id) { id_ = id; }
  NameId GetGroupId() const { return group_id_; }
  void SetGroupId(NameId id) { group_id_ = id; }
  // The hidden this argument counts as 1 for the attribute, so the format is 2 and its values
  // start at 3.
  void SetTextFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void SetState(ElementState bits, bool on);
  // Looks at stored bits only; the hover, press and focus that come from the shared pointers show
  // up in GetAutoState.
  bool GetState(ElementState bits) const { return Any(state_ & bits); }
  ElementState GetStoredState() const { return state_; }
  ElementState GetAutoState() const;
  void SetOpacity(float opacity);
  float GetOpacity() const { return opacity_; }
  void SetVisibility(Visibility visibility);
  // The mask isolates bits 10 and 11 and the shift brings them back to 0, 1 or 2.
  Visibility GetVisibility() const { return Visibility((flags_ & kFlagVisibilityMask) >> 10); }
  // Opacity 0 or not Visible, for the element or an ancestor.
  bool IsHidden() const;
  Gravity GetGravity() const { return gravity_; }
  void SetGravity(Gravity gravity);
  uint16_t GetFlags() const { return flags_; }
  bool GetFlag(uint16_t flag) const { return (flags_ & flag) != 0; }
  // Changes the bits and nothing else: no repaint, no layout, no hook. Visibility must go through
  // SetVisibility, which does all three.
  void SetFlag(uint16_t flag, bool on) { flags_ = on ? uint16_t(flags_ | flag) : uint16_t(flags_ & ~flag); }
  void SetFocusable(bool on) { SetFlag(kFlagFocusable, on); }
  void SetClickByKey(bool on) { SetFlag(kFlagClickByKey, on); }
  void SetIgnoreInput(bool on) { SetFlag(kFlagIgnoreInput, on); }
  Value& data() { return data_; }

  // Skin.
  void SetSkinBg(NameId id, bool quiet = false);
  NameId GetSkinBg() const { return skin_bg_; }
  // The id the skin last resolved to, which can differ from GetSkinBg when conditions or state
  // select another element.
  NameId GetSkinBgExpanded() const { return skin_bg_expanded_; }
  SkinElement* GetSkinBgElement();
  void RefreshSkins(bool force);

  // Fonts.
  text::FontSpec GetComputedFont() const;
  text::FontFace* GetFontFace() const;
  bool SetFont(const text::FontSpec& font);
  // The element's own font, which may be unset; use GetComputedFont for the one in effect.
  const text::FontSpec& GetFont() const { return font_; }

  // Per-frame passes.
  void RefreshStates(bool force);
  void UpdateTree();

  // Layout and painting.
  const Rect& GetRect() const { return rect_; }
  void SetRect(const Rect& rect);
  void Invalidate();
  void LocalToRoot(int& x, int& y) const;
  void RootToLocal(int& x, int& y) const;
  PreferredSize GetPreferredSize(const SizeConstraints& constraints = {});
  void SetLayoutParams(const LayoutParams& params);
  const LayoutParams* GetLayoutParams() const { return layout_params_; }
  void PaintTree(const PaintParams& params);

  // Input, focus and listeners.
  static bool DispatchEvent(Element* element, Event& event);
  bool FeedPointerDown(int x, int y, int click_count, uint32_t modifiers);
  bool FeedPointerUp(int x, int y, uint32_t modifiers);
  void FeedPointerMove(int x, int y, uint32_t modifiers);
  bool FeedWheel(int x, int y, int delta_x, int delta_y, uint32_t modifiers);
  bool FeedKey(int key, SpecialKey special_key, uint32_t modifiers, bool down);
  Element* GetElementAt(int x, int y, bool include_descendants);
  static void SetHoveredElement(Element* element, bool without_state);
  static void SetCapturedElement(Element* element);
  bool SetFocus(FocusReason reason);
  bool SetFocusRecursive();
  bool MoveFocus(bool forward);
  void HandlePanningOnMove(int x, int y);
  void AddListener(ElementListener* listener);
  void RemoveListener(ElementListener* listener);
  void AddEventHandlerGroup(EventHandlerGroup* group);
  void RemoveEventHandlerGroup(EventHandlerGroup* group);

  // Value group.
  void SetValueGroup(ValueGroup* group);
  ValueGroup* GetValueGroup() const { return value_group_; }

  // Scrolling.
  elements::parts::Scroller* GetScroller();
  // Null until a scroller exists, for callers that only want to look.
  elements::parts::Scroller* GetScrollerIfAny() const { return scroller_; }
  void ScrollIntoView(const Rect& rect);
  void ScrollIntoViewRecursive();
  void ScrollByRecursive(int& dx, int& dy);
  elements::parts::Scroller* FindScroller(bool along_x, bool along_y);
  void ScrollToSmooth(int x, int y);
  void ScrollBySmooth(int dx, int dy);

  // Needs SetElementFactory to have run, because it adds to the current factory without a null
  // check.
  static void RegisterInflater();

  // Shared by every tree.
  static Element* hovered_element;
  static Element* captured_element;
  static Element* focused_element;
  // Set by tree, state and skin changes, and cleared when RefreshSkins starts.
  static bool skins_dirty;
  static bool states_dirty;
  // While false, the focused element doesn't report the Focused state.
  static bool focus_visible;
  // While true, the captured element doesn't report Pressed, even with the pointer over it.
  static bool cancel_click;
  static int pointer_down_x, pointer_down_y;
  static int pointer_move_x, pointer_move_y;

 protected:
  // What OnResized does by default: every child but `except` follows its
  // gravity for a size change of dw x dh.
  void MoveChildrenByGravity(int dw, int dh, const Element* except = nullptr);

 private:
  friend class ElementSkinConditionContext;
  friend class ValueGroup;
  friend class ElementListener;
  friend void InvokeOnElementDeleted(Element*);
  friend bool InvokeOnElementDying(Element*);
  friend void InvokeOnElementAdded(Element*, Element*);
  friend void InvokeOnElementRemoved(Element*, Element*);
  friend void InvokeOnElementFocusChanged(Element*, bool);
  friend bool InvokeOnElementEvent(Element*, const Event&);

  bool MoveFocusFrom(Element* start, Element* scope, bool forward, Element* exclude);
  void FocusAwayFrom(Element* removed);
  void ApplySkinBg(NameId id);
  void NotifyFontChanged();
  void SetVisibilityFlags(Visibility visibility) {
    flags_ = uint16_t((flags_ & ~kFlagVisibilityMask) | (uint16_t(visibility) << 10));
  }

  // Set and cleared only together with membership in the parent's children_; null for a root.
  Element* parent_ = nullptr;
  NameId id_;
  NameId group_id_;
  NameId skin_bg_;
  // Compared with the freshly resolved id in RefreshSkins, which is how a skin change is noticed.
  NameId skin_bg_expanded_;
  Rect rect_;
  // Links the children through their own base class, so an element can sit in just one such list
  // at a time.
  util::IntrusiveListOf<Element> children_;
  ValueGroupLink value_group_link_;
  ValueGroup* value_group_ = nullptr;
  util::IntrusiveListOf<ElementListener, ElementListenerLink> listeners_;
  util::IntrusiveListOf<EventHandlerGroup> event_handler_groups_;
  float opacity_ = 1.0f;
  ElementState state_ = ElementState::None;
  Gravity gravity_ = Gravity::Left | Gravity::Top;
  text::FontSpec font_;
  PreferredSize cached_preferred_size_;
  SizeConstraints cached_constraints_;
  // Owned and deleted by the destructor. Null means the element has no overrides.
  LayoutParams* layout_params_ = nullptr;
  // Owned as well, and freed after the children are gone.
  elements::parts::Scroller* scroller_ = nullptr;
  std::string tooltip_;
  uint16_t flags_ = 0;
  Value data_;
};

}  // namespace vlq
