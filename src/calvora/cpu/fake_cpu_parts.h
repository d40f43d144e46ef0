/*
 * ScopedFakeFactories installs factories that build the fake frontend, backend and stack walker
 * when GuestCpu asks for them. A test sets the flags in FakeParts to choose which step fails, and
 * later reaches the fakes through the pointers the factories store there. The fake frontend counts
 * translations and can hold them, with one mutex and one condition variable coordinating the
 * test's thread and the translating ones. The fake functions run no machine code: they only write
 * to the guest context.
 */
#pragma once

// Stand-ins for the frontend, the backend and the stack walker, for tests of
// the CPU runtime before the real ones exist.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "calvora/cpu/backend/assembler.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/guest_thread.h"
#include "calvora/cpu/stack_walker.h"

namespace cvr::cpu::testing {

// A guest function whose "code" writes its own address into r3.
class FakeGuestFunction : public GuestFunction {
 public:
  FakeGuestFunction(Module* module, uint32_t address) : GuestFunction(module, address) {}
  // Null until the test sets code_start, although the length is never zero.
  uint8_t* CodeStart() const override { return code_start; }
  size_t CodeLength() const override { return 0x100; }
  bool InvokeTranslated(GuestThread* thread, uint32_t return_address) override {
    thread->context()->r[3] = address();
    thread->context()->lr = return_address;
    // Records which thread was current during the call, so a test can compare it with the thread
    // passed in.
    seen_current = GuestThread::GetCurrent();
    return true;
  }
  uint8_t* code_start = nullptr;
  GuestThread* seen_current = nullptr;
};

class FakeBackend : public backend::Backend {
 public:
  explicit FakeBackend(GuestCpu* cpu, bool initialize_ok = true)
      : Backend(cpu), initialize_ok_(initialize_ok) {}
  bool Initialize() override { return initialize_ok_; }
  void DeclareCodeRange(uint32_t low, uint32_t high) override {
    // Ranges are kept in call order, repeats included.
    declared.emplace_back(low, high);
  }
  std::unique_ptr<backend::Assembler> MakeAssembler() override { return nullptr; }
  std::unique_ptr<GuestFunction> MakeGuestFunction(Module* module, uint32_t address) override {
    ++functions_made;
    return std::make_unique<FakeGuestFunction>(module, address);
  }
  std::vector<std::pair<uint32_t, uint32_t>> declared;
  int functions_made = 0;

 private:
  bool initialize_ok_;
};

// Translates by counting; addresses in `broken` fail. With `hold` set, a
// translation waits until Release.
class FakeFrontend : public TranslationService {
 public:
  explicit FakeFrontend(GuestCpu* cpu, bool builtins_ok = true)
      : TranslationService(cpu), builtins_ok_(builtins_ok) {}
  bool DefineGlobalLockBuiltins() override {
    // Returns before registering anything, so builtin stays null on this path.
    if (!builtins_ok_) return false;
    builtin = cpu_->AddBuiltin("CheckGlobalLock", nullptr, nullptr, nullptr);
    return builtin != nullptr;
  }
  bool TranslateFunction(GuestFunction* function, TranslationFlags flags) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counted before the wait and before the check for a broken address, so held and failed
    // translations are included.
    ++translations[function->address()];
    last_flags = flags;
    // Never reset: once one translation has begun, WaitUntilStarted returns at once for good.
    started = true;
    changed_.notify_all();
    // Waiting gives up the mutex, which lets Release, TranslationsOf and other translations get
    // in. With hold false the condition is met at once and nothing blocks.
    changed_.wait(lock, [&] { return !hold; });
    return broken.count(function->address()) == 0;
  }
  void WaitUntilStarted() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return started; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    hold = false;
    // Both kinds of waiter share this condition variable, so all are woken and each checks its own
    // condition again.
    changed_.notify_all();
  }
  int TranslationsOf(uint32_t address) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Asking about an address that was never translated gives 0 and adds an entry for it to the
    // map.
    return translations[address];
  }

  // Direct access to these fields takes no lock. While another thread may be translating, read
  // counts through TranslationsOf, and set hold before the translation starts.
  std::map<uint32_t, int> translations;
  std::set<uint32_t> broken;
  TranslationFlags last_flags = 0;
  bool hold = false;
  bool started = false;
  BuiltinFunction* builtin = nullptr;

 private:
  bool builtins_ok_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

class FakeStackWalker : public StackWalker {
 public:
  size_t WalkThreadStack(pthread_t, uint64_t*, size_t, size_t, const HostContext*,
                         HostContext*) override {
    return 0;
  }
  size_t WalkOwnStack(uint64_t*, size_t, size_t, uint64_t*) override { return 0; }
  // Reports success without writing to the frames, so they keep what the caller put there.
  bool DescribeFrames(const uint64_t*, StackFrame*, size_t) override { return true; }
};

// What the fake factories made last, for the test to reach.
struct FakeParts {
  // Not owned: the object belongs to whoever called the factory, and this pointer dangles once
  // that owner destroys it. Null until the factory has run.
  FakeFrontend* frontend = nullptr;
  FakeBackend* backend = nullptr;
  bool frontend_ok = true;
  bool backend_ok = true;
  bool initialize_ok = true;
  bool builtins_ok = true;
  bool walker_ok = true;
  std::string backend_name;
};

// Puts fakes into GuestCpu's factories for the life of the object.
class ScopedFakeFactories {
 public:
  // The factories capture the pointer and read the flags when they are called, so flags may still
  // change after this constructor, and the FakeParts must outlive any use of the factories.
  explicit ScopedFakeFactories(FakeParts* parts) {
    GuestCpuFactories factories;
    factories.make_frontend = [parts](GuestCpu* cpu) -> std::unique_ptr<TranslationService> {
      if (!parts->frontend_ok) return nullptr;
      auto frontend = std::make_unique<FakeFrontend>(cpu, parts->builtins_ok);
      parts->frontend = frontend.get();
      return frontend;
    };
    factories.make_backend = [parts](GuestCpu* cpu, const std::string& name)
        -> std::unique_ptr<backend::Backend> {
      // Stored before the failure check, so the requested name can be examined even when no
      // backend is made.
      parts->backend_name = name;
      if (!parts->backend_ok) return nullptr;
      // Here initialize_ok makes a backend that exists but fails in Initialize, a different
      // failure from backend_ok, where there is none at all.
      auto backend = std::make_unique<FakeBackend>(cpu, parts->initialize_ok);
      parts->backend = backend.get();
      return backend;
    };
    factories.make_stack_walker = [parts](backend::CodeCache*) -> StackWalkerPtr {
      if (!parts->walker_ok) return nullptr;
      return std::make_unique<FakeStackWalker>();
    };
    GuestCpu::SetFactoriesForTesting(std::move(factories));
  }
  ~ScopedFakeFactories() { GuestCpu::ResetFactories(); }
};

}  // namespace cvr::cpu::testing
