/*
 * Checks the scoped lock against a fake context that logs M and C for its two calls, so one string
 * shows both their number and order.
 */
#include "calvora/ui/graphics_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cvr::ui {
namespace {

// Records MakeCurrent and ClearCurrent calls.
class FakeContext : public GraphicsContext {
 public:
  FakeContext() : GraphicsContext(nullptr, nullptr) {}

  ImmediateDrawer* immediate_drawer() override { return nullptr; }
  bool is_current() override { return current; }
  bool MakeCurrent() override {
    calls += 'M';
    current = true;
    return true;
  }
  void ClearCurrent() override {
    calls += 'C';
    current = false;
  }
  void BeginSwap() override {}
  void EndSwap() override {}

  bool current = false;
  std::string calls;
};

TEST(GraphicsContextLockTest, ClearsOnlyWhatItMadeCurrent) {
  struct Case {
    const char* name;
    bool current_before;
    int depth;
    const char* calls;
  };
  const Case cases[] = {
      {"NotCurrent", false, 1, "MC"},
      {"AlreadyCurrent", true, 1, ""},
      {"NestedNotCurrent", false, 3, "MC"},
      {"NestedCurrent", true, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeContext context;
    context.current = c.current_before;
    // Holds several locks at once by recursion. At depth 3 from not current, the outermost lock
    // logs M, the two inner ones find the context current and do nothing, and the outermost logs C
    // last.
    std::function<void(int)> nest = [&](int depth) {
      GraphicsContextLock lock(&context);
      EXPECT_TRUE(context.is_current());
      if (depth > 1) {
        nest(depth - 1);
      }
      // The inner lock has ended by now and must have left the context current.
      EXPECT_TRUE(context.is_current());
    };
    nest(c.depth);
    EXPECT_EQ(context.calls, c.calls);
    EXPECT_EQ(context.is_current(), c.current_before);
  }
}

}  // namespace
}  // namespace cvr::ui
