/*
 * Checks the toolkit timer with a fake clock and a loop that records delayed posts, so no real
 * time passes. Tests post messages, move the clock, run the recorded posts and compare the
 * deliveries with the timer left armed. The timer hook and the toolkit loop are global, so the
 * fixture sets both and clears them again.
 */
#include "calvora/ui/toolkit_timer.h"

#include <gtest/gtest.h>

#include "calvora/ui/hosting_test_support.h"
#include "vlq/message_handler.h"
#include "vlq/testing/fake_clock.h"

namespace cvr::ui {
namespace {

using testing::RecordingLoop;

class Counter : public vlq::MessageHandler {
 public:
  void OnMessageReceived(vlq::Message*) override {
    ++received;
    // Posting from inside the delivery makes the message repeat; a repeat_ms of 0 ends the chain.
    if (repeat_ms) PostMessageDelayed(vlq::NameId(1), nullptr, repeat_ms);
  }
  int received = 0;
  uint32_t repeat_ms = 0;
};

class ToolkitTimerTest : public ::testing::Test {
 protected:
  ToolkitTimerTest() {
    InstallToolkitTimerHook();
    set_toolkit_loop(&loop_);
  }
  ~ToolkitTimerTest() override {
    set_toolkit_loop(nullptr);
    vlq::SetMessageTimerHook(nullptr);
  }

  vlq::testing::FakeClock clock_;
  RecordingLoop loop_;
  Counter handler_;
};

TEST_F(ToolkitTimerTest, AMessageDueInThePastIsDeliveredOnTheNextTurn) {
  // A due time before now must give a delay of 0; subtracting the unsigned times directly would
  // wrap to a huge delay.
  handler_.PostMessageOnTime(vlq::NameId(1), nullptr, clock_.now() - 1000);
  ASSERT_EQ(loop_.posted.size(), 1u);
  EXPECT_EQ(loop_.posted[0].delay_ms, 0u);
  EXPECT_EQ(handler_.received, 0);
  loop_.RunPosted();
  EXPECT_EQ(handler_.received, 1);
  EXPECT_TRUE(loop_.posted.empty()) << "an empty queue needs no timer";
}

TEST_F(ToolkitTimerTest, ATimerFiringEarlyDeliversNothingAndRearms) {
  handler_.PostMessageDelayed(vlq::NameId(1), nullptr, 100);
  ASSERT_EQ(loop_.posted.size(), 1u);
  EXPECT_EQ(loop_.posted[0].delay_ms, 100u);

  // Only 40 of the 100 ms have passed, so the fire delivers nothing and arms a timer for the
  // remaining 60.
  clock_.Advance(40);
  loop_.RunPosted();
  EXPECT_EQ(handler_.received, 0);
  ASSERT_EQ(loop_.posted.size(), 1u);
  EXPECT_EQ(loop_.posted[0].delay_ms, 60u);

  clock_.Advance(60);
  loop_.RunPosted();
  EXPECT_EQ(handler_.received, 1);
}

TEST_F(ToolkitTimerTest, AFireAfterItsMessageWasDeletedRearmsForTheNextOne) {
  handler_.PostMessageDelayed(vlq::NameId(1), nullptr, 10);
  Counter later;
  later.PostMessageDelayed(vlq::NameId(2), nullptr, 500);
  // The deletion leaves the timer already posted in place. It fires at 10 ms, finds the next
  // message due at 500 and arms 500 - 10 = 490.
  handler_.DeleteAllMessages();
  clock_.Advance(10);
  loop_.RunPosted();
  ASSERT_EQ(loop_.posted.size(), 1u);
  EXPECT_EQ(loop_.posted[0].delay_ms, 490u);
  clock_.Advance(490);
  loop_.RunPosted();
  EXPECT_EQ(later.received, 1);
}

// A handler that posts again from its delivery, as the caret blink does,
// must not leave one more timer behind at every turn.
TEST_F(ToolkitTimerTest, ARepeatingMessageKeepsOneLiveTimer) {
  handler_.repeat_ms = 500;
  handler_.PostMessageDelayed(vlq::NameId(1), nullptr, 500);
  for (int turn = 1; turn <= 20; ++turn) {
    clock_.Advance(500);
    // The handler's new post and ToolkitTimerFired can each arm a timer in one turn; the older of
    // them is then stale.
    loop_.RunPosted();
    ASSERT_EQ(handler_.received, turn);
    // Stale timers still come round, but do nothing.
    loop_.RunPosted();
    ASSERT_EQ(handler_.received, turn);
    ASSERT_EQ(loop_.posted.size(), 1u) << "turn " << turn;
  }
  handler_.repeat_ms = 0;
}

TEST_F(ToolkitTimerTest, NothingIsArmedWithoutAToolkitLoopOrForNoMessage) {
  vlq::ScheduleMessageTimer(vlq::kNoMessageFireTime);
  EXPECT_TRUE(loop_.posted.empty());
  set_toolkit_loop(nullptr);
  handler_.PostMessageDelayed(vlq::NameId(1), nullptr, 0);
  EXPECT_TRUE(loop_.posted.empty());
  // Called directly, as no loop is there to run it.
  ToolkitTimerFired();
  EXPECT_EQ(handler_.received, 1) << "a fire still delivers what is due";
  EXPECT_TRUE(loop_.posted.empty());
}

}  // namespace
}  // namespace cvr::ui
