/*
 * Starts opacity fades for forms and dimmers from the element listener hooks, and aborts an
 * element's animations when it is deleted.
 */
#include "vlq/element_animation_manager.h"

#include "vlq/animation.h"
#include "vlq/element_hooks.h"

namespace vlq {

namespace {

// Stays above 0 because IsHidden treats opacity 0 as hidden.
constexpr float kFadedOpacity = 0.001f;

bool IsFaded(Element* element) {
  return element->IsInstanceOf(FormTypeId()) || element->IsInstanceOf(DimmerTypeId());
}

}  // namespace

ElementAnimationManager& ElementAnimationManager::Get() {
  // Never destroyed, like the lists it sits in.
  static auto* manager = new ElementAnimationManager;
  return *manager;
}

void ElementAnimationManager::OnElementDeleted(Element* element) { AbortElementAnimations(element); }

// Returning true stops Die from deleting the element, so it remains in the tree while it fades
// out.
bool ElementAnimationManager::OnElementDying(Element* element) {
  if (!IsFaded(element)) return false;
  auto* animation = new OpacityElementAnimation(element, 1.0f, kFadedOpacity, true);
  animation->Start(AnimationCurve::Smooth);
  return true;
}

void ElementAnimationManager::OnElementAdded(Element* parent, Element* child) {
  (void)parent;
  if (!IsFaded(child)) return;
  auto* animation = new OpacityElementAnimation(child, kFadedOpacity, 1.0f, false);
  animation->Start(AnimationCurve::Smooth);
}

}  // namespace vlq
