#pragma once

#include <cstdint>

#include "vlq/element_listener.h"
#include "vlq/message_handler.h"
#include "vlq/util/typed_object.h"

namespace vlq {

class TooltipForm;

// The element a tooltip message is about: the one to tip for a show
// message, the tooltip form for a hide message.
class TTMsgParam : public util::TypedObject {
 public:
  VLQ_TYPED_OBJECT(TTMsgParam, util::TypedObject)
  explicit TTMsgParam(Element* element) : element(element) {}
  Element* element;
};

// Watches every element's events: resting the pointer on an element with a
// tooltip text shows it after a delay; it goes after a while, when the
// pointer wanders off, or on any other input.
class TooltipManager : public ElementListenerGlobalLink, public MessageHandler {
 public:
  static constexpr int kPointOffsetY = 20;
  static constexpr uint32_t kShowDelayMs = 700;
  static constexpr uint32_t kShowDurationMs = 5000;
  static constexpr int kHideDistance = 40;

  TooltipManager();
  ~TooltipManager() override;

  bool OnElementEvent(Element* element, const Event& event) override;
  void OnElementDeleted(Element* element) override;
  void OnMessageReceived(Message* message) override;

  // The shown tooltip, or null.
  TooltipForm* GetTooltip() const;

 private:
  // Closes a shown tooltip with its pending hide message; with
  // drop_pending_shows also every waiting show message.
  void CloseTooltip(bool drop_pending_shows);
  void DeleteMessagesAbout(NameId id, const Element* element);
  void Post(NameId id, Element* element, uint32_t delay_ms);

  // Weak: the form closes itself in several ways and is deleted after its fade.
  WeakElementPointer tooltip_;
  WeakElementPointer last_tipped_;
};

// What start-up creates and shutdown deletes.
TooltipManager* NewTooltipManager();
void DeleteTooltipManager(TooltipManager* manager);

}  // namespace vlq
