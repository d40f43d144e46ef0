#pragma once

namespace cvr::ui {

class Clipboard;

// Puts the toolkit's clipboard over a window layer clipboard (not owned;
// used on the toolkit loop's thread only); null brings the toolkit's
// in-memory clipboard back.
void ConnectToolkitClipboard(Clipboard* clipboard);

}  // namespace cvr::ui
