/*
 * Checks the PowerPC frontend inside a TestMachine: the builtins it registers, the reuse of pooled
 * translators, repeated machines in one process, and the bookkeeping of the global lock. The lock
 * tests call the builtin handlers directly through Call, with the arguments registered for them,
 * so no guest code is executed. They judge the outcome from three sides: the state word in the
 * context, the service's lock count, and whether another thread can take the real lock.
 */
#include "calvora/cpu/frontend/ppc_translation_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "calvora/cpu/frontend/ppc_test_machine.h"
#include "calvora/cpu/frontend/ppc_translator.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/memory/global_lock.h"

namespace cvr::cpu::frontend {
namespace {

using testing::kCodeBase;
using testing::TestMachine;

constexpr uint32_t kLiR3_1 = 0x38600001;
constexpr uint32_t kBlr = 0x4E800020;

TEST(PPCTranslationService, DefinesTheThreeGlobalLockBuiltins) {
  TestMachine m;
  ASSERT_TRUE(m.Start({kLiR3_1, kBlr}));
  PPCTranslationService* s = m.service();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(PPCTranslationService::emitters_registered());
  BuiltinFunction* builtins[] = {s->check_global_lock(), s->enter_global_lock(),
                                 s->leave_global_lock()};
  const char* names[] = {"CheckGlobalLock", "EnterGlobalLock", "LeaveGlobalLock"};
  // Addresses follow the order of registration, 4 apart: LeaveGlobalLock, with n = 2, lies at
  // kFirstBuiltinAddress + 8. A builtin added ahead of these would shift them.
  for (int n = 0; n < 3; ++n) {
    ASSERT_NE(builtins[n], nullptr) << names[n];
    EXPECT_EQ(builtins[n]->name(), names[n]);
    EXPECT_EQ(builtins[n]->address(), GuestCpu::kFirstBuiltinAddress + 4 * uint32_t(n));
    EXPECT_EQ(builtins[n]->arg0(), &GetGlobalLock());
    EXPECT_NE(builtins[n]->arg1(), nullptr);
  }
  EXPECT_EQ(s->context_layout().context_size, 2688u);
  EXPECT_EQ(s->context_layout().thread_id_offset, 0xA4Cu);
}

TEST(PPCTranslationService, TranslatorPoolIsLastInFirstOut) {
  TestMachine m;
  ASSERT_TRUE(m.Start({kLiR3_1, kBlr}));
  PPCTranslationService* s = m.service();
  EXPECT_EQ(s->pooled_translator_count(), 0u);
  // Kept out across the translation below, so that the pool is empty when the service looks for a
  // translator.
  std::unique_ptr<PPCTranslator> borrowed = s->AcquireTranslator();
  // A translation while one translator is out makes a second one.
  ASSERT_NE(m.cpu()->ObtainFunction(kCodeBase), nullptr);
  ASSERT_EQ(s->pooled_translator_count(), 1u);
  PPCTranslator* second = s->top_pooled_translator();
  EXPECT_NE(second, borrowed.get());
  PPCTranslator* first = borrowed.get();
  // The second translator went back first, so this one ends on top and is the next to be lent.
  s->ReleaseTranslator(std::move(borrowed));
  EXPECT_EQ(s->pooled_translator_count(), 2u);
  EXPECT_EQ(s->top_pooled_translator(), first) << "the one returned last is on top";
  std::unique_ptr<PPCTranslator> again = s->AcquireTranslator();
  EXPECT_EQ(again.get(), first);
  s->ReleaseTranslator(std::move(again));
}

TEST(PPCTranslationService, SecondProcessorTranslatesTheSameWay) {
  std::string hir[2];
  // Emitters are bound once per process, so the second machine's service finds them already bound
  // and must work with them. The text is copied into hir because the machine ends with each
  // iteration.
  for (std::string& text : hir) {
    TestMachine m;
    ASSERT_TRUE(m.Start({kLiR3_1, kBlr}));
    m.cpu()->set_translation_flags(kTranslationOptimizedHIR);
    GuestFunction* fn = static_cast<GuestFunction*>(m.cpu()->ObtainFunction(kCodeBase));
    ASSERT_NE(fn, nullptr);
    ASSERT_NE(fn->listings(), nullptr);
    text = fn->listings()->optimized_hir;
  }
  // Without this, two empty listings would pass as equal.
  EXPECT_FALSE(hir[0].empty());
  EXPECT_EQ(hir[0], hir[1]);
}

TEST(PPCTranslationService, IsGuestCpusDefaultFrontend) {
  GuestMemory memory;
  GuestCpu cpu(&memory);
  std::unique_ptr<TranslationService> frontend = CreateDefaultFrontend(&cpu);
  ASSERT_NE(frontend, nullptr);
  EXPECT_NE(dynamic_cast<PPCTranslationService*>(frontend.get()), nullptr);
  EXPECT_EQ(frontend->cpu(), &cpu);
}

// Calls a builtin's handler as translated code does.
void Call(BuiltinFunction* f, GuestContext* context) {
  f->handler()(context, f->arg0(), f->arg1());
}

// Asks from a new thread because the thread that holds the global lock can take it again, so a
// try_lock by the caller would succeed even while it is held. The probe unlocks on the thread that
// locked, and the join makes it finish before taken is read.
bool LockIsFreeForAnotherThread() {
  bool taken = false;
  std::thread([&taken] {
    taken = GetGlobalLock().try_lock();
    if (taken) GetGlobalLock().unlock();
  }).join();
  return taken;
}

class GlobalLockBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_.Start({kLiR3_1, kBlr}));
    context_ = std::make_unique<GuestContext>();
    // Neither 0 nor 0x8000, the two values a check stores, so a check that writes nothing is
    // noticed.
    context_->global_lock_state = 0x1234;
  }
  void Check() { Call(m_.service()->check_global_lock(), context_.get()); }
  void Enter() { Call(m_.service()->enter_global_lock(), context_.get()); }
  void Leave() { Call(m_.service()->leave_global_lock(), context_.get()); }
  uint64_t State() const { return context_->global_lock_state; }

  TestMachine m_;
  std::unique_ptr<GuestContext> context_;
};

TEST_F(GlobalLockBuiltinsTest, CheckReflectsEnterAndLeave) {
  Check();
  EXPECT_EQ(State(), 0x8000u);
  Enter();
  Check();
  EXPECT_EQ(State(), 0u);
  EXPECT_FALSE(LockIsFreeForAnotherThread());
  Leave();
  Check();
  EXPECT_EQ(State(), 0x8000u);
  EXPECT_TRUE(LockIsFreeForAnotherThread());
}

// Depth and count go 1, 2, 1, 0. After the first leave the lock has been unlocked once but locked
// twice, so other threads are still shut out.
TEST_F(GlobalLockBuiltinsTest, NestedEnterNeedsAsManyLeaves) {
  Enter();
  Enter();
  EXPECT_EQ(m_.service()->lock_count(), 2);
  Leave();
  EXPECT_FALSE(LockIsFreeForAnotherThread());
  Leave();
  EXPECT_EQ(m_.service()->lock_count(), 0);
  EXPECT_TRUE(LockIsFreeForAnotherThread());
}

TEST_F(GlobalLockBuiltinsTest, LeaveWithoutEnterIsIgnored) {
  Leave();
  EXPECT_EQ(m_.service()->lock_count(), 0) << "the count must not go negative";
  Check();
  EXPECT_EQ(State(), 0x8000u);

  // A thread that never entered cannot release the lock another thread holds.
  Enter();
  // The owner is the thread running the test, so this leave returns before it touches the depth,
  // the count or the lock.
  std::thread([this] { Leave(); }).join();
  EXPECT_EQ(m_.service()->lock_count(), 1);
  EXPECT_FALSE(LockIsFreeForAnotherThread());
  Leave();
  EXPECT_EQ(m_.service()->lock_count(), 0);
  EXPECT_TRUE(LockIsFreeForAnotherThread());
}

// What guest code left held is given back, and only by the thread that
// holds it.
TEST_F(GlobalLockBuiltinsTest, ReleaseGivesBackWhatTheThreadStillHolds) {
  EXPECT_EQ(m_.service()->ReleaseHeldGlobalLock(), 0);
  Enter();
  Enter();
  // Starts at -1 so that the 0 expected below can only come from the call.
  int released_elsewhere = -1;
  std::thread([&] { released_elsewhere = m_.service()->ReleaseHeldGlobalLock(); }).join();
  EXPECT_EQ(released_elsewhere, 0);
  EXPECT_FALSE(LockIsFreeForAnotherThread());
  EXPECT_EQ(m_.service()->ReleaseHeldGlobalLock(), 2);
  EXPECT_EQ(m_.service()->lock_count(), 0);
  EXPECT_TRUE(LockIsFreeForAnotherThread());
  Check();
  EXPECT_EQ(State(), 0x8000u);
  // Nothing is left to leave: a leave now is ignored as one without enter.
  Leave();
  EXPECT_EQ(m_.service()->lock_count(), 0);
  // The cleared record can be used again: one enter and one leave take the depth from 0 to 1 and
  // back, and free the lock.
  Enter();
  Leave();
  EXPECT_TRUE(LockIsFreeForAnotherThread());
}

// The depth belongs to the machine: one that ends holding the lock frees it
// with itself, and the next machine on the same thread starts with nothing
// held, so its leave without enter changes nothing.
TEST(PPCTranslationService, NextMachineStartsWithTheLockFree) {
  auto context = std::make_unique<GuestContext>();
  {
    // The block ends with the lock still held. The machine is destroyed on the thread that
    // entered, which matters because the service gives back only the calling thread's holds.
    TestMachine first;
    ASSERT_TRUE(first.Start({kLiR3_1, kBlr}));
    Call(first.service()->enter_global_lock(), context.get());
  }
  EXPECT_TRUE(LockIsFreeForAnotherThread());

  TestMachine next;
  ASSERT_TRUE(next.Start({kLiR3_1, kBlr}));
  // The new service's record has no owner, so this leave returns early, although the same thread
  // entered through the first machine.
  Call(next.service()->leave_global_lock(), context.get());
  EXPECT_EQ(next.service()->lock_count(), 0);
  Call(next.service()->check_global_lock(), context.get());
  EXPECT_EQ(context->global_lock_state, 0x8000u);
}

}  // namespace
}  // namespace cvr::cpu::frontend
