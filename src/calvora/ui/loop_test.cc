/*
 * Runs live loops and checks what callers of Loop rely on: the order of posts, one thread for each
 * loop, what quitting fires, and what becomes of functions that never run. Results written on a
 * loop thread are read on the test thread, so the tests wait on a fence, PostAndWait or
 * WaitForQuit before they look at them.
 */
#include "calvora/ui/loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "calvora/base/threading.h"
#include "calvora/ui/x11_loop.h"

namespace cvr::ui {
namespace {

TEST(LoopTest, PostsAndDelaysRunInOrderOnTheLoopThread) {
  auto loop = Loop::Create();
  std::mutex mutex;
  std::vector<uint64_t> order;
  std::vector<bool> on_loop;
  threading::Fence done;
  const uint64_t delays[] = {0, 1, 50};
  for (uint64_t delay : delays) {
    loop->PostDelayed(
        [&, delay] {
          std::lock_guard<std::mutex> lock(mutex);
          order.push_back(delay);
          on_loop.push_back(loop->is_on_loop_thread());
          // The third callback signals, so both vectors hold three entries before the test thread
          // compares them.
          if (order.size() == std::size(delays)) done.Signal();
        },
        delay);
  }
  done.Wait();
  EXPECT_EQ(order, (std::vector<uint64_t>{0, 1, 50}));
  EXPECT_EQ(on_loop, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(loop->is_on_loop_thread());
}

TEST(LoopTest, TwoLoopsRunTheirOwnPosts) {
  auto first = Loop::Create();
  auto second = Loop::Create();
  std::thread::id first_thread, second_thread;
  // Starts as true, so the final check passes only if the posted function really wrote false.
  bool first_on_second = true;
  first->PostAndWait([&] {
    first_thread = std::this_thread::get_id();
    first_on_second = second->is_on_loop_thread();
  });
  second->PostAndWait([&] { second_thread = std::this_thread::get_id(); });
  EXPECT_NE(first_thread, second_thread);
  EXPECT_FALSE(first_on_second);
}

TEST(LoopTest, QuitEndsThePumpWithoutOnQuit) {
  auto loop = Loop::Create();
  int quits = 0;
  loop->on_quit.AddListener([&](UIEvent*) { ++quits; });
  loop->Quit();
  loop->WaitForQuit();
  EXPECT_EQ(quits, 0);
}

TEST(LoopTest, SystemQuitFiresOnQuitOnceWithNoWindow) {
  auto loop = std::make_unique<X11Loop>();
  int quits = 0;
  // A non-null marker that is never dereferenced; the null check at the end then proves that the
  // listener stored the event's window.
  Window* window = reinterpret_cast<Window*>(1);
  loop->on_quit.AddListener([&](UIEvent* event) {
    ++quits;
    window = event->window();
  });
  loop->PostQuitMessage();
  loop->PostQuitMessage();
  loop->WaitForQuit();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(window, nullptr);
}

TEST(LoopTest, DestroyingFreesPendingDelaysUnrun) {
  auto loop = Loop::Create();
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  std::atomic<int> ran{0};
  loop->PostDelayed([token, &ran] { ++ran; }, 600000);
  loop->PostDelayed([token, &ran] { ++ran; }, UINT64_MAX);  // must not wrap to "now"
  // From here the two pending functions hold the only references, so watch expires once both have
  // been freed and not before.
  token.reset();
  // A short delay fires after any delay that came out shorter by mistake.
  threading::Fence fired;
  loop->PostDelayed([&] { fired.Signal(); }, 1);
  fired.Wait();
  loop->PostAndWait([] {});
  ASSERT_FALSE(watch.expired());
  loop.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(ran, 0);
}

TEST(LoopTest, PostAndWaitOnTheLoopThreadRunsInline) {
  auto loop = Loop::Create();
  bool inner_ran_first = false;
  loop->PostAndWait([&] {
    bool inner = false;
    // A nested call that queued its function would block the loop thread on work that only this
    // thread can do.
    loop->PostAndWait([&] { inner = true; });
    inner_ran_first = inner;
  });
  EXPECT_TRUE(inner_ran_first);
}

TEST(LoopTest, PostAndWaitAfterTheEndReturnsWithoutRunning) {
  auto loop = Loop::Create();
  loop->Quit();
  loop->WaitForQuit();
  bool ran = false;
  loop->PostAndWait([&] { ran = true; });
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace cvr::ui
