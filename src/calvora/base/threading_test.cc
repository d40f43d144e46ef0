#include "calvora/base/threading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

namespace cvr::threading {
namespace {

std::string OsThreadName(uint32_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

TEST(Event, AutoResetReleasesOneWaitPerSet) {
  auto event = Event::CreateAutoReset();
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kTimeout);
  event->Set();
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kSuccess);
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kTimeout);
  event->Set();
  event->Reset();
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kTimeout);
  // With nobody waiting a pulse leaves nothing behind.
  event->Pulse();
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kTimeout);
}

TEST(Event, ManualResetStaysSignalled) {
  auto event = Event::CreateManualReset(true);
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kSuccess);
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kSuccess);
}

TEST(Fence, SignalBeforeWaitIsKept) {
  Fence fence;
  fence.Signal();
  fence.Wait();  // returns at once
  std::atomic<bool> done{false};
  auto thread = Thread::Create({}, [&] {
    fence.Wait();
    done = true;
  });
  ASSERT_NE(thread, nullptr);
  fence.Signal();
  ASSERT_EQ(Wait(thread.get(), false), WaitResult::kSuccess);
  EXPECT_TRUE(done);
}

TEST(Thread, FullNameIsKeptAndTheOsGetsFifteenBytes) {
  Fence started, finish;
  auto thread = Thread::Create({}, [&] {
    started.Signal();
    finish.Wait();
  });
  ASSERT_NE(thread, nullptr);
  started.Wait();
  thread->set_name("cvr::FileLogSink Writer");
  EXPECT_EQ(thread->name(), "cvr::FileLogSink Writer");
  EXPECT_EQ(OsThreadName(thread->id()), "cvr::FileLogSin");
  finish.Signal();
  Wait(thread.get(), false);
}

TEST(Thread, QueuedCallsRunOnlyInAlertableWaits) {
  auto wake = Event::CreateAutoReset();
  Fence parked;
  std::atomic<uint32_t> ran_on{0};
  std::atomic<bool> ran_before_alertable{false};
  auto thread = Thread::Create({}, [&] {
    parked.Signal();
    // Not alertable: the queued call must wait.
    Wait(wake.get(), false);
    ran_before_alertable = ran_on != 0;
    // Alertable: runs the call and reports it.
    while (Wait(wake.get(), true) != WaitResult::kUserCallback) {
    }
  });
  ASSERT_NE(thread, nullptr);
  parked.Wait();
  ASSERT_TRUE(thread->QueueCallback([&] { ran_on = CurrentThreadId(); }));
  wake->Set();
  ASSERT_EQ(Wait(thread.get(), false), WaitResult::kSuccess);
  EXPECT_FALSE(ran_before_alertable);
  EXPECT_EQ(ran_on, thread->id());
}

TEST(Thread, SuspendedThreadRunsAfterResume) {
  std::atomic<bool> ran{false};
  Thread::CreationParameters params;
  params.create_suspended = true;
  auto thread = Thread::Create(params, [&] { ran = true; });
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(thread->id(), 0u);
  uint32_t previous = 99;
  EXPECT_TRUE(thread->Suspend(&previous));
  EXPECT_EQ(previous, 1u);
  EXPECT_TRUE(thread->Resume(&previous));
  EXPECT_EQ(previous, 2u);
  EXPECT_FALSE(ran);
  EXPECT_EQ(Wait(thread.get(), false, std::chrono::milliseconds(0)), WaitResult::kTimeout);
  EXPECT_TRUE(thread->Resume());  // no out value
  ASSERT_EQ(Wait(thread.get(), false), WaitResult::kSuccess);
  EXPECT_TRUE(ran);
  // A running (here: finished) thread cannot be suspended.
  EXPECT_FALSE(thread->Suspend(&previous));
  EXPECT_EQ(previous, 0u);
}

TEST(Thread, TerminatingASuspendedThreadSkipsItsFunction) {
  std::atomic<bool> ran{false};
  Thread::CreationParameters params;
  params.create_suspended = true;
  auto thread = Thread::Create(params, [&] { ran = true; });
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(thread->Terminate(3));
  ASSERT_EQ(Wait(thread.get(), false), WaitResult::kSuccess);
  EXPECT_FALSE(ran);
}

TEST(Thread, CreationFailureIsLoggedAndAnswersNull) {
  Thread::CreationParameters params;
  params.stack_size = uint64_t(1) << 62;  // no address space holds this stack
  std::atomic<bool> ran{false};
  ::testing::internal::CaptureStderr();
  auto thread = Thread::Create(params, [&] { ran = true; });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(thread, nullptr);
  EXPECT_NE(err.find("!> "), std::string::npos) << err;
  EXPECT_NE(err.find("Unable to CreateThread: "), std::string::npos) << err;
  EXPECT_FALSE(ran);
}

TEST(Thread, AffinityMaskRoundTrips) {
  Fence finish;
  auto thread = Thread::Create({}, [&] { finish.Wait(); });
  ASSERT_NE(thread, nullptr);
  uint64_t mask = thread->affinity_mask();
  ASSERT_NE(mask, 0u);
  uint64_t lowest = mask & (~mask + 1);
  EXPECT_EQ(thread->set_affinity_mask(lowest), mask);
  EXPECT_EQ(thread->affinity_mask(), lowest);
  finish.Signal();
  Wait(thread.get(), false);
}

TEST(TimerQueue, FiresOnItsThreadAndDeletesPendingTimers) {
  TimerQueue queue;
  Fence fired;
  std::atomic<uint32_t> fired_on{0};
  queue.CreateTimer(std::chrono::milliseconds(0), [&] {
    fired_on = CurrentThreadId();
    fired.Signal();
  });
  fired.Wait();
  EXPECT_NE(fired_on, CurrentThreadId());

  auto later = queue.CreateTimer(std::chrono::hours(1), [] { ADD_FAILURE() << "deleted timer fired"; });
  EXPECT_TRUE(queue.DeleteTimer(later));
  EXPECT_FALSE(queue.DeleteTimer(later));
}

}  // namespace
}  // namespace cvr::threading
