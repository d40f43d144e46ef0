#include "calvora/cpu/stack_walker.h"

#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <mutex>
#include <thread>
#include <cstring>
#include <vector>

#include "calvora/cpu/backend/code_cache.h"
#include "calvora/cpu/function.h"
#include "calvora/memory/fault_dispatcher.h"

namespace cvr::cpu {
namespace {

// A code cache over a plain buffer that holds no function.
class EmptyCodeCache : public backend::CodeCache {
 public:
  std::wstring MappingName() const override { return L"test"; }
  uintptr_t BaseAddress() const override { return reinterpret_cast<uintptr_t>(bytes_); }
  size_t TotalSize() const override { return sizeof(bytes_); }
  GuestFunction* FindFunction(uintptr_t) const override { return nullptr; }

 private:
  uint8_t bytes_[4096] = {};
};

TEST(StackWalkerTest, AddressInCodeCacheOutsideEveryFunctionIsABareGuestFrame) {
  EmptyCodeCache cache;
  auto walker = StackWalker::Create(&cache);
  ASSERT_NE(walker, nullptr);
  uint64_t address = cache.BaseAddress() + 0x40;
  StackFrame frame;
  std::memset(&frame, 0xCC, sizeof(frame));
  ASSERT_TRUE(walker->DescribeFrames(&address, &frame, 1));
  EXPECT_EQ(frame.type, StackFrameType::kGuest);
  EXPECT_EQ(frame.host_address, address);
  EXPECT_EQ(frame.guest_function, nullptr);
  EXPECT_EQ(frame.guest_address, 0u);
}

// A function whose code sits at a given place in a fake cache.
class PlacedFunction : public GuestFunction {
 public:
  PlacedFunction(uint32_t address, uint8_t* code, size_t length)
      : GuestFunction(nullptr, address), code_(code), length_(length) {}
  uint8_t* CodeStart() const override { return code_; }
  size_t CodeLength() const override { return length_; }
  bool InvokeTranslated(GuestThread*, uint32_t) override { return false; }

 private:
  uint8_t* code_;
  size_t length_;
};

class TwoFunctionCodeCache : public EmptyCodeCache {
 public:
  TwoFunctionCodeCache()
      : translated_(0x80000000, Code() + 0x100, 0x100), builtin_(0xFFFF0000, Code() + 0x200, 0x10) {
    translated_.source_map() = {{0x80000000, 0, 0x00}, {0x80000004, 0, 0x10},
                                {0x80000008, 0, 0x20}};
    builtin_.set_role(FunctionRole::kHostBuiltin);
  }
  GuestFunction* FindFunction(uintptr_t host_address) const override {
    for (const PlacedFunction* f : {&translated_, &builtin_}) {
      uintptr_t start = reinterpret_cast<uintptr_t>(f->CodeStart());
      if (host_address >= start && host_address < start + f->CodeLength()) {
        return const_cast<PlacedFunction*>(f);
      }
    }
    return nullptr;
  }
  uint8_t* Code() const { return reinterpret_cast<uint8_t*>(BaseAddress()); }

  PlacedFunction translated_;
  PlacedFunction builtin_;
};

TEST(StackWalkerTest, CodeCacheAddressesResolveToGuestFunctionAndAddress) {
  TwoFunctionCodeCache cache;
  auto walker = StackWalker::Create(&cache);
  ASSERT_NE(walker, nullptr);
  uintptr_t base = cache.BaseAddress();
  const struct {
    uint64_t host_address;
    const Function* function;
    uint32_t guest_address;
  } cases[] = {
      {base + 0x100, &cache.translated_, 0x80000000},
      {base + 0x115, &cache.translated_, 0x80000004},
      {base + 0x1FF, &cache.translated_, 0x80000008},
      // A builtin has no guest code: the function, but no guest address.
      {base + 0x204, &cache.builtin_, 0},
      {base + 0x300, nullptr, 0},
  };
  std::vector<uint64_t> addresses;
  for (const auto& c : cases) addresses.push_back(c.host_address);
  std::vector<StackFrame> frames(addresses.size());
  ASSERT_TRUE(walker->DescribeFrames(addresses.data(), frames.data(), addresses.size()));
  for (size_t i = 0; i < addresses.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].type, StackFrameType::kGuest);
    EXPECT_EQ(frames[i].host_address, cases[i].host_address);
    EXPECT_EQ(frames[i].guest_function, cases[i].function);
    EXPECT_EQ(frames[i].guest_address, cases[i].guest_address);
  }
}

TEST(StackWalkerTest, HostAddressResolvesToItsSymbol) {
  EmptyCodeCache cache;
  auto walker = StackWalker::Create(&cache);
  ASSERT_NE(walker, nullptr);
  // A shared-library function has a dynamic symbol to find.
  uint64_t start = reinterpret_cast<uint64_t>(&std::qsort);
  uint64_t address = start + 1;
  StackFrame frame;
  ASSERT_TRUE(walker->DescribeFrames(&address, &frame, 1));
  EXPECT_EQ(frame.type, StackFrameType::kHost);
  EXPECT_EQ(frame.host_address, address);
  EXPECT_EQ(frame.host_symbol_address, start);
  EXPECT_STREQ(frame.name, "qsort");
}

TEST(StackWalkerTest, UnknownHostAddressHasNoSymbol) {
  auto walker = StackWalker::Create(nullptr);
  ASSERT_NE(walker, nullptr);
  uint64_t address = 0x10;
  StackFrame frame;
  ASSERT_TRUE(walker->DescribeFrames(&address, &frame, 1));
  EXPECT_EQ(frame.type, StackFrameType::kHost);
  EXPECT_EQ(frame.host_symbol_address, 0u);
  EXPECT_EQ(frame.name[0], '\0');
}

// Once the walker that named a code cache is gone, addresses in that range
// are no longer taken for generated code.
TEST(StackWalkerTest, DestroyedWalkerForgetsItsCodeRange) {
  EmptyCodeCache cache;
  uint64_t address = cache.BaseAddress();
  { auto walker = StackWalker::Create(&cache); }
  auto other = StackWalker::Create(nullptr);
  StackFrame frame;
  ASSERT_TRUE(other->DescribeFrames(&address, &frame, 1));
  EXPECT_EQ(frame.type, StackFrameType::kHost);
}

__attribute__((noinline)) size_t Walk(StackWalker* walker, std::vector<uint64_t>* frames,
                                      size_t skip, uint64_t* hash) {
  frames->assign(32, 0);
  size_t n = walker->WalkOwnStack(frames->data(), skip, frames->size(), hash);
  frames->resize(n);
  asm volatile("" ::: "memory");  // keeps this frame from becoming a tail call
  return n;
}

TEST(StackWalkerTest, OwnStackSkipsFramesAndHashesWhatItCaptured) {
  auto walker = StackWalker::Create(nullptr);
  std::vector<uint64_t> all, skipped;
  uint64_t hash_all = 0, hash_again = 0, hash_skipped = 0;
  ASSERT_GE(Walk(walker.get(), &all, 0, &hash_all), 3u);
  ASSERT_GE(Walk(walker.get(), &skipped, 1, &hash_skipped), 2u);
  // The first frame is in Walk itself, the walker's own frame not included.
  Dl_info info;
  ASSERT_NE(dladdr(reinterpret_cast<void*>(all[0]), &info), 0);
  EXPECT_EQ(all.size(), skipped.size() + 1);
  // Frames above Walk's caller differ only in the return address into this
  // test body, so compare from the caller's caller on.
  for (size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i], skipped[i - 1]) << i;
  Walk(walker.get(), &all, 0, &hash_again);
  EXPECT_NE(hash_all, hash_again);  // a different call site in this body
  EXPECT_LE(hash_all, 0xFFFFFFFFull);
}

TEST(StackWalkerTest, OwnStackStopsAtTheMaximum) {
  auto walker = StackWalker::Create(nullptr);
  uint64_t frames[2] = {};
  EXPECT_EQ(walker->WalkOwnStack(frames, 0, 2, nullptr), 2u);
}

// A thread parked in a blocking read, so that it stands still while it is
// walked; Park's return address into ParkedBody must be among its frames.
struct ParkedThread {
  int pipe_fds[2] = {-1, -1};
  std::atomic<pid_t> tid{0};
  std::atomic<uint64_t> park_return{0};
};

__attribute__((noinline)) void Park(ParkedThread* parked) {
  parked->park_return = reinterpret_cast<uint64_t>(__builtin_return_address(0));
  parked->tid = gettid();
  char c;
  while (read(parked->pipe_fds[0], &c, 1) < 0 && errno == EINTR) {
  }
}

__attribute__((noinline)) void ParkedBody(ParkedThread* parked) {
  Park(parked);
  asm volatile("" ::: "memory");  // keeps the call from becoming a tail call
}

// Whether the thread sits in the read system call (number 0) now.
bool InRead(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number;
  return (file >> number) && number == "0";
}

void WaitUntilInRead(const ParkedThread& parked) {
  while (parked.tid == 0 || !InRead(parked.tid)) std::this_thread::yield();
}

TEST(StackWalkerTest, OtherThreadIsWalkedThroughItsOwnHandler) {
  auto walker = StackWalker::Create(nullptr);
  ParkedThread parked;
  ASSERT_EQ(pipe(parked.pipe_fds), 0);
  std::thread thread(&ParkedBody, &parked);
  pthread_t handle = thread.native_handle();

  uint64_t frames[64] = {};
  HostContext context = {};
  WaitUntilInRead(parked);
  size_t n = walker->WalkThreadStack(handle, frames, 0, 64, nullptr, &context);
  uint64_t skipped[64] = {};
  WaitUntilInRead(parked);
  size_t n_skipped = walker->WalkThreadStack(handle, skipped, 1, 64, nullptr, nullptr);
  uint64_t two[2] = {};
  WaitUntilInRead(parked);
  size_t n_two = walker->WalkThreadStack(handle, two, 0, 2, nullptr, nullptr);

  ASSERT_EQ(write(parked.pipe_fds[1], "x", 1), 1);
  thread.join();
  close(parked.pipe_fds[0]);
  close(parked.pipe_fds[1]);

  ASSERT_GT(n, 2u);
  EXPECT_NE(std::find(frames, frames + n, parked.park_return.load()), frames + n);
  // The walk starts at the interrupted instruction, not in the handler.
  EXPECT_EQ(frames[0], context.rip);
  EXPECT_NE(context.int_registers[4], 0u);  // rsp
  ASSERT_EQ(n_skipped, n - 1);
  for (size_t i = 0; i < n_skipped; ++i) EXPECT_EQ(skipped[i], frames[i + 1]) << i;
  EXPECT_EQ(n_two, 2u);
}

TEST(StackWalkerTest, GivenContextYieldsItsOwnFrame) {
  auto walker = StackWalker::Create(nullptr);
  uint64_t frames[4] = {};
  HostContext in = {};
  in.rip = 0x1234;
  HostContext out = {};
  EXPECT_EQ(walker->WalkThreadStack(pthread_self(), frames, 0, 4, &in, &out), 1u);
  EXPECT_EQ(frames[0], 0x1234u);
  EXPECT_EQ(out.rip, 0x1234u);
  EXPECT_EQ(walker->WalkThreadStack(pthread_self(), frames, 1, 4, &in, nullptr), 0u);
}

}  // namespace
}  // namespace cvr::cpu
