/*
 * Swaps the screen DPI, reading the old one in the initializer before the body overwrites it.
 */
#include "vlq/testing/scoped_screen_dpi.h"

#include "vlq/screen_metrics.h"

namespace vlq::testing {

ScopedScreenDpi::ScopedScreenDpi(int dpi) : previous_(GetScreenDpi()) { SetScreenDpi(dpi); }
ScopedScreenDpi::~ScopedScreenDpi() { SetScreenDpi(previous_); }

}  // namespace vlq::testing
