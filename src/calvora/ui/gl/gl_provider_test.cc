// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include "calvora/ui/gl/gl_provider.h"

#include "calvora/ui/gl/gl_test_fixture.h"
#include "calvora/ui/immediate_drawer.h"

namespace cvr::ui::gl {
namespace {

using GLProviderTest = GLWindowTest;

TEST_F(GLProviderTest, ContextsShareTheProviderWindowsObjects) {
  SurfaceWindow window(display_, window_);
  auto provider = GLProvider::Create(&window);
  window.SetContext(provider->CreateContext(&window));
  GraphicsContext* first = window.context();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->provider(), provider.get());
  EXPECT_EQ(first->target_window(), &window);
  // Null pixels are enough: the test needs just the name, and glCreateTextures makes a real object
  // at once, without a bind.
  auto texture = first->immediate_drawer()->CreateTexture(1, 1, TextureFilter::kNearest, false,
                                                          nullptr);
  first->ClearCurrent();

  // The window already holds `first`, so the new context shares with it. glIsTexture asks
  // whichever context is current, here `second`, so true means the name is shared.
  auto second = provider->CreateContext(&window);
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(texture->handle)));
  second->ClearCurrent();

  auto offscreen = provider->CreateOffscreenContext();
  EXPECT_EQ(offscreen->immediate_drawer(), nullptr);
  EXPECT_EQ(offscreen->target_window(), &window);
  offscreen->MakeCurrent();
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(texture->handle)));
  offscreen->ClearCurrent();

  // No context is current by now, and deleting the texture needs one that knows its name.
  GraphicsContextLock lock(first);
  texture.reset();
}

}  // namespace
}  // namespace cvr::ui::gl
