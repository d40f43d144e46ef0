/*
 * Turns pointer moves into delayed messages that show and hide one tooltip at a time.
 * OnElementEvent posts a show message when the pointer reaches a newly tipped element;
 * OnMessageReceived creates the form if that element is still the tipped one, then posts the
 * message that will hide it. last_tipped_ carries the tipped element from one move to the next,
 * and tooltip_ holds the current form. Messages hold plain element pointers, so those about a
 * closed form or a deleted element are dropped.
 */
#include "vlq/tooltip_manager.h"

#include <cstdlib>

#include "vlq/tooltip_form.h"

namespace vlq {

namespace {

const NameId kShowId("TooltipManager.show");
const NameId kHideId("TooltipManager.hide");

// The first of the hovered element and its ancestors with a tooltip text.
Element* TippedElement() {
  for (Element* element = Element::hovered_element; element; element = element->GetParent()) {
    if (!element->GetTooltip().empty()) return element;
  }
  return nullptr;
}

Element* MessageElement(Message* message) {
  if (!message->data) return nullptr;
  auto* param = util::SafeCast<TTMsgParam>(message->data->value1.GetObject());
  return param ? param->element : nullptr;
}

// The pointer's last move point in root coordinates, the offset added.
void PointerInRoot(int& x, int& y) {
  x = Element::pointer_move_x;
  y = Element::pointer_move_y;
  if (Element::hovered_element) Element::hovered_element->LocalToRoot(x, y);
  y += TooltipManager::kPointOffsetY;
}

}  // namespace

TooltipManager::TooltipManager() { AddGlobalListener(this); }

TooltipManager::~TooltipManager() {
  CloseTooltip(true);
  DeleteAllMessages();
}

TooltipForm* TooltipManager::GetTooltip() const { return static_cast<TooltipForm*>(tooltip_.Get()); }

void TooltipManager::Post(NameId id, Element* element, uint32_t delay_ms) {
  auto* data = new MessageData;
  data->value1.SetObject(new TTMsgParam(element));
  PostMessageDelayed(id, data, delay_ms);
}

// A null element matches every message with the id.
void TooltipManager::DeleteMessagesAbout(NameId id, const Element* element) {
  using HandlerEntry = util::IntrusiveListEntryOf<Message, MessageHandlerLink>;
  Message* message = GetMessageById(id);
  while (message) {
    // Read first, since the message may be deleted below.
    Message* next = static_cast<HandlerEntry*>(message)->GetNext();
    if (message->id == id && (!element || MessageElement(message) == element)) DeleteMessage(message);
    message = next;
  }
}

void TooltipManager::CloseTooltip(bool drop_pending_shows) {
  if (Element* form = tooltip_.Get()) {
    // Cleared before Die, so a call back into CloseTooltip during it finds no form to close again.
    tooltip_.Set(nullptr);
    // A stale hide could otherwise close a later tooltip at the same address.
    DeleteMessagesAbout(kHideId, form);
    form->Die();
  }
  if (drop_pending_shows) DeleteMessagesAbout(kShowId, nullptr);
}

bool TooltipManager::OnElementEvent(Element*, const Event& event) {
  if (event.type != EventType::PointerMove || Element::captured_element) {
    CloseTooltip(true);
    return false;
  }
  Element* tipped = TippedElement();
  // Only a change of tipped element starts the delay; further moves over the same one neither
  // restart it nor post again.
  if (tipped && tipped != last_tipped_.Get()) Post(kShowId, tipped, kShowDelayMs);
  if (tipped && tipped == last_tipped_.Get()) {
    if (TooltipForm* form = GetTooltip()) {
      // The move point belongs to the hovered element, which may be a child
      // of the tipped one.
      int x, y;
      PointerInRoot(x, y);
      // Both points include the vertical offset, so it cancels out: a tooltip shown with the
      // pointer at x 130 stays at 170 and closes at 171.
      if (std::abs(form->show_x() - x) > kHideDistance || std::abs(form->show_y() - y) > kHideDistance)
        CloseTooltip(true);
    }
  }
  if (!tipped) CloseTooltip(true);
  // Null once the pointer is off tipped elements, so coming back to the same one posts a new show
  // message.
  last_tipped_.Set(tipped);
  return false;
}

void TooltipManager::OnElementDeleted(Element* element) {
  // Messages about a deleted element would carry a dangling pointer.
  DeleteMessagesAbout(kShowId, element);
  DeleteMessagesAbout(kHideId, element);
}

void TooltipManager::OnMessageReceived(Message* message) {
  Element* element = MessageElement(message);
  if (message->id == kShowId) {
    // The pointer may have reached another tipped element during the delay; the message then
    // lapses.
    if (!element || element != TippedElement()) return;
    CloseTooltip(false);
    auto* form = new TooltipForm(element);
    tooltip_.Set(form);
    int x, y;
    PointerInRoot(x, y);
    form->Show(x, y);
    Post(kHideId, form, kShowDurationMs);
  } else if (message->id == kHideId) {
    if (element && element == tooltip_.Get()) CloseTooltip(false);
  }
}

TooltipManager* NewTooltipManager() { return new TooltipManager; }
void DeleteTooltipManager(TooltipManager* manager) { delete manager; }

}  // namespace vlq
