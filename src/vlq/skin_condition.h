/*
 * Describes a question a skin can ask about an element or one of its neighbours. A SkinCondition
 * pairs a target with a property and a value, and a SkinConditionContext supplies the answer from
 * outside the skin.
 */
#pragma once

#include <cstdint>

#include "vlq/name_id.h"

namespace vlq {

enum class SkinTarget { This = 0, Parent = 1, Ancestors = 2, PrevSibling = 3, NextSibling = 4 };

enum class SkinProperty {
  Skin = 0,
  FormActive = 1,
  Axis = 2,
  Align = 3,
  Id = 4,
  State = 5,
  Value = 6,
  Hover = 7,
  Capture = 8,
  Focus = 9,
  Custom = 10,
};

struct SkinConditionProperty {
  SkinProperty property = SkinProperty::Skin;
  NameId custom;
  uint32_t value = 0;
};

struct SkinCondition {
  SkinTarget target = SkinTarget::This;
  SkinConditionProperty property;
  // Turns the test round: the condition then holds when the target's property differs from the
  // value.
  bool not_equal = false;
};

// Answers skin conditions about one element and its neighbours.
class SkinConditionContext {
 public:
  virtual ~SkinConditionContext() = default;
  virtual bool GetCondition(SkinTarget target, const SkinConditionProperty& property) = 0;
};

}  // namespace vlq
