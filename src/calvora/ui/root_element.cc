/*
 * Forwards invalidation to window_, which is not owned and must still be alive.
 */
#include "calvora/ui/root_element.h"

#include "calvora/ui/window.h"

namespace cvr::ui {

RootElement::~RootElement() = default;

void RootElement::OnInvalidated() { window_->Invalidate(); }

}  // namespace cvr::ui
