/*
 * Answers a skin condition in two steps: the target picks the element or its relatives, then the
 * static overload tests the property on the one picked. A missing parent or sibling, and an
 * unknown target or property, count as false. Names are compared as NameId values.
 */
#include "vlq/element_skin_condition_context.h"

#include "vlq/element.h"
#include "vlq/element_hooks.h"

namespace vlq {

namespace {

// The element is the given one or one of its ancestors.
bool IsOrContains(const Element* element, const Element* other) { return other && element->IsAncestorOf(other); }

}  // namespace

bool ElementSkinConditionContext::GetCondition(SkinTarget target, const SkinConditionProperty& property) {
  switch (target) {
    case SkinTarget::This:
      return GetCondition(element_, property);
    case SkinTarget::Parent:
      return element_->GetParent() && GetCondition(element_->GetParent(), property);
    case SkinTarget::Ancestors:
      // Starts at the parent, so the element itself does not count; one match is enough.
      for (Element* e = element_->GetParent(); e; e = e->GetParent()) {
        if (GetCondition(e, property)) return true;
      }
      return false;
    case SkinTarget::PrevSibling:
      return element_->GetPrevSibling() && GetCondition(element_->GetPrevSibling(), property);
    case SkinTarget::NextSibling:
      return element_->GetNextSibling() && GetCondition(element_->GetNextSibling(), property);
  }
  return false;
}

bool ElementSkinConditionContext::GetCondition(Element* element, const SkinConditionProperty& property) {
  uint32_t value = property.value;
  switch (property.property) {
    case SkinProperty::Skin:
      return element->GetSkinBg() == value;
    case SkinProperty::FormActive: {
      Element* form = element->GetParentForm();
      return form && form->GetState(ElementState::Selected);
    }
    case SkinProperty::Axis:
      return NameId(element->GetAxis() == Axis::Y ? "y" : "x") == value;
    case SkinProperty::Align: {
      // The alignment comes through a hook that may be unset and may return null; both mean no
      // match.
      auto name = GetFormHooks().tab_alignment_name;
      if (!element->IsInstanceOf(TabContainerTypeId()) || !name) return false;
      const char* align = name(element);
      return align && NameId(align) == value;
    }
    case SkinProperty::Id:
      return element->GetId() == value;
    case SkinProperty::State:
      // One shared bit is enough: a value of Pressed | Hovered matches an element that is just
      // hovered. A value of 0 matches nothing.
      return (uint32_t(element->GetAutoState()) & value) != 0;
    case SkinProperty::Value:
      // The cast lets negative values match by their bits: -1 equals 0xFFFFFFFF.
      return uint32_t(element->GetValue()) == value;
    case SkinProperty::Hover:
      // Unlike the Hovered state bit, this also holds for the ancestors of the hovered element.
      return IsOrContains(element, Element::hovered_element);
    case SkinProperty::Capture:
      return IsOrContains(element, Element::captured_element);
    case SkinProperty::Focus:
      return IsOrContains(element, Element::focused_element);
    case SkinProperty::Custom:
      return element->TestCustomSkinCondition(property);
  }
  return false;
}

}  // namespace vlq
