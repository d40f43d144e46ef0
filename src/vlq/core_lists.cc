/*
 * Creates each shared list or registry inside its accessor, so the first call finds it ready even
 * during the static initialisation of another source file, and the returned reference stays valid.
 */
#include "vlq/core_lists.h"

#include "vlq/animation.h"
#include "vlq/element_listener.h"
#include "vlq/value_group.h"

namespace vlq {

util::IntrusiveListOf<ElementListenerGlobalLink, ElementListenerGlobalTag>& GlobalElementListeners() {
  static auto* list = new util::IntrusiveListOf<ElementListenerGlobalLink, ElementListenerGlobalTag>;
  return *list;
}

util::IntrusiveListOf<Animation>& RunningAnimations() {
  static auto* list = new util::IntrusiveListOf<Animation>;
  return *list;
}

// Uses a separate link, so one animation can be on this list and on RunningAnimations together.
util::IntrusiveListOf<ElementAnimation, ElementAnimationLink>& ElementAnimations() {
  static auto* list = new util::IntrusiveListOf<ElementAnimation, ElementAnimationLink>;
  return *list;
}

ValueGroupRegistry& GetValueGroupRegistry() {
  static auto* registry = new ValueGroupRegistry;
  return *registry;
}

}  // namespace vlq
