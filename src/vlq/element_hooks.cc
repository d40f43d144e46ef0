/*
 * Supplies type ids, each the address of its own static char, and hook tables kept in
 * function-local statics, which are built on first use.
 */
#include "vlq/element_hooks.h"

#include "vlq/tooltip_manager.h"

namespace vlq {

namespace {
// The ids differ by address; the zero values play no part.
const char form_type = 0;
const char dimmer_type = 0;
const char tab_container_type = 0;
}  // namespace

util::TypedObject::TypeId FormTypeId() { return &form_type; }
util::TypedObject::TypeId DimmerTypeId() { return &dimmer_type; }
util::TypedObject::TypeId TabContainerTypeId() { return &tab_container_type; }

FormHooks& GetFormHooks() {
  static FormHooks hooks;
  return hooks;
}

TooltipManagerHooks& GetTooltipManagerHooks() {
  static TooltipManagerHooks hooks{&NewTooltipManager, &DeleteTooltipManager};
  return hooks;
}

}  // namespace vlq
