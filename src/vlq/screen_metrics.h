#pragma once

namespace vlq {

// The horizontal DPI of the screen: what the host last set, 96 until then.
int GetScreenDpi();
// Set by the window layer, which knows the screen; a value <= 0 counts as 96.
void SetScreenDpi(int dpi);
// The scroll distance of one wheel line: DPI x 40 / 96.
int GetPixelsPerWheelLine();

}  // namespace vlq
