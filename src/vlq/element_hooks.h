#pragma once

#include "vlq/util/typed_object.h"

namespace vlq {

class Element;
class TooltipManager;

// Type ids of widget classes that the element core tests for before those
// classes exist; the classes answer these ids from their TypeIdOf.
util::TypedObject::TypeId FormTypeId();
util::TypedObject::TypeId DimmerTypeId();
util::TypedObject::TypeId TabContainerTypeId();

// What the core needs of forms and tab containers. The widget classes fill
// these in; without them nothing happens.
struct FormHooks {
  // Form::Activate on a pointer-down inside the form.
  void (*activate)(Element* form) = nullptr;
  // The form's remembered-focus pointer takes the element.
  void (*remember_focus)(Element* form, Element* element) = nullptr;
  // Whether the form's settings allow it to be activated.
  bool (*can_activate)(Element* form) = nullptr;
  // The tab container's alignment name: "left", "top", "right" or "bottom".
  const char* (*tab_alignment_name)(Element* tab_container) = nullptr;
};
FormHooks& GetFormHooks();

// The tooltip manager is made and deleted through these when they are set.
struct TooltipManagerHooks {
  TooltipManager* (*create)() = nullptr;
  void (*destroy)(TooltipManager* manager) = nullptr;
};
TooltipManagerHooks& GetTooltipManagerHooks();
TooltipManager* GetTooltipManager();

}  // namespace vlq
