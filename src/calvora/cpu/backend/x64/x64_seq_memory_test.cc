/*
 * Runs the generated x64 code for memory accesses, locals, memset, atomic exchange, device
 * registers and the clock, and compares the outcome with values worked out in plain C++. A test
 * hands operands and a small builder lambda to the harness, which gives back an optional result;
 * an empty one means the form was refused, which some tests expect. Guest memory is the harness's
 * scratch block, a host pointer for the test and a guest address for the generated code, so a test
 * fills it before the run. Device callbacks report through a global log read after the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "calvora/cpu/backend/x64/x64_test_harness.h"
#include "calvora/memory/mmio.h"

namespace cvr::cpu::backend::x64 {
namespace {

using namespace testing;  // the harness
using T = hir::HIRTypeCode;

int Width(T type) { return static_cast<int>(hir::HIRTypeSize(type)); }

// Compares from the first byte in memory, which on this little-endian host is the low end of the
// value.
bool LowBytesEqual(const vec128_s& a, const vec128_s& b, int bytes) {
  return std::memcmp(&a, &b, bytes) == 0;
}

// No two bytes are equal, so a shifted, reversed or shortened copy cannot pass for the right one.
const vec128_s kPattern = Bits(0x8877665544332211ull, 0xFFEEDDCCBBAA9900ull);

// A value of every type, a constant of every type (with the sign of -0.0,
// a 64-bit constant that needs two stores and a half-ones vector).
const TestOperand kValues[] = {
    Reg(T::I8, kPattern, 0),   Reg(T::I16, kPattern, 1), Reg(T::I32, kPattern, 2),
    Reg(T::I64, kPattern, 3),  Reg(T::F32, kPattern, 0), Reg(T::F64, kPattern, 9),
    Reg(T::V128, kPattern, 5),
    Const(T::I8, 0x80),        Const(T::I16, 0x8001),    Const(T::I32, 0xFFFFFFFF),
    Const(T::I64, 0x0000000100000000ull),                Const(T::I64, ~0ull),
    Const(T::F32, F32Bits(-0.0f)),                       Const(T::F64, F64Bits(-0.0)),
    Const(T::F64, F64Bits(1.5)),                         Const(T::V128, Bits(0)),
    Const(T::V128, Bits(~0ull, 0)),                      Const(T::V128, kPattern),
};

class MemorySequenceTest : public HaswellSettingTest {
 protected:
  void SetUp() override {
    // The suite's bool parameter goes straight to the harness, and each test gets a harness of its
    // own.
    harness_ = std::make_unique<InstructionHarness>(GetParam());
    // A fatal failure in SetUp keeps the test body from running, so the tests can use harness_
    // without checking it.
    ASSERT_TRUE(harness_->ready());
  }
  uint8_t* scratch() { return harness_->scratch(); }
  std::unique_ptr<InstructionHarness> harness_;
};

// The harness's own load_context and store_context, for every type: only
// the value's bytes are written.
TEST_P(MemorySequenceTest, ContextRoundTripsEveryType) {
  for (const TestOperand& v : kValues) {
    SCOPED_TRACE(::testing::Message() << int(v.type) << (v.constant ? " const" : ""));
    // The lambda returns its input and adds no instruction, which leaves just the harness's own
    // load and store under test.
    auto result = harness_->Run({v}, [](HIRBuilder&, const Values& s) { return s[0]; });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(LowBytesEqual(*result, v.bits, Width(v.type)));
    EXPECT_TRUE(testing::RestUntouched(*result, Width(v.type)));
  }
}

TEST_P(MemorySequenceTest, LocalsRoundTripEveryType) {
  for (const TestOperand& v : kValues) {
    if (v.constant) continue;  // a stored local is always a register
    SCOPED_TRACE(static_cast<int>(v.type));
    auto result = harness_->Run({v}, [&](HIRBuilder& b, const Values& s) {
      // A second local first, so the value's slot is not at the frame's start.
      b.AllocLocal(T::I8);
      HIRValue* local = b.AllocLocal(v.type);
      b.StoreLocal(local, s[0]);
      HIRValue* loaded = b.LoadLocal(local);
      // None of the register operands in kValues has index 4, so the check cannot pass merely
      // because the value still sits in its first register.
      loaded->reg_index = 4;
      return loaded;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(LowBytesEqual(*result, v.bits, Width(v.type)));
  }
}

struct LoadCase {
  T type;
  // Nonzero asks for the byte swap; the float cases leave it at 0, since that combination is
  // refused.
  uint16_t flags;
  uint32_t offset;  // from the scratch block; odd offsets are unaligned
};

const LoadCase kLoadCases[] = {
    {T::I8, 0, 3},     {T::I16, 0, 1},    {T::I32, 0, 2},  {T::I64, 0, 5},
    {T::F32, 0, 4},    {T::F64, 0, 8},    {T::V128, 0, 3}, {T::V128, 0, 16},
    {T::I16, 1, 7},    {T::I32, 1, 1},    {T::I64, 1, 9},  {T::V128, 1, 5},
};

// Loads read the guest address in the low 32 bits of the operand, and with
// the swap flag reverse the bytes (in each word for a vector).
TEST_P(MemorySequenceTest, LoadReadsGuestMemory) {
  // The step of 7 is odd, so the 64 bytes all differ and a load from a wrong offset shows. The
  // farthest case ends at byte 31, inside the filled part.
  for (int n = 0; n < 64; ++n) scratch()[n] = static_cast<uint8_t>(0x10 + n * 7);
  for (const LoadCase& c : kLoadCases) {
    for (bool constant_address : {false, true}) {
      SCOPED_TRACE(::testing::Message() << int(c.type) << " flags " << c.flags << " offset "
                                      << c.offset << (constant_address ? " const" : ""));
      uint64_t address = harness_->scratch_address() + c.offset;
      // The register form has 0xDEAD in its top 16 bits, so code that used the whole register as
      // the address would miss the block. The constant form carries the plain address.
      TestOperand a = constant_address ? Const(T::I64, address)
                                       : Reg(T::I64, 0xDEAD000000000000ull | address, 2);
      auto result = harness_->RunInstruction(HIROpcode::Load, c.flags, c.type, 1, {a});
      ASSERT_TRUE(result.has_value());
      vec128_s expected{};
      std::memcpy(&expected, scratch() + c.offset, Width(c.type));
      if (c.flags) {
        if (c.type == T::V128) {
          for (auto& lane : expected.u32) lane = __builtin_bswap32(lane);
        } else {
          // For the I16 case at offset 7 memory holds 0x41, 0x48: a plain load would give 0x4841,
          // and the swapped one is expected to give 0x4148.
          std::reverse(expected.u8, expected.u8 + Width(c.type));
        }
      }
      EXPECT_TRUE(LowBytesEqual(*result, expected, Width(c.type)));
    }
  }
}

// The bytes of a stored value, as guest memory should hold them.
vec128_s StoredBytes(const TestOperand& v, bool swap) {
  vec128_s bytes = v.bits;
  if (swap && v.type == T::V128) {
    for (auto& lane : bytes.u32) lane = __builtin_bswap32(lane);
  } else if (swap) {
    // The I16 constant 0x8001 lies in the operand as 01 80 and is expected in memory as 80 01.
    std::reverse(bytes.u8, bytes.u8 + Width(v.type));
  }
  return bytes;
}

TEST_P(MemorySequenceTest, StoreWritesExactlyItsBytes) {
  constexpr uint32_t kOffset = 21;  // unaligned
  for (const TestOperand& v : kValues) {
    // One byte has no order to reverse, and float accesses with the flag belong to the refusal
    // test below.
    bool can_swap = v.type != T::I8 && v.type != T::F32 && v.type != T::F64;
    for (bool swap : {false, true}) {
      if (swap && !can_swap) continue;
      SCOPED_TRACE(::testing::Message() << int(v.type) << (v.constant ? " const" : "")
                                      << (swap ? " swapped" : ""));
      // Refilled for each case, so that a store that wrote nothing cannot pass on the bytes of the
      // case before. The 0xEE on both sides of the value also serves as a guard against writes
      // that are too wide.
      std::memset(scratch(), 0xEE, 64);
      // Index 4 is free of the value registers in kValues, so the address and the value never
      // share a register.
      TestOperand address = Reg(T::I64, harness_->scratch_address() + kOffset, 4);
      auto result = harness_->Run({address, v}, [&](HIRBuilder& b, const Values& s) {
        b.Store(s[0], s[1], swap ? hir::kHIRLoadStoreByteSwap : 0);
        return nullptr;
      });
      ASSERT_TRUE(result.has_value());
      vec128_s expected = StoredBytes(v, swap);
      EXPECT_EQ(std::memcmp(scratch() + kOffset, &expected, Width(v.type)), 0);
      EXPECT_EQ(scratch()[kOffset - 1], 0xEE);
      EXPECT_EQ(scratch()[kOffset + Width(v.type)], 0xEE);
    }
  }
}

TEST_P(MemorySequenceTest, FloatAccessWithSwapFlagIsRefused) {
  TestOperand address = Const(T::I64, harness_->scratch_address());
  EXPECT_FALSE(harness_->RunInstruction(HIROpcode::Load, 1, T::F64, 0, {address}).has_value());
  EXPECT_FALSE(harness_
                   ->Run({address, Reg(T::F32, 0, 1)},
                         [](HIRBuilder& b, const Values& s) {
                           b.Store(s[0], s[1], hir::kHIRLoadStoreByteSwap);
                           return nullptr;
                         })
                   .has_value());
}

TEST_P(MemorySequenceTest, MemsetClearsAlignedBlocks) {
  for (uint64_t length : {32u, 128u}) {
    std::memset(scratch(), 0xEE, 256);
    TestOperand address = Reg(T::I64, harness_->scratch_address() + 32, 0);
    auto result = harness_->Run({address}, [&](HIRBuilder& b, const Values& s) {
      b.Memset(s[0], InstructionHarness::NewConstant(b, T::I8, Bits(0)),
               InstructionHarness::NewConstant(b, T::I64, Bits(length)));
      return nullptr;
    });
    ASSERT_TRUE(result.has_value());
    for (uint32_t n = 0; n < 256; ++n) {
      // With length 32 bytes 32 to 63 must be zero, with length 128 bytes 32 to 159; the bytes
      // around them must keep 0xEE, so clearing too much fails as well as clearing too little.
      bool inside = n >= 32 && n < 32 + length;
      // A fatal check stops at the first wrong byte instead of reporting up to 256 of them.
      ASSERT_EQ(scratch()[n], inside ? 0 : 0xEE) << "length " << length << " byte " << n;
    }
  }
}

// Forms the frontend never makes are refused rather than left out.
TEST_P(MemorySequenceTest, MemsetOtherFormsAreRefused) {
  // Zero fills of 64 and 16 bytes fail on the length alone; the last case has an accepted length
  // and fails on the nonzero value.
  const struct {
    uint64_t value, length;
  } cases[] = {{0, 64}, {0, 16}, {0xFF, 32}};
  for (const auto& c : cases) {
    auto result = harness_->Run({}, [&](HIRBuilder& b, const Values&) {
      b.Memset(InstructionHarness::NewConstant(b, T::I64, Bits(harness_->scratch_address())),
               InstructionHarness::NewConstant(b, T::I8, Bits(c.value)),
               InstructionHarness::NewConstant(b, T::I64, Bits(c.length)));
      return nullptr;
    });
    EXPECT_FALSE(result.has_value()) << c.value << " " << c.length;
  }
}

struct ExchangeCase {
  const char* what;
  T type;
  int dest_reg;
  bool constant_address;
  // Read only when constant_address is false; the constant cases put 0 here.
  int address_reg;
  TestOperand value;
};

// The destination ends with the old contents at the host address and the
// value is stored there, wherever the registers coincide.
TEST_P(MemorySequenceTest, AtomicExchangeSwapsWithHostMemory) {
  // The fourth case also overlaps: its destination and its value are both register 4, so the old
  // contents must not overwrite the value before it is exchanged.
  const ExchangeCase cases[] = {
      {"dest is the address register", T::I64, 1, false, 1, Reg(T::I64, 0x1122334455667788, 2)},
      {"dest is the value register", T::I32, 2, false, 1, Reg(T::I32, 0x11223344, 2)},
      {"constant value", T::I16, 0, false, 3, Const(T::I16, 0xBEEF)},
      {"constant address", T::I8, 4, true, 0, Reg(T::I8, 0x5A, 4)},
      {"constant address and value", T::I64, 0, true, 0, Const(T::I64, 0x0123456789ull)},
  };
  for (const ExchangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    alignas(8) static uint64_t cell;
    // Reset for each case, since the exchange before it left its own value in the cell.
    cell = 0xA1A2A3A4A5A6A7A8ull;
    // This is a full 64-bit host pointer, unlike the 32-bit guest addresses that loads take.
    uint64_t host = reinterpret_cast<uint64_t>(&cell);
    TestOperand address =
        c.constant_address ? Const(T::I64, host) : Reg(T::I64, host, c.address_reg);
    auto result =
        harness_->RunInstruction(HIROpcode::AtomicExchange, 0, c.type, c.dest_reg, {address, c.value});
    ASSERT_TRUE(result.has_value());
    int width = Width(c.type);
    EXPECT_EQ(testing::Low(*result, width), testing::Low(testing::Bits(0xA1A2A3A4A5A6A7A8ull), width));
    // Bytes above the width must survive: storing the I16 0xBEEF leaves 0xA1A2A3A4A5A6BEEF in the
    // cell.
    uint64_t expected_cell = 0xA1A2A3A4A5A6A7A8ull;
    std::memcpy(&expected_cell, &c.value.bits, width);
    EXPECT_EQ(cell, expected_cell);
  }
}

// Holds the latest callback call only, as each call overwrites the whole record.
struct DeviceLog {
  GuestContext* context = nullptr;
  void* callback_context = nullptr;
  uint32_t address = 0;
  uint32_t value = 0;
};
DeviceLog device_log;

// The generated code calls this with the Microsoft x64 convention whatever the host system:
// context in rcx, callback_context in rdx, address in r8d and, for WriteDevice, value in r9d.
// Dropping the attribute on a System V host would make the arguments arrive in the wrong
// registers.
__attribute__((ms_abi)) uint32_t ReadDevice(GuestContext* context, void* callback_context,
                                            uint32_t address) {
  device_log = {context, callback_context, address, 0};
  return 0x11223344;
}
__attribute__((ms_abi)) void WriteDevice(GuestContext* context, void* callback_context,
                                         uint32_t address, uint32_t value) {
  device_log = {context, callback_context, address, value};
}

// Device registers are big-endian: the callbacks see and give values with
// their bytes reversed.
TEST_P(MemorySequenceTest, DeviceRangesCallTheirCallbacks) {
  // Just the address of this variable matters, as a recognizable callback context; its value is
  // never read.
  static int device_state;
  MMIOMapping mapping{0x7FC00000, 0xFFFF0000, 0x10000, &device_state, &ReadDevice, &WriteDevice};
  auto loaded = harness_->Run({}, [&](HIRBuilder& b, const Values&) {
    HIRValue* dest = InstructionHarness::NewRegisterValue(b, T::I32, 3);
    hir::HIRInstruction* i = b.AppendInstruction(HIROpcode::LoadMmio, 0, dest);
    // The instruction points at the mapping itself, so the local must stay alive until the runs
    // that use it are over.
    i->src1.mmio = &mapping;
    i->src2.offset = 0x7FC00010;
    return dest;
  });
  ASSERT_TRUE(loaded.has_value());
  // ReadDevice returned 0x11223344, so the guest's register holds it with its bytes reversed.
  EXPECT_EQ(loaded->u32[0], 0x44332211u);
  EXPECT_EQ(device_log.context, &harness_->context());
  EXPECT_EQ(device_log.callback_context, &device_state);
  EXPECT_EQ(device_log.address, 0x7FC00010u);

  for (TestOperand value : {Reg(T::I32, 0xAABBCCDD, 1), Const(T::I32, 0xAABBCCDD)}) {
    // Cleared so that a store that never reached the callback cannot pass on the entry of the
    // register form.
    device_log = {};
    auto stored = harness_->Run({value}, [&](HIRBuilder& b, const Values& s) {
      hir::HIRInstruction* i = b.AppendInstruction(HIROpcode::StoreMmio, 0);
      i->src1.mmio = &mapping;
      i->src2.offset = 0x7FC00024;
      i->SetSrc3(s[0]);
      return nullptr;
    });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(device_log.value, 0xDDCCBBAAu);
    EXPECT_EQ(device_log.address, 0x7FC00024u);
    EXPECT_EQ(device_log.context, &harness_->context());
  }
}

TEST_P(MemorySequenceTest, ClockDoesNotGoBack) {
  auto result = harness_->Run({}, [](HIRBuilder& b, const Values&) {
    HIRValue* first = InstructionHarness::NewRegisterValue(b, T::I64, 1);
    b.AppendInstruction(HIROpcode::LoadClock, 0, first);
    HIRValue* second = InstructionHarness::NewRegisterValue(b, T::I64, 2);
    b.AppendInstruction(HIROpcode::LoadClock, 0, second);
    HIRValue* difference = InstructionHarness::NewRegisterValue(b, T::I64, 0);
    hir::HIRInstruction* sub = b.AppendInstruction(HIROpcode::Sub, 0, difference);
    sub->SetSrc1(second);
    sub->SetSrc2(first);
    return difference;
  });
  ASSERT_TRUE(result.has_value());
  // Two readings in a row may be equal, so zero passes; a second reading lower by 5 would give -5
  // and fail.
  EXPECT_GE(result->i64[0], 0);
}

// Bool() runs every test twice, with the parameter false and then true.
INSTANTIATE_TEST_SUITE_P(Flags, MemorySequenceTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
