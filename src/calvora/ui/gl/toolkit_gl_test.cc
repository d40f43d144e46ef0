// GoogleTest and the toolkit come before the X headers, whose macros (None)
// they would trip on.
#include <gtest/gtest.h>

#include "calvora/ui/root_element.h"
#include "vlq/graphics/renderer.h"

#include <memory>
#include <vector>

#include "calvora/base/threading.h"
#include "calvora/ui/gl/gl_context.h"
#include "calvora/ui/gl/gl_provider.h"
#include "calvora/ui/loop.h"
#include "calvora/ui/window.h"

namespace cvr::ui::gl {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Fills its whole rectangle, clipped to its top half.
class HalfFill : public vlq::Element {
 public:
  void OnPaint(const vlq::PaintParams&) override {
    vlq::graphics::Renderer* renderer = vlq::graphics::GetRenderer();
    // For the 80 by 100 child below, the clip is 80 by 50, so only window rows 60 to 109 turn red
    // though the fill covers all 100. The replaced clip is put back at the end.
    vlq::Rect old = renderer->SetLocalClipRect(vlq::Rect(0, 0, GetRect().w, GetRect().h / 2), true);
    renderer->DrawRectFill(vlq::Rect(0, 0, GetRect().w, GetRect().h), vlq::Color(255, 0, 0));
    renderer->SetLocalClipRect(old, false);
  }
};

// The toolkit draws into the window's frame through its GL context, its
// top-down clip turned into GL's bottom-up scissor.
TEST(ToolkitGLTest, TheTreeIsDrawnClippedBeforeThePaintedListeners) {
  auto loop = Loop::Create();
  auto window = Window::Create(loop.get(), L"toolkit gl test");
  bool created = false;
  loop->PostAndWait([&] { created = window->OnCreate(); });
  ASSERT_TRUE(created);
  window->Resize(kWidth, kHeight);

  std::unique_ptr<GraphicsProvider> provider;
  // The context is made on the loop thread because painting uses it there.
  loop->PostAndWait([&] {
    provider = GLProvider::Create(window.get());
    window->SetContext(provider->CreateContext(window.get()));
  });
  ASSERT_NE(window->root_element(), nullptr) << "the toolkit started";

  auto pixel = [&](int x, int y) {
    std::vector<uint8_t> rgba(4);
    // Needs the context current, so it is called only from the paint listener. At a height of 240,
    // row 70 from the top is GL's row 169.
    glReadBuffer(GL_BACK);
    glReadPixels(x, window->height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  };
  std::vector<uint8_t> top, bottom, outside;
  threading::Fence painted;
  loop->PostAndWait([&] {
    auto* fill = new HalfFill;
    window->root_element()->AddChild(fill);
    fill->SetRect(vlq::Rect(100, 60, 80, 100));
    window->on_painted.AddListener([&](UIEvent*) {
      // Later paints must not sample again: the test thread reads these vectors once the fence is
      // signalled.
      if (!top.empty()) return;
      // The three points lie in the visible half, in the half that is clipped away, and left of
      // the element.
      top = pixel(140, 70);
      bottom = pixel(140, 150);
      outside = pixel(60, 70);
      painted.Signal();
    });
    window->Invalidate();
  });
  painted.Wait();

  const std::vector<uint8_t> red = {255, 0, 0, 255};
  EXPECT_EQ(top, red);
  EXPECT_NE(bottom, red) << "below the clip";
  EXPECT_NE(outside, red);
  EXPECT_EQ(bottom, outside) << "the clear colour";

  loop->PostAndWait([&] {
    // The window goes before the provider that made its context.
    window.reset();
    provider.reset();
  });
}

}  // namespace
}  // namespace cvr::ui::gl
