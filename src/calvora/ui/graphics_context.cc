/*
 * Makes a context current for a scope and clears it afterwards only if the lock itself made it
 * current.
 */
#include "calvora/ui/graphics_context.h"

namespace cvr::ui {

GraphicsContextLock::GraphicsContextLock(GraphicsContext* context)
    : context_(context), was_current_(context->is_current()) {
  if (!was_current_) {
    context_->MakeCurrent();
  }
}

GraphicsContextLock::~GraphicsContextLock() {
  if (!was_current_) {
    context_->ClearCurrent();
  }
}

}  // namespace cvr::ui
