/*
 * Delivers element notifications and runs event handlers. A notification goes through the watched
 * element's own list and then the global one, with a WeakElementPointer as guard that notices when
 * a listener deletes the element. That pointer is itself a listener, cleared by OnElementDeleted,
 * so it takes a place in the list of the element it points at. Element::OnEvent passes events to
 * the handler groups, which use the same pointers to survive handlers that delete the owner, the
 * target or the group.
 */
#include "vlq/element_listener.h"

#include "vlq/core_lists.h"

namespace vlq {

ElementListener::~ElementListener() { UnlinkFromElement(); }

// Touches only the link to an element's own list; a place in the global list stays. A null list
// means not linked, so a second call does nothing.
void ElementListener::UnlinkFromElement() {
  using Link = util::IntrusiveListEntryOf<ElementListener, ElementListenerLink>;
  Link* link = this;
  if (link->list) link->list->Remove(link);
}

// Leaves the global list here; the base destructor, which runs next, leaves the element's list.
ElementListenerGlobalLink::~ElementListenerGlobalLink() { RemoveGlobalListener(this); }

void ElementListenerGlobalLink::AddGlobalListener(ElementListenerGlobalLink* listener) {
  // The object has a single global link, so a second add is dropped and the listener keeps its
  // place.
  if (!listener->IsGlobal()) GlobalElementListeners().AddLast(listener);
}

void ElementListenerGlobalLink::RemoveGlobalListener(ElementListenerGlobalLink* listener) {
  GlobalElementListeners().Remove(listener);
}

bool ElementListenerGlobalLink::IsGlobal() const {
  // Both base classes bring an IsLinked, so the call has to name the one for the global list.
  return util::IntrusiveListEntryOf<ElementListenerGlobalLink, ElementListenerGlobalTag>::IsLinked();
}

void Element::AddListener(ElementListener* listener) {
  // A listener has one link for element lists, so adding it to this element takes it off the one
  // it watched before.
  listener->UnlinkFromElement();
  listeners_.AddLast(listener);
}

void Element::RemoveListener(ElementListener* listener) { listeners_.Remove(listener); }

namespace {

using ListenerList = util::IntrusiveListOf<ElementListener, ElementListenerLink>;

// Calls f on the element's own listeners, then on the global ones; each walk
// survives listeners that leave or delete others. When a listener deletes
// the watched element the walk ends: the rest would see a freed element.
// Answers whether the element still exists.
template <class F>
bool ForEachListener(Element* watched, ListenerList& own, F f) {
  WeakElementPointer guard(watched);
  {
    auto it = own.IterateForward();
    while (ElementListener* listener = it.GetAndStep()) {
      // The guard has just joined this same list and must not be reported to as a listener.
      if (listener != &guard) f(listener);
    }
  }
  auto it = GlobalElementListeners().IterateForward();
  while (ElementListenerGlobalLink* listener = it.GetAndStep()) {
    if (!guard.Get()) return false;
    f(static_cast<ElementListener*>(listener));
  }
  return guard.Get() != nullptr;
}

}  // namespace

// Runs from ~Element: the element is going anyway, so nothing guards it.
void InvokeOnElementDeleted(Element* element) {
  {
    // Weak pointers unlink themselves from this list while it is walked, so the iterator must step
    // on before each call.
    auto it = element->listeners_.IterateForward();
    while (ElementListener* listener = it.GetAndStep()) listener->OnElementDeleted(element);
  }
  auto it = GlobalElementListeners().IterateForward();
  while (ElementListenerGlobalLink* listener = it.GetAndStep())
    static_cast<ElementListener*>(listener)->OnElementDeleted(element);
}

bool InvokeOnElementDying(Element* element) {
  bool keep = false;
  // The |= does not short-circuit: later listeners are still told after one has answered true.
  ForEachListener(element, element->listeners_, [&](ElementListener* l) { keep |= l->OnElementDying(element); });
  return keep;
}

void InvokeOnElementAdded(Element* parent, Element* child) {
  // Walks the child's own listeners and the global ones; the parent's own are not told.
  ForEachListener(child, child->listeners_, [&](ElementListener* l) { l->OnElementAdded(parent, child); });
}

void InvokeOnElementRemoved(Element* parent, Element* child) {
  ForEachListener(child, child->listeners_, [&](ElementListener* l) { l->OnElementRemoved(parent, child); });
}

void InvokeOnElementFocusChanged(Element* element, bool focused) {
  ForEachListener(element, element->listeners_,
                  [&](ElementListener* l) { l->OnElementFocusChanged(element, focused); });
}

bool InvokeOnElementEvent(Element* element, const Event& event) {
  bool veto = false;
  bool alive = ForEachListener(element, element->listeners_,
                               [&](ElementListener* l) { veto |= l->OnElementEvent(element, event); });
  // A deleted element counts as vetoed, so a caller that honours the answer does not go on to use
  // it.
  return veto || !alive;
}

void WeakElementPointer::Set(Element* element) {
  if (element_ == element) return;
  if (element_) element_->RemoveListener(this);
  element_ = element;
  if (element_) element_->AddListener(this);
}

void WeakElementPointer::OnElementDeleted(Element* element) {
  // Set still calls RemoveListener on the element, which works because this is reached from within
  // its destructor.
  if (element == element_) Set(nullptr);
}

EventHandlerGroup::EventHandlerGroup(Element* owner) : owner_(owner) {
  if (owner) owner->AddEventHandlerGroup(this);
}

EventHandlerGroup::~EventHandlerGroup() {
  // Tells a running Handle that its group is gone, so that it returns without touching a member.
  if (destroyed_) *destroyed_ = true;
  if (Element* owner = owner_.Get()) owner->RemoveEventHandlerGroup(this);
}

// Handlers are tried in the order they were added. The target is kept as a bare pointer, which
// Handle compares but does not follow.
void EventHandlerGroup::Listen(EventType type, Filter filter, Element* target, NameId id, Handler handler) {
  entries_.push_back({type, filter, target, id, std::move(handler)});
}

bool EventHandlerGroup::Handle(const Event& event) {
  // A handler may delete the owner and with it this group (a member of the
  // owner): the walk ends there, as handled. It may also delete the target,
  // which id filters then no longer match.
  bool destroyed = false;
  // Handle can be entered again from a handler. The inner call then owns destroyed_ and passes a
  // deletion on to the outer one, so every level stops.
  bool* outer = destroyed_;
  destroyed_ = &destroyed;
  // A group made without an owner must not be taken for one whose owner was deleted.
  bool had_owner = owner_.Get() != nullptr;
  WeakElementPointer target(event.target);
  bool handled = false;
  // Walks by index and reads the size anew because a handler may add entries and move the vector;
  // those entries are tried in the same walk.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.type != event.type) continue;
    if (entry.filter == Filter::TargetId && (!target.Get() || target->GetId() != entry.id)) continue;
    if (entry.filter == Filter::Target && event.target != entry.target) continue;
    Handler handler = entry.handler;  // the handler may add entries
    handled = handler(event);
    if (destroyed) {
      if (outer) *outer = true;
      return true;
    }
    if (handled || (had_owner && !owner_.Get())) {
      handled = true;
      break;
    }
  }
  destroyed_ = outer;
  return handled;
}

void Element::AddEventHandlerGroup(EventHandlerGroup* group) { event_handler_groups_.AddLast(group); }

void Element::RemoveEventHandlerGroup(EventHandlerGroup* group) { event_handler_groups_.Remove(group); }

bool Element::OnEvent(const Event& event) {
  auto it = event_handler_groups_.IterateForward();
  while (EventHandlerGroup* group = it.GetAndStep()) {
    // Handle also answers true when the owner, this element, was deleted, so the loop must return
    // without stepping on.
    if (group->Handle(event)) return true;
  }
  return false;
}

}  // namespace vlq
