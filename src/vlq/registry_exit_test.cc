// The host may end the process while file systems are registered, the timer
// hook holds its state and messages are pending: none of them may be torn
// down by a static destructor, in whatever order those run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "vlq/io/file_system.h"
#include "vlq/message_handler.h"

namespace vlq {
namespace {

// Ends the process with its own code when destroyed, so the exit code tells
// which static destructor reached it.
struct ExitMarker {
  explicit ExitMarker(int code) : code(code) {}
  ~ExitMarker() { _exit(code); }
  int code;
};

class MarkedFileSystem : public io::FileSystem {
 public:
  std::unique_ptr<io::File> OpenFile(std::string_view) override { return nullptr; }

 private:
  ExitMarker marker_{2};
};

TEST(RegistryExitTest, ExitWithALiveFileSystemHookAndPendingMessage) {
  EXPECT_EXIT(
      {
        io::AddFileSystem(std::make_unique<MarkedFileSystem>());
        auto hook_state = std::make_shared<ExitMarker>(3);
        SetMessageTimerHook([hook_state](uint64_t) {});
        hook_state.reset();
        auto* handler = new MessageHandler;
        handler->PostMessageDelayed(NameId("pending"), nullptr, 60'000);
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace vlq
