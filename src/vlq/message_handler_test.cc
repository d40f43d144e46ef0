/*
 * Drives the global message queue with a fake clock that starts at 1000 ms and a recording timer,
 * so fire times are exact numbers. Handlers log what they receive; the tests check delivery order,
 * when the timer is asked for, and what happens when messages or handlers are added or deleted
 * during a dispatch.
 */
#include "vlq/message_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vlq/testing/counted_object.h"
#include "vlq/testing/fake_clock.h"
#include "vlq/testing/recording_timer_hook.h"

namespace vlq {
namespace {

using Log = std::vector<std::string>;

// Logs each delivery as "<handler name>:<message id>" and runs a reaction.
class LoggingHandler : public MessageHandler {
 public:
  LoggingHandler(std::string name, Log* log) : name_(std::move(name)), log_(log) {}

  void OnMessageReceived(Message* message) override {
    log_->push_back(name_ + ":" + std::to_string(message->id.id()));
    // The reaction runs inside the dispatch, after the delivery is logged.
    if (on_message) on_message(message);
  }

  std::function<void(Message*)> on_message;

 private:
  std::string name_;
  // Not owned; may be null as long as no message is delivered.
  Log* log_;
};

class MessageQueueTest : public ::testing::Test {
 protected:
  testing::FakeClock clock{1000};
  testing::RecordingTimerHook timer;
  Log log;
};

TEST_F(MessageQueueTest, DeliversByFireTimeThenPostingOrder) {
  LoggingHandler a("a", &log), b("b", &log);
  a.PostMessageDelayed(1, nullptr, 20);
  b.PostMessageDelayed(2, nullptr, 10);
  a.PostMessageDelayed(3, nullptr, 10);
  b.PostMessageOnTime(4, nullptr, 1020);
  // At 1015 only the two messages due at 1010 go out; messages 1 and 4 both fall due at 1020 and
  // keep their posting order.
  clock.Advance(15);
  MessageHandler::DispatchDueMessages();
  EXPECT_EQ(log, (Log{"b:2", "a:3"}));
  EXPECT_EQ(MessageHandler::GetNextMessageFireTime(), 1020u);
  clock.Advance(5);
  MessageHandler::DispatchDueMessages();
  EXPECT_EQ(log, (Log{"b:2", "a:3", "a:1", "b:4"}));
  EXPECT_EQ(MessageHandler::GetNextMessageFireTime(), kNoMessageFireTime);
}

TEST_F(MessageQueueTest, TimerIsAskedOnlyWhenAMessageBecomesFirst) {
  LoggingHandler a("a", &log);
  a.PostMessageDelayed(1, nullptr, 50);   // First: asks.
  a.PostMessageDelayed(2, nullptr, 80);   // Behind: nothing.
  a.PostMessageDelayed(3, nullptr, 50);   // Equal time goes behind: nothing.
  a.PostMessageDelayed(4, nullptr, 10);   // Earlier: asks.
  EXPECT_EQ(timer.requests(), (std::vector<uint64_t>{1050, 1010}));
}

// Lookup walks the handler's own list, which is in posting order, so the message due at 1100 is
// found before the one due at 1010.
TEST_F(MessageQueueTest, GetMessageByIdFindsEarliestPosted) {
  LoggingHandler a("a", &log);
  a.PostMessageDelayed(7, nullptr, 100);
  a.PostMessageDelayed(7, nullptr, 10);
  Message* found = a.GetMessageById(7);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->fire_time_ms, 1100u);
  EXPECT_EQ(a.GetMessageById(8), nullptr);
}

TEST_F(MessageQueueTest, RepostDuringDispatch) {
  LoggingHandler a("a", &log), b("b", &log);
  int reposts = 0;
  a.on_message = [&](Message* message) {
    // Posted again just once: a zero delay is due at once, so a handler that always re-posted
    // would keep the walk going while the clock stands still.
    if (message->id == NameId(1) && reposts++ == 0) a.PostMessageDelayed(1, nullptr, 0);
  };
  a.PostMessageDelayed(1, nullptr, 0);
  b.PostMessageDelayed(2, nullptr, 0);
  b.PostMessageDelayed(3, nullptr, 5);
  // The re-post lands behind b:2, still due, so the same walk delivers it;
  // b:3 is not due and stops the walk.
  MessageHandler::DispatchDueMessages();
  EXPECT_EQ(log, (Log{"a:1", "b:2", "a:1"}));
  EXPECT_EQ(MessageHandler::GetNextMessageFireTime(), 1005u);

  // A re-post of a message not yet due waits for the next timer.
  log.clear();
  // The clock moves to 1005, so message 9 falls due at 1006, and the walk that delivered b:3 stops
  // in front of it.
  b.on_message = [&](Message*) { b.PostMessageDelayed(9, nullptr, 1); };
  clock.Advance(5);
  MessageHandler::DispatchDueMessages();
  EXPECT_EQ(log, (Log{"b:3"}));
  EXPECT_EQ(MessageHandler::GetNextMessageFireTime(), 1006u);
  b.DeleteAllMessages();
}

// Message data whose payload object counts its deletion.
MessageData* CountedData(int* deleted) {
  // Deleting the message deletes the data, whose value then releases the object and raises the
  // count.
  auto* data = new MessageData;
  data->value1.SetObject(new testing::CountedObject(deleted));
  return data;
}

TEST_F(MessageQueueTest, DeletingAHandlerDropsItsMessages) {
  int deleted = 0;
  LoggingHandler keeper("k", &log);
  auto* doomed = new LoggingHandler("d", &log);
  doomed->PostMessageDelayed(1, CountedData(&deleted), 0);
  keeper.PostMessageDelayed(2, nullptr, 0);
  doomed->PostMessageDelayed(3, CountedData(&deleted), 0);
  // Unlinks messages 1 and 3 from the global queue and frees them at once, leaving k:2 to be
  // delivered.
  delete doomed;
  EXPECT_EQ(deleted, 2);
  MessageHandler::DispatchDueMessages();
  EXPECT_EQ(log, (Log{"k:2"}));
}

TEST_F(MessageQueueTest, HandlersMayDeleteThemselvesAndOthersDuringDispatch) {
  int deleted = 0;
  auto* first = new LoggingHandler("f", &log);
  auto* second = new LoggingHandler("s", &log);
  first->on_message = [&](Message* message) {
    first->DeleteMessage(message);  // Being delivered: left to the dispatch.
    delete second;
    delete first;
  };
  first->PostMessageDelayed(1, CountedData(&deleted), 0);
  second->PostMessageDelayed(2, CountedData(&deleted), 0);
  first->PostMessageDelayed(3, CountedData(&deleted), 0);
  MessageHandler::DispatchDueMessages();
  EXPECT_EQ(log, (Log{"f:1"}));
  // One payload each from the message being delivered, the one deleted with second, and message 3
  // deleted with first.
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(MessageHandler::GetNextMessageFireTime(), kNoMessageFireTime);
}

TEST(MessageTimerHookTest, NoHookIsHarmless) {
  ScheduleMessageTimer(5);
  LoggingHandler a("a", nullptr);
  a.PostMessageDelayed(1, nullptr, 1000);
  a.DeleteAllMessages();
  EXPECT_EQ(MessageHandler::GetNextMessageFireTime(), kNoMessageFireTime);
}

}  // namespace
}  // namespace vlq
