#pragma once

namespace vlq {

namespace graphics {
class Renderer;
}

// Starts the toolkit: stores the renderer, creates the singletons and
// registers the inflaters. Called only while the toolkit is not started.
bool InitializeCore(graphics::Renderer* renderer);
// Stops it; nothing happens when it was not started.
void ShutdownCore();

}  // namespace vlq
