/*
 * Checks the threading layer from outside, with real threads and the kernel's own view of them.
 * Zero-timeout waits poll whether an object is signalled, while fences, atomics and short spins
 * bring two threads to a known point before a check. Thread functions capture locals of the test
 * by reference, so a test that starts a thread ends by waiting for it, which keeps those locals
 * alive while the function runs. Where a count is handed back, the variable often starts at 99, a
 * value no check expects, so an unwritten result shows up.
 */
#include "calvora/base/threading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace cvr::threading {
namespace {

// Reads the kernel's copy of the name, so a check does not depend on what the Thread object
// remembers. getline drops the newline that ends the file; a thread that is gone gives an empty
// string.
std::string OsThreadName(uint32_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// Whether the thread sits in the futex system call (number 202) now.
bool InFutexCall(uint32_t tid) {
  // The first field is a system call number only while the thread is blocked in one; for a running
  // thread it is the word "running". It is therefore read as text, and 202 means futex on x86-64
  // only.
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number;
  return (in >> number) && number == "202";
}

TEST(Event, AutoResetReleasesOneWaitPerSet) {
  auto event = Event::CreateAutoReset();
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kTimeout);
  event->Set();
  EXPECT_EQ(Wait(event.get(), false, std::chrono::milliseconds(0)), WaitResult::kSuccess);
  // The wait before this one used up the signal, so the same poll now times out.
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
    // The first signal was consumed above, so this wait needs the second one. It may come before
    // or after the thread gets here, since the fence keeps it.
    fence.Wait();
    done = true;
  });
  ASSERT_NE(thread, nullptr);
  fence.Signal();
  ASSERT_EQ(Wait(thread.get(), false), WaitResult::kSuccess);
  EXPECT_TRUE(done);
}

TEST(Thread, FullNameIsKeptAndTheOsGetsFifteenBytes) {
  // `started` shows that the thread is running before it is named; `finish` keeps it alive,
  // because its /proc entry disappears when it ends.
  Fence started, finish;
  auto thread = Thread::Create({}, [&] {
    started.Signal();
    finish.Wait();
  });
  ASSERT_NE(thread, nullptr);
  started.Wait();
  thread->set_name("cvr::FileLogSink Writer");
  EXPECT_EQ(thread->name(), "cvr::FileLogSink Writer");
  // The full name has 23 bytes: "cvr::" takes 5 of the 15 that fit, leaving 10 for "FileLogSin".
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
  // The call must be queued before the event is set. Once the plain wait returns, the call is then
  // certain to be pending, so `ran_before_alertable` tests something and the alertable wait has a
  // call to run.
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
  // The count goes from 1 at creation to 2 here, back to 1 with the first Resume, and to 0 with
  // the second, which lets the function start.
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
  // `previous` still held 2 from the earlier Resume, so this zero was written by the failed
  // Suspend.
  EXPECT_EQ(previous, 0u);
}

// A suspended thread does nothing at all: once Suspend has returned, a
// counter it spins on stays where it is for as long as the count is above
// zero, and moves again after the last Resume.
TEST(Thread, RunningThreadStandsStillWhileSuspended) {
  std::atomic<uint64_t> counter{0};
  std::atomic<bool> stop{false};
  auto thread = Thread::Create({}, [&] {
    while (!stop) counter.fetch_add(1);
  });
  ASSERT_NE(thread, nullptr);
  while (counter == 0) std::this_thread::yield();
  uint32_t previous = 99;
  EXPECT_TRUE(thread->Suspend(&previous));
  EXPECT_EQ(previous, 0u);
  EXPECT_TRUE(thread->Suspend(&previous));
  EXPECT_EQ(previous, 1u);
  // Reading the counter once is enough, because Suspend returns only after the thread is parked; a
  // later increment would mean it was still running.
  const uint64_t parked_at = counter;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(counter, parked_at);
  EXPECT_TRUE(thread->Resume(&previous));
  EXPECT_EQ(previous, 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(counter, parked_at);  // one suspend is still in force
  EXPECT_TRUE(thread->Resume(&previous));
  EXPECT_EQ(previous, 1u);
  while (counter == parked_at) std::this_thread::yield();
  EXPECT_TRUE(thread->Resume(&previous));  // nothing left to take off
  EXPECT_EQ(previous, 0u);
  stop = true;
  ASSERT_EQ(Wait(thread.get(), false), WaitResult::kSuccess);
  EXPECT_FALSE(thread->Suspend(&previous));
  EXPECT_EQ(previous, 0u);
}

// A thread suspended inside a blocking wait stays parked when the wait's
// event comes, and finishes the wait once resumed.
TEST(Thread, ThreadSuspendedInAWaitGoesOnAfterResume) {
  auto event = Event::CreateAutoReset();
  std::atomic<bool> waiting{false}, woke{false};
  auto thread = Thread::Create({}, [&] {
    waiting = true;
    // `waiting` is set just before this call, so the suspend may land shortly before the wait or
    // inside it. In both cases `woke` must stay false until the resume.
    Wait(event.get(), false);
    woke = true;
  });
  ASSERT_NE(thread, nullptr);
  while (!waiting) std::this_thread::yield();
  EXPECT_TRUE(thread->Suspend());
  event->Set();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woke);
  EXPECT_TRUE(thread->Resume());
  ASSERT_EQ(Wait(thread.get(), false), WaitResult::kSuccess);
  EXPECT_TRUE(woke);
}

TEST(Thread, ThreadSuspendsItselfUntilResumed) {
  // The new thread can run before Create's result is stored in `thread`, so it spins until the
  // pointer is published here.
  std::atomic<Thread*> self{nullptr};
  std::atomic<bool> before{false}, after{false};
  std::atomic<uint32_t> previous{99};
  auto thread = Thread::Create({}, [&] {
    while (!self) std::this_thread::yield();
    before = true;
    uint32_t count = 99;
    self.load()->Suspend(&count);
    previous = count;
    after = true;
  });
  ASSERT_NE(thread, nullptr);
  self = thread.get();
  // Its first blocking call after `before` is the wait of its park.
  while (!before || !InFutexCall(thread->id())) std::this_thread::yield();
  // Waiting for the park first matters: a Resume that came before the thread's own Suspend would
  // find a count of zero and take nothing off, leaving the thread parked for good.
  EXPECT_FALSE(after);
  uint32_t count = 99;
  EXPECT_TRUE(thread->Resume(&count));
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(Wait(thread.get(), false), WaitResult::kSuccess);
  EXPECT_TRUE(after);
  EXPECT_EQ(previous, 0u);
}

TEST(Thread, TerminatingASuspendedThreadSkipsItsFunction) {
  std::atomic<bool> ran{false};
  Thread::CreationParameters params;
  params.create_suspended = true;
  auto thread = Thread::Create(params, [&] { ran = true; });
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(thread->Terminate(3));
  // A terminated thread still becomes signalled, so waiting for it does not hang although its
  // function never ran.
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
  // Isolates the lowest set bit: for a mask of 1100 in binary, ~mask + 1 ends in 0100, and the AND
  // leaves 0100. The thread is thus pinned to a processor it was already allowed to use.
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
    // Stored before the signal, so the test reads the final id once its wait returns.
    fired_on = CurrentThreadId();
    fired.Signal();
  });
  fired.Wait();
  EXPECT_NE(fired_on, CurrentThreadId());

  // An hour is far longer than the test runs, so the timer is still pending when deleted; the
  // second delete finds nothing and answers false.
  auto later = queue.CreateTimer(std::chrono::hours(1), [] { ADD_FAILURE() << "deleted timer fired"; });
  EXPECT_TRUE(queue.DeleteTimer(later));
  EXPECT_FALSE(queue.DeleteTimer(later));
}

}  // namespace
}  // namespace cvr::threading
