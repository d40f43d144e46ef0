#include "calvora/ui/gl/glew_init.h"

#include <GL/glew.h>
#include <GL/glxew.h>

namespace cvr::ui::gl {

bool InitializeGlew() {
  // Experimental mode would report entry points the driver lacks (bindless
  // textures, for one) as present.
  glewExperimental = GL_FALSE;
  return glewInit() == GLEW_OK;
}

bool InitializeGlxew() { return glxewInit() == GLEW_OK; }

}  // namespace cvr::ui::gl
