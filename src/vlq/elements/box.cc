/*
 * Registers the three plain widgets with the inflater under the names that layouts use, each with
 * ValueType::Null.
 */
#include "vlq/elements/box.h"

#include "vlq/elements/widget_inflater.h"

namespace vlq::elements {

void Box::RegisterInflater() { RegisterWidgetInflater<Box>("Box", ValueType::Null, false); }
void IconBox::RegisterInflater() { RegisterWidgetInflater<IconBox>("IconBox", ValueType::Null, false); }
void Separator::RegisterInflater() { RegisterWidgetInflater<Separator>("Separator", ValueType::Null, false); }

}  // namespace vlq::elements
