#pragma once

#include "vlq/util/intrusive_list.h"

namespace vlq {

class Animation;
class ElementAnimation;
class ElementListenerGlobalLink;
struct ElementListenerGlobalTag;
struct ElementAnimationLink;
class ValueGroupRegistry;

// The process-wide lists of the element core. They are made on first use and
// never destroyed: the host may end the process while elements and
// animations are alive, and no static destructor may reach them then.
util::IntrusiveListOf<ElementListenerGlobalLink, ElementListenerGlobalTag>& GlobalElementListeners();
util::IntrusiveListOf<Animation>& RunningAnimations();
util::IntrusiveListOf<ElementAnimation, ElementAnimationLink>& ElementAnimations();
ValueGroupRegistry& GetValueGroupRegistry();

}  // namespace vlq
