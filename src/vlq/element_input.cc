/*
 * Turns pointer, wheel and key input into events that bubble from a target through its event
 * parents, and moves hover, capture and focus between elements. A press captures the element under
 * it; moves and the release then go there, and the release adds a Click unless cancel_click was
 * set meanwhile. The hovered, captured and focused elements are static pointers shared by these
 * methods. Callbacks may delete elements or change those pointers, so the code reads them again or
 * holds a WeakElementPointer across such calls.
 */
#include <cstdlib>

#include "vlq/element.h"
#include "vlq/element_hooks.h"
#include "vlq/element_listener.h"
#include "vlq/elements/scroller.h"
#include "vlq/event.h"
#include "vlq/screen_metrics.h"
#include "vlq/value_group.h"

namespace vlq {

namespace {

// Counts the element itself as well as its ancestors; a null element gives false.
bool DisabledInChain(const Element* element) {
  for (; element; element = element->GetParent()) {
    if (element->GetState(ElementState::Disabled)) return true;
  }
  return false;
}

Element* TopOf(Element* element) {
  while (element->GetParent()) element = element->GetParent();
  return element;
}

// The first of the element and its ancestors with a started scroller.
elements::parts::Scroller* StartedScrollerOf(Element* element) {
  for (; element; element = element->GetParent()) {
    elements::parts::Scroller* scroller = element->GetScrollerIfAny();
    if (scroller && scroller->IsStarted()) return scroller;
  }
  return nullptr;
}

// Walks the tree in document order: first child, else the next sibling of the nearest element on
// the way up that has one. Null means the whole tree is done, not just the focus scope, so
// MoveFocusFrom checks the scope itself.
Element* StepForward(Element* element) {
  if (Element* child = element->GetFirstChild()) return child;
  for (; element; element = element->GetParent()) {
    if (Element* next = element->GetNextSibling()) return next;
  }
  return nullptr;
}

// The exact reverse of StepForward: a parent comes before its children, so the step back from a
// first child is its parent.
Element* StepBackward(Element* element) {
  if (Element* prev = element->GetPrevSibling()) return prev->GetLastLeaf();
  return element->GetParent();
}

Element* FocusScopeOf(Element* element) {
  if (Element* form = element->GetParentForm()) return form;
  return TopOf(element);
}

// Whether a key down is the first of a press (auto-repeat sends more), and
// whether the element was pressed already when the press began.
bool first_key_down_pending = true;
bool already_pressed = false;

}  // namespace

// Returns true when a listener stops the event, when the element dies before bubbling starts, or
// when a handler takes it. False means that nobody handled it.
bool Element::DispatchEvent(Element* element, Event& event) {
  event.target = element;
  WeakElementPointer guard(element);
  if (InvokeOnElementEvent(element, event) || !guard.Get()) return true;
  if (event.type == EventType::Changed) {
    skins_dirty = true;
    // Connected elements get the new value before any OnEvent handler runs. Passing it on may
    // delete this element, hence the second guard check.
    if (ValueGroup* group = element->value_group_) group->SetValueFrom(element);
    if (!guard.Get()) return true;
  }
  switch (event.type) {
    case EventType::Click:
    case EventType::LongClick:
    case EventType::Changed:
    case EventType::KeyDown:
    case EventType::KeyUp:
      states_dirty = true;
      skins_dirty = true;
      break;
    default:
      break;
  }
  // Each handler may delete the element it runs on, or the target: those
  // further up then see no target rather than a freed one.
  WeakElementPointer current(element);
  while (Element* e = current.Get()) {
    event.target = guard.Get();
    if (e->OnEvent(event)) return true;
    // With e gone its parent link cannot be read, so bubbling ends here. If only the target died,
    // the loop goes on with a null target.
    if (!current.Get()) return false;
    current.Set(e->GetEventParent());
  }
  return false;
}

HitStatus Element::HitTest(int x, int y) {
  if (opacity_ == 0 || (flags_ & kFlagIgnoreInput) || GetState(ElementState::Disabled) || IsDying() ||
      GetVisibility() != Visibility::Visible)
    return HitStatus::NoHit;
  // Coordinates are local and the far edges are outside: with a width of 50, x = 49 hits and x =
  // 50 misses.
  if (x < 0 || y < 0 || x >= rect_.w || y >= rect_.h) return HitStatus::NoHit;
  return HitStatus::Hit;
}

// Takes coordinates local to this element and does not hit-test the element itself, only its
// children.
Element* Element::GetElementAt(int x, int y, bool include_descendants) {
  int ox, oy;
  GetChildOffset(ox, oy);
  // Moves the point into the children's space: with a child offset of -16, y = 10 becomes 26.
  x -= ox;
  y -= oy;
  Element* result = nullptr;
  HitStatus status = HitStatus::NoHit;
  // Runs through all children without stopping at a hit, because later siblings lie on top and the
  // last hit must win.
  for (Element* child = GetFirstChild(); child; child = child->GetNextSibling()) {
    HitStatus hit = child->HitTest(x - child->rect_.x, y - child->rect_.y);
    if (hit != HitStatus::NoHit) {
      result = child;
      status = hit;
    }
  }
  if (result && include_descendants && status != HitStatus::HitNoChildren) {
    if (Element* deeper = result->GetElementAt(x - result->rect_.x, y - result->rect_.y, true)) return deeper;
  }
  return result;
}

bool Element::FeedPointerDown(int x, int y, int click_count, uint32_t modifiers) {
  if (!captured_element) {
    SetCapturedElement(GetElementAt(x, y, true));
    // The capture callback may have deleted the element.
    SetHoveredElement(captured_element, false);
    if (focused_element && focused_element != captured_element && focus_visible) {
      focus_visible = false;
      focused_element->Invalidate();
    }
    // Nothing was hit, or the element deleted itself on gaining the capture.
    if (!captured_element) return false;
    if (Element* form = captured_element->GetParentForm()) {
      if (auto activate = GetFormHooks().activate) activate(form);
    }
    // Activating the form can run code that drops the capture. The press still counts as used.
    if (!captured_element) return true;
  }
  // Has to come after SetCapturedElement, which resets cancel_click. A press that stops a moving
  // scroller is thereby kept from clicking.
  if (elements::parts::Scroller* scroller = StartedScrollerOf(captured_element)) {
    scroller->Stop();
    cancel_click = true;
  }
  // The focus goes to the nearest element on the way up that accepts it. Its callbacks may end the
  // capture, so captured_element is read afresh afterwards.
  for (Element* e = captured_element; e; e = e->GetParent()) {
    if (e->SetFocus(FocusReason::Pointer)) break;
  }
  Element* target = captured_element;
  if (!target) return true;
  target->RootToLocal(x, y);
  pointer_down_x = pointer_move_x = x;
  pointer_down_y = pointer_move_y = y;
  Event event(EventType::PointerDown, x, y, modifiers);
  event.count = click_count;
  DispatchEvent(target, event);
  return true;
}

bool Element::FeedPointerUp(int x, int y, uint32_t modifiers) {
  if (!captured_element) return false;
  WeakElementPointer target(captured_element);
  target->RootToLocal(x, y);
  Event up(EventType::PointerUp, x, y, modifiers);
  DispatchEvent(target.Get(), up);
  // A click needs the release to lie over the pressed element, which must have survived its
  // PointerUp handlers.
  if (!cancel_click && target.Get() && target->HitTest(x, y) != HitStatus::NoHit) {
    Event click(EventType::Click, x, y, modifiers);
    DispatchEvent(target.Get(), click);
  }
  SetCapturedElement(nullptr);
  return true;
}

// Hover follows the pointer even during a capture, while the move event goes to the captured
// element. Panning starts only if no handler took the move.
void Element::FeedPointerMove(int x, int y, uint32_t modifiers) {
  SetHoveredElement(GetElementAt(x, y, true), false);
  Element* target = captured_element ? captured_element : hovered_element;
  if (!target) return;
  target->RootToLocal(x, y);
  pointer_move_x = x;
  pointer_move_y = y;
  Event move(EventType::PointerMove, x, y, modifiers);
  if (!DispatchEvent(target, move) && captured_element) HandlePanningOnMove(x, y);
}

void Element::HandlePanningOnMove(int x, int y) {
  Element* captured = captured_element;
  if (!captured) return;
  // Scales with the screen: 5 pixels at 96 dpi, 10 at 192. The comparison is strict, so at 96 dpi
  // a move of 4 is ignored and one of 5 starts a pan.
  int threshold = GetScreenDpi() * 5 / 96;
  bool within_x = std::abs(pointer_down_x - x) < threshold;
  bool within_y = std::abs(pointer_down_y - y) < threshold;
  bool panning = captured->GetFlag(kFlagPanning);
  if (!panning && within_x && within_y) return;

  // The first pan gives up threshold - 1 pixels so that the content does not jump. At 96 dpi, down
  // at 40 and now at 20 gives a start of -4 and a pan of 40 - 20 - 4 = 16.
  int start_x = 0, start_y = 0;
  if (!panning) {
    auto start = [threshold](bool within, int down, int now) {
      if (within) return 0;
      return now > down ? threshold - 1 : -(threshold - 1);
    };
    start_x = start(within_x, pointer_down_x, x);
    start_y = start(within_y, pointer_down_y, y);
  }
  // The threshold only guards the beginning; once panning, a single pixel along an axis counts.
  bool along_x = panning ? x != pointer_down_x : !within_x;
  bool along_y = panning ? y != pointer_down_y : !within_y;
  elements::parts::Scroller* scroller = captured->FindScroller(along_x, along_y);
  if (!scroller) return;

  Element* scroll_target = captured->GetScrollTarget();
  int old_ox, old_oy;
  scroll_target->GetChildOffset(old_ox, old_oy);
  if (!scroller->OnPan(pointer_down_x - x + start_x, pointer_down_y - y + start_y)) return;
  cancel_click = true;
  // OnPan can run code that ends the capture, and captured may be gone by then.
  if (!captured_element) return;
  captured->SetFlag(kFlagPanning, true);
  int new_ox, new_oy;
  scroll_target->GetChildOffset(new_ox, new_oy);
  // Rebases the down point so that the next move measures only new movement. If the offset went
  // from 0 to -16 with a start of -4, a down point of 40 becomes 20.
  pointer_down_x += new_ox - old_ox + start_x;
  pointer_down_y += new_oy - old_oy + start_y;
}

// Answers true whenever there was a target, whether or not a handler took the event.
bool Element::FeedWheel(int x, int y, int delta_x, int delta_y, uint32_t modifiers) {
  SetHoveredElement(GetElementAt(x, y, true), true);
  Element* target = captured_element ? captured_element : hovered_element;
  if (!target) return false;
  target->RootToLocal(x, y);
  pointer_move_x = x;
  pointer_move_y = y;
  Event wheel(EventType::Wheel, x, y, modifiers, true);
  wheel.delta_x = delta_x;
  wheel.delta_y = delta_y;
  DispatchEvent(target, wheel);
  return true;
}

// Space or Enter without modifiers works as a click on elements that allow it, and no key event is
// sent then. Other keys are dispatched to the focused element, and an unhandled Tab press moves
// the focus.
bool Element::FeedKey(int key, SpecialKey special_key, uint32_t modifiers, bool down) {
  bool handled = false;
  if (Element* focused = focused_element) {
    bool click_key = special_key == SpecialKey::Enter || key == ' ';
    if (modifiers == kModifierNone && focused->GetFlag(kFlagClickByKey) && !DisabledInChain(focused) &&
        !focused->IsDying() && click_key) {
      // Auto-repeat sends further downs before the up. Only the first one samples the Pressed
      // state, since later ones would see the state set below.
      if (!down) {
        first_key_down_pending = true;
      } else if (first_key_down_pending) {
        first_key_down_pending = false;
        already_pressed = focused->GetState(ElementState::Pressed);
      }
      // An element that was pressed before the key went down keeps its state through both down and
      // up.
      if (!already_pressed) {
        focused->SetState(ElementState::Pressed, down);
        focused->SetFlag(kFlagPressedByKey, down);
      }
      if (!down) {
        Element* root = TopOf(this);
        Event click(EventType::Click, root->rect_.w / 2, root->rect_.h / 2, modifiers, true);
        DispatchEvent(focused, click);
      }
      handled = true;
    } else {
      Event event(down ? EventType::KeyDown : EventType::KeyUp, 0, 0, modifiers);
      event.key = key;
      event.special_key = special_key;
      handled = DispatchEvent(focused, event);
    }
  }
  if (down && !handled && special_key == SpecialKey::Tab) {
    handled = MoveFocus(!(modifiers & kModifierShift));
    if (handled && !focus_visible) {
      focus_visible = true;
      if (focused_element) focused_element->Invalidate();
    }
  }
  return handled;
}

void Element::SetHoveredElement(Element* element, bool without_state) {
  if (element == hovered_element) {
    // A move over an element hovered by the wheel gives it its state back.
    if (element && element->GetFlag(kFlagHoverWithoutState) != without_state) {
      element->SetFlag(kFlagHoverWithoutState, without_state);
      element->Invalidate();
      skins_dirty = true;
    }
    return;
  }
  // A disabled element is refused and the present hover stays. Null passes, so hover can always be
  // cleared.
  if (element && element->GetState(ElementState::Disabled)) return;
  if (hovered_element) {
    hovered_element->Invalidate();
    skins_dirty = true;
  }
  hovered_element = element;
  if (element) {
    element->Invalidate();
    skins_dirty = true;
    element->SetFlag(kFlagHoverWithoutState, without_state);
  }
}

// Moves the capture and tells both sides, the old element first. As with hover, a disabled element
// is refused and null releases.
void Element::SetCapturedElement(Element* element) {
  if (element == captured_element) return;
  if (element && element->GetState(ElementState::Disabled)) return;
  Element* old = captured_element;
  if (old) {
    // A pan in progress is handed over as a release; a scroller that is running without one is
    // stopped.
    if (elements::parts::Scroller* scroller = StartedScrollerOf(old)) {
      if (old->GetFlag(kFlagPanning))
        scroller->OnPanReleased();
      else
        scroller->Stop();
    }
    old->SetFlag(kFlagPanning, false);
    old->Invalidate();
    skins_dirty = true;
  }
  cancel_click = false;
  captured_element = element;
  // The old element's callback may delete the new one.
  WeakElementPointer captured(element);
  if (old) old->OnCaptureChanged(false);
  // Continues only if the new element is alive and still the captured one after the old element's
  // callback.
  if (captured.Get() && captured_element == element) {
    element->Invalidate();
    skins_dirty = true;
    element->OnCaptureChanged(true);
  }
}

// True means the request was accepted, not that focused_element is now this: an inactive form may
// only remember the element, and a callback may move the focus on.
bool Element::SetFocus(FocusReason reason) {
  if (focused_element == this) return true;
  if (DisabledInChain(this) || !GetFlag(kFlagFocusable) || IsHidden() || IsDying()) return false;
  if (Element* form = GetParentForm()) {
    const FormHooks& hooks = GetFormHooks();
    if (hooks.remember_focus) hooks.remember_focus(form, this);
    // An inactive form restores the focus itself when it is activated.
    if (!form->GetState(ElementState::Selected) && hooks.can_activate && hooks.can_activate(form)) return true;
  }
  WeakElementPointer old(focused_element);
  if (old.Get()) {
    old->Invalidate();
    skins_dirty = true;
  }
  focused_element = this;
  Invalidate();
  skins_dirty = true;
  if (reason == FocusReason::Navigation) ScrollIntoViewRecursive();
  if (Element* previous = old.Get()) {
    // The key-up will go to the newly focused element, so a press begun by key is undone here or
    // the old element would stay pressed.
    if (previous->GetFlag(kFlagPressedByKey)) {
      previous->SetState(ElementState::Pressed, false);
      previous->SetFlag(kFlagPressedByKey, false);
    }
    previous->OnFocusChanged(false);
    if (old.Get()) InvokeOnElementFocusChanged(previous, false);
  }
  // The old element's callbacks may have moved the focus elsewhere; gaining it is then not
  // reported.
  if (focused_element == this) {
    OnFocusChanged(true);
    if (focused_element == this) InvokeOnElementFocusChanged(this, true);
  }
  return true;
}

// Tries the descendants in document order, leaving out this element, and stops at the first that
// accepts.
bool Element::SetFocusRecursive() {
  for (Element* e = GetFirstChild(); e && e != this && IsAncestorOf(e);) {
    if (e->SetFocus(FocusReason::Programmatic)) return true;
    Element* next = e->GetFirstChild();
    if (!next) {
      for (Element* up = e; up && up != this; up = up->GetParent()) {
        if ((next = up->GetNextSibling())) break;
      }
    }
    e = next;
  }
  return false;
}

// Without a focused element the search starts at this one, which is not tried itself.
bool Element::MoveFocus(bool forward) {
  Element* start = focused_element ? focused_element : this;
  return MoveFocusFrom(start, FocusScopeOf(start), forward, nullptr);
}

// Steps from start through the scope, wrapping at its ends, until an element
// takes the focus. One full round ends the search: a scope with nothing
// focusable must not spin. Elements inside exclude are passed over.
bool Element::MoveFocusFrom(Element* start, Element* scope, bool forward, Element* exclude) {
  Element* current = start;
  bool wrapped = false;
  while (true) {
    current = forward ? StepForward(current) : StepBackward(current);
    if (!current || !scope->IsAncestorOf(current)) {
      if (wrapped) return false;
      wrapped = true;
      // Wrapping forward enters at the scope's first child, wrapping backward at its last leaf.
      current = forward ? scope->GetFirstChild() : scope->GetLastLeaf();
    }
    if (!current || current == start) return false;
    if (exclude && exclude->IsAncestorOf(current)) continue;
    if (current->SetFocus(FocusReason::Navigation)) return true;
  }
}

// Needs a focused element, because the search steps from it without a null check. The result is
// checked again, since SetFocus can answer true while an inactive form merely remembers the
// element; a focus still inside removed is then cleared.
void Element::FocusAwayFrom(Element* removed) {
  Element* focused = focused_element;
  if (MoveFocusFrom(focused, FocusScopeOf(this), true, removed) && !removed->IsAncestorOf(focused_element))
    return;
  if (focused_element && removed->IsAncestorOf(focused_element)) focused_element = nullptr;
}

}  // namespace vlq
