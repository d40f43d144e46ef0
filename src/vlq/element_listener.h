#pragma once

#include <functional>
#include <vector>

#include "vlq/element.h"
#include "vlq/event.h"
#include "vlq/util/intrusive_list.h"

namespace vlq {

struct ElementListenerLink;
struct ElementListenerGlobalTag;

// Watches elements: an element's own listeners hear about that element, the
// global ones about every element. Leaving a list on destruction is automatic.
class ElementListener : public util::IntrusiveListEntryOf<ElementListener, ElementListenerLink> {
 public:
  ElementListener() = default;
  ElementListener(const ElementListener&) = delete;
  ElementListener& operator=(const ElementListener&) = delete;
  virtual ~ElementListener();

  virtual void OnElementDeleted(Element* element) { (void)element; }
  // True keeps the element alive and dying.
  virtual bool OnElementDying(Element* element) { (void)element; return false; }
  virtual void OnElementAdded(Element* parent, Element* child) { (void)parent, (void)child; }
  virtual void OnElementRemoved(Element* parent, Element* child) { (void)parent, (void)child; }
  virtual void OnElementFocusChanged(Element* element, bool focused) { (void)element, (void)focused; }
  // True vetoes the event.
  virtual bool OnElementEvent(Element* element, const Event& event) { (void)element, (void)event; return false; }

  void UnlinkFromElement();
};

// A listener that can also sit in the global list.
class ElementListenerGlobalLink : public ElementListener,
                                  public util::IntrusiveListEntryOf<ElementListenerGlobalLink, ElementListenerGlobalTag> {
 public:
  ~ElementListenerGlobalLink() override;
  static void AddGlobalListener(ElementListenerGlobalLink* listener);
  static void RemoveGlobalListener(ElementListenerGlobalLink* listener);
  bool IsGlobal() const;
};

void InvokeOnElementDeleted(Element* element);
bool InvokeOnElementDying(Element* element);
void InvokeOnElementAdded(Element* parent, Element* child);
void InvokeOnElementRemoved(Element* parent, Element* child);
void InvokeOnElementFocusChanged(Element* element, bool focused);
bool InvokeOnElementEvent(Element* element, const Event& event);

// Points at an element until that element is deleted.
class WeakElementPointer : public ElementListener {
 public:
  WeakElementPointer() = default;
  explicit WeakElementPointer(Element* element) { Set(element); }
  ~WeakElementPointer() override { Set(nullptr); }

  void Set(Element* element);
  Element* Get() const { return element_; }
  Element* operator->() const { return element_; }
  explicit operator bool() const { return element_ != nullptr; }

  void OnElementDeleted(Element* element) override;

 private:
  Element* element_ = nullptr;
};

// Event handlers bound to an owner element; its default OnEvent runs them.
class EventHandlerGroup : public util::IntrusiveListEntryOf<EventHandlerGroup> {
 public:
  using Handler = std::function<bool(const Event&)>;
  enum class Filter : uint8_t { Any = 0, TargetId = 1, Target = 2 };

  explicit EventHandlerGroup(Element* owner);
  EventHandlerGroup(const EventHandlerGroup&) = delete;
  EventHandlerGroup& operator=(const EventHandlerGroup&) = delete;
  ~EventHandlerGroup();

  void Listen(EventType type, Filter filter, Element* target, NameId id, Handler handler);
  void ListenChanged(Element* target, Handler handler) {
    Listen(EventType::Changed, Filter::Target, target, NameId(), std::move(handler));
  }
  // Runs the first matching handlers until one answers true.
  bool Handle(const Event& event);
  Element* owner() const { return owner_.Get(); }

 private:
  struct Entry {
    EventType type;
    Filter filter;
    Element* target;
    NameId id;
    Handler handler;
  };
  WeakElementPointer owner_;
  std::vector<Entry> entries_;
  bool* destroyed_ = nullptr;  // set while Handle runs, told when the group goes
};

}  // namespace vlq
