/*
 * Holds one process-wide screen DPI and derives the wheel step from it: 120 gives 50 pixels.
 */
#include "vlq/screen_metrics.h"

namespace vlq {

namespace {
constexpr int kDefaultDpi = 96;
int screen_dpi = kDefaultDpi;
}  // namespace

int GetScreenDpi() { return screen_dpi; }
void SetScreenDpi(int dpi) { screen_dpi = dpi > 0 ? dpi : kDefaultDpi; }
int GetPixelsPerWheelLine() { return GetScreenDpi() * 40 / 96; }

}  // namespace vlq
