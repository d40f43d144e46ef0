#pragma once

namespace cvr::ui::gl {

// Load GL's and GLX's entry points and extension flags; with a context
// current only. GLEW's GLX header, which these need, turns GLX 1.3 calls
// into pointers that stay null until then, so no other unit includes it.
bool InitializeGlew();
bool InitializeGlxew();

}  // namespace cvr::ui::gl
