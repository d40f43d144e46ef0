// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "calvora/ui/gl/x_error_trap.h"

#include <string>

#include "calvora/ui/gl/gl_test_fixture.h"

namespace cvr::ui::gl {
namespace {

using XErrorTrapTest = GLWindowTest;

// A request on a window that does not exist: the server answers BadWindow.
void QueryMissingWindow(Display* display) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, 0x7FFFFFF, &attributes);
}

TEST_F(XErrorTrapTest, CatchesAndLogsErrorsInsteadOfEndingTheProcess) {
  ::testing::internal::CaptureStderr();
  {
    XErrorTrap outer(display_);
    {
      XErrorTrap inner(display_);
      QueryMissingWindow(display_);
      EXPECT_TRUE(inner.Failed());
      EXPECT_EQ(inner.error_code(), BadWindow);
    }
    // The inner trap took the error.
    EXPECT_FALSE(outer.Failed());
  }
  // Outside any trap the error is logged and the process goes on.
  QueryMissingWindow(display_);
  XSync(display_, False);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, ::testing::ContainsRegex("(!> [0-9A-F]{8} X error 3 .*\n){2}"));
}

}  // namespace
}  // namespace cvr::ui::gl
