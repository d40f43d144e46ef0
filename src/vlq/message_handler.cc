#include "vlq/message_handler.h"

#include <utility>

namespace vlq {

namespace {

using Queue = util::IntrusiveListOf<Message, MessageQueueLink>;

// Never destroyed, so handlers that outlive static destruction stay safe.
Queue& GlobalQueue() {
  static Queue* queue = new Queue;
  return *queue;
}

// Never destroyed either: what the hook holds belongs to the host.
std::function<void(uint64_t)>& TimerHook() {
  static auto* hook = new std::function<void(uint64_t)>;
  return *hook;
}

}  // namespace

void ScheduleMessageTimer(uint64_t fire_time_ms) {
  if (TimerHook()) TimerHook()(fire_time_ms);
}

void SetMessageTimerHook(std::function<void(uint64_t)> hook) { TimerHook() = std::move(hook); }

MessageHandler::~MessageHandler() { DeleteAllMessages(); }

void MessageHandler::PostMessageDelayed(NameId id, MessageData* data, uint32_t delay_ms) {
  PostMessageOnTime(id, data, GetSystemTimeMs() + delay_ms);
}

void MessageHandler::PostMessageOnTime(NameId id, MessageData* data, uint64_t fire_time_ms) {
  Message* posted = new Message(id, data, fire_time_ms, this);
  Queue& queue = GlobalQueue();
  // Behind every message due at the same time or earlier.
  Message* later = queue.GetFirst();
  while (later && later->fire_time_ms <= fire_time_ms) later = Queue::GetNext(later);
  if (later) queue.AddBefore(posted, later);
  else queue.AddLast(posted);
  messages_.AddLast(posted);
  if (queue.GetFirst() == posted) ScheduleMessageTimer(fire_time_ms);
}

Message* MessageHandler::GetMessageById(NameId id) {
  for (Message* m = messages_.GetFirst(); m; m = decltype(messages_)::GetNext(m)) {
    if (m->id == id) return m;
  }
  return nullptr;
}

void MessageHandler::DeleteMessage(Message* message) {
  // A message being delivered is already out of the queue and is deleted by
  // the dispatch loop after its delivery.
  if (!message || !messages_.Contains(message)) return;
  GlobalQueue().Remove(message);
  messages_.Remove(message);
  delete message;
}

void MessageHandler::DeleteAllMessages() {
  while (Message* message = messages_.GetFirst()) DeleteMessage(message);
}

void MessageHandler::DispatchDueMessages() {
  Queue& queue = GlobalQueue();
  auto it = queue.IterateForward();
  while (Message* message = it.Get()) {
    if (GetSystemTimeMs() < message->fire_time_ms) break;
    it.GetAndStep();
    queue.Remove(message);
    message->handler->messages_.Remove(message);
    message->handler->OnMessageReceived(message);
    delete message;
  }
}

uint64_t MessageHandler::GetNextMessageFireTime() {
  Message* first = GlobalQueue().GetFirst();
  return first ? first->fire_time_ms : kNoMessageFireTime;
}

}  // namespace vlq
