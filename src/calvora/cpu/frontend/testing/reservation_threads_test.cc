#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <thread>
#include <vector>

#include "calvora/base/string_util.h"
#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/guest_thread.h"
#include "calvora/cpu/frontend/testing/suite_folders_for_tests.h"
#include "calvora/cpu/frontend/testing/test_bench.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::test {
namespace {

// CTR = r5; then r5 times: an atomic increment of the word at r4 built from
// lwarx, addi, stwcx. and a retry on failure.
constexpr uint32_t kIncrementLoop[] = {
    0x7CA903A6,  // mtctr r5
    0x7CC02028,  // 1: lwarx r6, 0, r4
    0x38C60001,  // addi r6, r6, 1
    0x7CC0212D,  // stwcx. r6, 0, r4
    0x40A2FFF4,  // bne- 1b
    0x4200FFF0,  // bdnz 1b
    0x4E800020,  // blr
};

constexpr uint32_t kCounter = kTestDataAddress;
constexpr uint32_t kIncrements = 100000;

// The whole machine of the runner, with the PowerPC frontend and the x64
// backend named explicitly (the defaults' weak references do not link them
// into tests).
class ReservationThreadsTest : public SuiteFoldersTest {
 protected:
  void SetUp() override {
    SuiteFoldersTest::SetUp();
    GuestCpuFactories factories;
    factories.make_frontend = frontend::CreatePPCTranslationService;
    factories.make_backend = [](GuestCpu* cpu, const std::string&) {
      return std::make_unique<backend::x64::X64Backend>(cpu);
    };
    GuestCpu::SetFactoriesForTesting(std::move(factories));
  }
  void TearDown() override {
    GuestCpu::ResetFactories();
    SuiteFoldersTest::TearDown();
  }
};

// Two host threads run the same translated loop on two guest threads over
// one memory: no increment is lost, because a store-conditional fails
// whenever the other thread changed the word since its lwarx.
TEST_F(ReservationThreadsTest, TwoGuestThreadsIncrementOneWordExactly) {
  {
    std::ofstream image(root_ / "bin" / "increment.bin", std::ios::binary);
    for (uint32_t word : kIncrementLoop) {
      const char bytes[] = {char(word >> 24), char(word >> 16), char(word >> 8), char(word)};
      image.write(bytes, sizeof(bytes));
    }
  }
  TestSuite suite(Utf8ToWide((root_ / "src" / "increment.s").string()));
  TestBench bench;
  ASSERT_TRUE(bench.Prepare(suite));
  Function* loop = bench.cpu()->ObtainFunction(kTestCodeLow);
  ASSERT_NE(loop, nullptr);

  // The second thread's stack and control region lie below the first's.
  GuestThread second(bench.cpu(), kTestThreadId + 1, kTestStackAddress - 0x20000, kTestStackSize,
                     kTestStackBase - 0x20000, kTestStackLimit - 0x20000,
                     kTestPcrAddress - 0x20000);
  std::vector<std::thread> hosts;
  for (GuestThread* guest : {bench.thread(), &second}) {
    GuestContext* context = guest->context();
    context->r[4] = kCounter;
    context->r[5] = kIncrements;
    context->lr = kTestReturnAddress;
    hosts.emplace_back([loop, guest] { loop->Invoke(guest, kTestReturnAddress); });
  }
  for (std::thread& host : hosts) host.join();

  const uint8_t* counter = bench.memory()->TranslateVirtual(kCounter);
  const uint32_t total = uint32_t(counter[0]) << 24 | uint32_t(counter[1]) << 16 |
                         uint32_t(counter[2]) << 8 | counter[3];
  EXPECT_EQ(total, 2 * kIncrements);
  for (GuestThread* guest : {bench.thread(), &second}) {
    EXPECT_EQ(guest->context()->ctr & 0xFFFFFFFF, 0u);  // every turn ran
    EXPECT_EQ(guest->reservation().width, 0u);         // the last stwcx. ended it
  }
}

}  // namespace
}  // namespace cvr::cpu::test
