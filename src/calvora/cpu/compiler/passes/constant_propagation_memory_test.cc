// Constant propagation against a real guest address space: MMIO mappings,
// read-only pages and modules that own call targets.
#include <cstring>

#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/constant_propagation_pass.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/module.h"
#include "calvora/memory/memory.h"
#include "calvora/memory/mmio.h"

// Defined beside the pass; declared here so that a test can switch it off.
DECLARE_bool(inline_mmio_access);

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;

constexpr uint32_t kMmioBase = 0xEC800000;  // high: its offset prints negative
constexpr uint32_t kReadOnly = 0x40000000;
// Lies 64 KiB above kReadOnly, inside the same allocation, so that a single word can straddle the
// boundary between the two protections.
constexpr uint32_t kWritable = 0x40010000;
constexpr uint32_t kModuleLow = 0x82000000;

// Propagate dumps the HIR without running it, so the callbacks need no behaviour; they are there
// to register the range.
__attribute__((ms_abi)) uint32_t ReadDevice(GuestContext*, void*, uint32_t) { return 0; }
__attribute__((ms_abi)) void WriteDevice(GuestContext*, void*, uint32_t, uint32_t) {}

// Owns 64 KiB of code addresses; its functions are never called here.
class CodeModule : public Module {
 public:
  explicit CodeModule(GuestCpu* cpu) : Module(cpu) {}
  const std::string& ModuleName() const override { return name_; }
  bool OwnsAddress(uint32_t address) const override {
    // The upper bound is exclusive: 0x8200FFFF is owned, 0x82010000 is not.
    return address >= kModuleLow && address < kModuleLow + 0x10000;
  }

 protected:
  std::unique_ptr<Function> MakeFunction(uint32_t address) override {
    return std::make_unique<BuiltinFunction>(this, address);
  }

 private:
  std::string name_ = "code";
};

// Gives each test a fresh guest memory with one MMIO range, one read-only and one writable stretch
// holding the same bytes, and one module. As the bytes are equal, a difference in folding comes
// from the protection and not from the data.
class ConstantPropagationMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, memory_.MapAddressSpace());
    cpu_ = std::make_unique<GuestCpu>(&memory_);
    cpu_->AttachModule(std::make_unique<CodeModule>(cpu_.get()));
    // The mask keeps the upper 16 bits, so 0xEC800004 & 0xFFFF0000 gives 0xEC800000 and matches.
    ASSERT_TRUE(memory_.mmio_handler()->RegisterRange(kMmioBase, 0xFFFF0000, 0x10000, nullptr,
                                                      ReadDevice, WriteDevice));
    BaseHeap& heap = memory_.heap_40();
    ASSERT_TRUE(heap.AllocFixed(kReadOnly, 0x20000, 0x10000, kHeapAllocReserveCommit,
                                kHeapProtectReadWrite));
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(memory_.TranslateVirtual(kReadOnly), bytes, sizeof(bytes));
    std::memcpy(memory_.TranslateVirtual(kWritable), bytes, sizeof(bytes));
    // Protection comes last, after the bytes are written through the host pointer, and covers just
    // the first 0x10000 of the 0x20000 bytes allocated.
    ASSERT_TRUE(heap.Protect(kReadOnly, 0x10000, kHeapProtectRead));
  }

  std::string Propagate(const testing::BuildFn& build) {
    HIRBuilder builder;
    build(builder);
    // The pass goes through a runner because AddPass binds it, and that is how it gets the
    // GuestCpu it needs to look up memory and modules. No other pass is added, so the text shows
    // the effect of this one alone.
    PassRunner runner(cpu_.get());
    runner.AddPass(std::make_unique<ConstantPropagationPass>());
    runner.Compile(&builder);
    return testing::DumpText(builder);
  }

  // Declared before cpu_, which holds a pointer to it, so that it is destroyed after cpu_.
  GuestMemory memory_;
  std::unique_ptr<GuestCpu> cpu_;
};

// Loads at a constant address, then the swap the frontend puts behind them.
void SwappedLoad(HIRBuilder& b, uint32_t address, HIRTypeCode type) {
  HIRValue* value = b.Load(b.LoadConstantUint32(address), type);
  // The store into the context gives the value a user that shows in the dump, as the constant or
  // as the name of the value; 0x48 prints as +72.
  b.StoreContext(0x48, b.ByteSwap(value));
}

// The address moves into an offset that is sign-extended from 32 bits: 0xEC800004 is 3967811588,
// and less 4294967296 that is -327155708.
TEST_F(ConstantPropagationMemoryTest, MmioLoadAndStoreBecomeMmioAccesses) {
  EXPECT_EQ(
      "<entry>:\n"
      "  v1.i32 = load_mmio +<ptr>, +-327155708\n"
      "  v2.i32 = byte_swap v1.i32\n"
      "  store_context +72, v2.i32\n"
      "  store_mmio +<ptr>, +-327155704, v2.i32\n",
      Propagate([](HIRBuilder& b) {
        SwappedLoad(b, kMmioBase + 4, HIRTypeCode::I32);
        // The last instruction is the store_context, whose second operand is the swapped value, so
        // v2 is what goes to the device.
        b.Store(b.LoadConstantUint32(kMmioBase + 8), b.LastInstruction()->src2.value);
      }));
}

TEST_F(ConstantPropagationMemoryTest, MmioLoadStaysLoadWithoutInlining) {
  // Puts the flag back when the test ends, so that the change does not leak into later tests.
  gflags::FlagSaver saver;
  FLAGS_inline_mmio_access = false;
  EXPECT_EQ(
      "<entry>:\n"
      "  v1.i32 = load EC800004\n"
      "  v2.i32 = byte_swap v1.i32\n"
      "  store_context +72, v2.i32\n",
      Propagate([](HIRBuilder& b) { SwappedLoad(b, kMmioBase + 4, HIRTypeCode::I32); }));
}

struct MemoryLoadCase {
  const char* name;
  uint32_t address;
  HIRTypeCode type;
  const char* expected;
};

// GoogleTest finds this by its name and signature and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const MemoryLoadCase& c, std::ostream* os) { *os << c.name; }

class ConstantPropagationLoadTest : public ConstantPropagationMemoryTest,
                                    public ::testing::WithParamInterface<MemoryLoadCase> {};

TEST_P(ConstantPropagationLoadTest, FoldsOnlyReadOnlyWords) {
  const MemoryLoadCase& c = GetParam();
  EXPECT_EQ(c.expected, Propagate([&](HIRBuilder& b) { SwappedLoad(b, c.address, c.type); }));
}

// In the folding case the bytes 11 22 33 44 are read by a little-endian host as 0x44332211, and
// the swap turns that into 0x11223344, so both instructions vanish. The other cases each miss one
// condition: the width, the protection, the protection of the last byte, or a mapped page.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstantPropagationLoadTest,
    ::testing::Values(
        // The load folds to the word as the host reads it; the swap then
        // folds to the guest's value.
        MemoryLoadCase{"ReadOnlyWordFolds", kReadOnly, HIRTypeCode::I32,
                       "<entry>:\n"
                       "  store_context +72, 11223344\n"},
        MemoryLoadCase{"ReadOnlyHalfWordStays", kReadOnly, HIRTypeCode::I16,
                       "<entry>:\n"
                       "  v1.i16 = load 40000000\n"
                       "  v2.i16 = byte_swap v1.i16\n"
                       "  store_context +72, v2.i16\n"},
        MemoryLoadCase{"WritableWordStays", kWritable, HIRTypeCode::I32,
                       "<entry>:\n"
                       "  v1.i32 = load 40010000\n"
                       "  v2.i32 = byte_swap v1.i32\n"
                       "  store_context +72, v2.i32\n"},
        // Its last two bytes lie on the writable page behind.
        MemoryLoadCase{"WordIntoWritablePageStays", kWritable - 2, HIRTypeCode::I32,
                       "<entry>:\n"
                       "  v1.i32 = load 4000FFFE\n"
                       "  v2.i32 = byte_swap v1.i32\n"
                       "  store_context +72, v2.i32\n"},
        MemoryLoadCase{"UnmappedWordStays", 0x50000000, HIRTypeCode::I32,
                       "<entry>:\n"
                       "  v1.i32 = load 50000000\n"
                       "  v2.i32 = byte_swap v1.i32\n"
                       "  store_context +72, v2.i32\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConstantPropagationMemoryTest, IndirectCallToOwnedAddressBecomesCall) {
  EXPECT_EQ(
      "<entry>:\n"
      "  call <fn>\n"
      "<block1>:\n"
      "  call_indirect 90000000\n",
      Propagate([](HIRBuilder& b) {
        b.CallIndirect(b.LoadConstantUint32(kModuleLow + 0x40));
        // No module owns this address, so there is no function to name and the call stays
        // indirect.
        b.CallIndirect(b.LoadConstantUint32(0x90000000));
      }));
  // Folding the call has registered the function in its module, although nothing was run.
  ASSERT_NE(nullptr, cpu_->modules()[0]->LookupSymbol(kModuleLow + 0x40));
}

// A return (an indirect tail call with the return check) to a constant
// address still compares it with the entry return address when it runs.
TEST_F(ConstantPropagationMemoryTest, ReturnToConstantAddressStaysIndirect) {
  // The suffix .6 is the two call flags combined. They must survive, as the check at run time
  // depends on them.
  EXPECT_EQ(
      "<entry>:\n"
      "  call_indirect.6 82000040\n",
      Propagate([](HIRBuilder& b) {
        b.CallIndirect(b.LoadConstantUint32(kModuleLow + 0x40),
                       kHIRCallTail | kHIRCallReturnCheck);
      }));
}

}  // namespace
}  // namespace cvr::cpu::compiler::passes
