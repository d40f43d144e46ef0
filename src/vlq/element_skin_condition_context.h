#pragma once

#include "vlq/skin_condition.h"

namespace vlq {

class Element;

// Answers skin conditions about one element, its parent, ancestors and
// siblings.
class ElementSkinConditionContext : public SkinConditionContext {
 public:
  explicit ElementSkinConditionContext(Element* element) : element_(element) {}
  bool GetCondition(SkinTarget target, const SkinConditionProperty& property) override;

  static bool GetCondition(Element* element, const SkinConditionProperty& property);

 private:
  Element* element_;
};

}  // namespace vlq
