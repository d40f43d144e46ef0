#pragma once

#include "vlq/element_listener.h"

namespace vlq {

// Fades forms and dimmers in when they are added and out when they die.
class ElementAnimationManager : public ElementListenerGlobalLink {
 public:
  void OnElementDeleted(Element* element) override;
  bool OnElementDying(Element* element) override;
  void OnElementAdded(Element* parent, Element* child) override;

  static ElementAnimationManager& Get();
};

}  // namespace vlq
