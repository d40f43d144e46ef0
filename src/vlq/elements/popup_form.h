#pragma once

#include "vlq/element_listener.h"
#include "vlq/elements/form.h"
#include "vlq/popup_alignment.h"

namespace vlq::elements {

// A form without title parts that belongs to a target element. It closes
// itself on Escape, when the target goes away, and when focus or a press
// lands outside it (and outside popups opened from it).
class PopupForm : public Form, public ElementListenerGlobalLink {
 public:
  VLQ_TYPED_OBJECT(PopupForm, Form)

  explicit PopupForm(Element* target);
  ~PopupForm() override;

  Element* GetEventParent() override { return target_.Get(); }
  bool OnEvent(const Event& event) override;
  Element* GetTarget() const { return target_.Get(); }

  void OnElementDeleted(Element* element) override;
  bool OnElementDying(Element* element) override;
  void OnElementFocusChanged(Element* element, bool focused) override;
  bool OnElementEvent(Element* element, const Event& event) override;

 private:
  // Whether walking event parents from the element reaches this popup.
  bool IsEventChild(Element* element);

  WeakElementPointer target_;
};

}  // namespace vlq::elements
