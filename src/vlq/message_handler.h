#pragma once

#include <cstdint>
#include <functional>

#include "vlq/name_id.h"
#include "vlq/system_time.h"
#include "vlq/util/intrusive_list.h"
#include "vlq/util/typed_object.h"
#include "vlq/value.h"

namespace vlq {

class MessageHandler;

// The fire time that stands for no message.
constexpr uint64_t kNoMessageFireTime = ~uint64_t(0);

// Asks the host to run MessageHandler::DispatchDueMessages on the UI thread
// at or after fire_time_ms (kNoMessageFireTime asks for nothing). Does
// nothing until the host installs its timer with SetMessageTimerHook.
void ScheduleMessageTimer(uint64_t fire_time_ms);
void SetMessageTimerHook(std::function<void(uint64_t fire_time_ms)> hook);

// The payload of a message; deleting it releases both values.
class MessageData : public util::TypedObject {
 public:
  Value value1;
  Value value2;
  int32_t id = 0;
};

struct MessageHandlerLink;
struct MessageQueueLink;

// One pending message, linked into its handler's list and the global queue.
class Message : public util::IntrusiveListEntryOf<Message, MessageHandlerLink>,
                public util::IntrusiveListEntryOf<Message, MessageQueueLink> {
 public:
  ~Message() { delete data; }

  NameId id;
  MessageData* data = nullptr;
  uint64_t fire_time_ms = 0;
  MessageHandler* handler = nullptr;

 private:
  friend class MessageHandler;
  Message(NameId id, MessageData* data, uint64_t fire_time_ms, MessageHandler* handler)
      : id(id), data(data), fire_time_ms(fire_time_ms), handler(handler) {}
};

// Receives timed messages. All pending messages of all handlers sit in one
// queue ordered by fire time; the host drives it through the timer hook.
class MessageHandler {
 public:
  MessageHandler() = default;
  MessageHandler(const MessageHandler&) = delete;
  MessageHandler& operator=(const MessageHandler&) = delete;
  virtual ~MessageHandler();

  virtual void OnMessageReceived(Message* message) { (void)message; }

  // The data belongs to the message from here on.
  void PostMessageDelayed(NameId id, MessageData* data, uint32_t delay_ms);
  void PostMessageOnTime(NameId id, MessageData* data, uint64_t fire_time_ms);
  // The first pending message of the id, in posting order.
  Message* GetMessageById(NameId id);
  void DeleteMessage(Message* message);
  void DeleteAllMessages();

  // Delivers every message that is due; the host calls it from its timer.
  static void DispatchDueMessages();
  static uint64_t GetNextMessageFireTime();

 private:
  util::IntrusiveListOf<Message, MessageHandlerLink> messages_;
};

}  // namespace vlq
