/*
 * Checks the vector constant table from the side of its users: floats as numbers, sign masks
 * against the bits of negative zero, shuffles by applying them to data, and the remaining masks
 * lane by lane. These tests read the host table directly. The last one places the table in real
 * guest memory, compares the copy, releases it and places it again.
 */
#include "calvora/cpu/backend/x64/x64_constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "calvora/memory/memory.h"

namespace cvr::cpu::backend::x64 {
namespace {

float LaneF32(VectorConstantSlot slot, int lane) { return VectorConstantTable()[slot].f32[lane]; }

// Entries checked by what the sequences use them for, not by their bits.
TEST(VectorConstantTableTest, FloatEntriesHoldTheirNumbers) {
  // Compared for exact equality, which works because each of these numbers has an exact float
  // representation.
  const struct {
    VectorConstantSlot slot;
    float lanes[4];
  } cases[] = {
      {VcOneF32x4, {1, 1, 1, 1}},
      {VcMinusOneF32x4, {-1, -1, -1, -1}},
      {VcUnitW, {0, 0, 0, 1}},
      {VcThreeThreeZeroOne, {3, 3, 0, 1}},
      {VcThreeF32x4, {3, 3, 3, 3}},
      {Vc255F32x4, {255, 255, 255, 255}},
      {VcMinShortF32x4, {-32768, -32768, -32768, -32768}},
      {VcMaxShortF32x4, {32767, 32767, 32767, 32767}},
  };
  for (const auto& c : cases) {
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(LaneF32(c.slot, lane), c.lanes[lane]) << "slot " << c.slot << " lane " << lane;
    }
  }
  // Packing biases: 3.0 plus a count of 2^-22 steps in the low mantissa.
  const float step = std::ldexp(1.0f, -22);
  // Between 2 and 4 neighbouring floats are 2^-22 apart, so adding n steps to 3.0 adds n to its
  // bit pattern: 0x40400000 + 255 is 0x404000FF. Going down 32767 steps stays above 2, so the
  // spacing still holds and gives 0x403F8001.
  EXPECT_EQ(LaneF32(VcColorPackClamp, 3), 3 + 255 * step);
  EXPECT_EQ(LaneF32(VcShort2PackLow, 1), 3 - 32767 * step);
  EXPECT_EQ(LaneF32(VcShort2PackHigh, 2), 3 + 32767 * step);
  // These reciprocals have no exact float value, so the comparison allows a few units in the last
  // place.
  EXPECT_FLOAT_EQ(LaneF32(VcInv255F32x4, 2), 1.0f / 255);
  EXPECT_FLOAT_EQ(VectorConstantTable()[VcShort2Normalize].f32[0], 1.0f / 32767);
  EXPECT_FLOAT_EQ(VectorConstantTable()[VcShort2Normalize].f32[1], 1.0f / (32767.0f * 65536));
  EXPECT_EQ(VectorConstantTable()[VcShort2XFixup].f32[0], -32768.0f);
}

// The sign and magnitude masks act on doubles and floats as their names say.
TEST(VectorConstantTableTest, SignMasksSplitNumbers) {
  const vec128_s* t = VectorConstantTable();
  for (int half = 0; half < 2; ++half) {
    // Negative zero has only its sign bit set. In a double that is the top bit of the upper dword,
    // so the table stores it in lanes 1 and 3.
    EXPECT_EQ(t[VcSignBitF64].u64[half], std::bit_cast<uint64_t>(-0.0));
    EXPECT_EQ(t[VcAbsMaskF64].u64[half], ~std::bit_cast<uint64_t>(-0.0));
  }
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(t[VcSignBitF32].u32[lane], std::bit_cast<uint32_t>(-0.0f));
    EXPECT_EQ(t[VcAbsMaskF32].u32[lane], ~std::bit_cast<uint32_t>(-0.0f));
    EXPECT_EQ(t[VcSignBitI32].u32[lane], 0x80000000u);
  }
  // Two slots hold the same bits, and whoever changes one has to change the other.
  EXPECT_EQ(std::memcmp(&t[VcSignBitI32], &t[VcSignBitF32Alt], 16), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t[VcSignBitI16].u16[i], 0x8000);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t[VcSignBitI8].u8[i], 0x80);
}

// Byte shuffles applied as pshufb controls (index per byte, 0x80 bit clears).
vec128_s Shuffle(const vec128_s& data, const vec128_s& control) {
  vec128_s out{};
  for (int i = 0; i < 16; ++i) {
    // A set top bit wins over the index, so the 0xFF bytes in the controls produce zeros.
    // Otherwise only the low four bits choose a byte, which can come from any lane.
    out.u8[i] = (control.u8[i] & 0x80) ? 0 : data.u8[control.u8[i] & 15];
  }
  return out;
}

TEST(VectorConstantTableTest, LaneShufflesReorderBytes) {
  vec128_s data;
  // Each lane gets a different value, so a shuffle that takes bytes from the wrong lane is
  // noticed. In lane 0 the byte swap control 0x00010203 starts with index 3, so 0x11223344 becomes
  // 0x44332211; the halfword control 0x01000302 starts with index 2 and gives 0x33441122.
  for (int lane = 0; lane < 4; ++lane) data.u32[lane] = 0x11223344u + lane * 0x01010101u;
  const vec128_s* t = VectorConstantTable();
  vec128_s swapped = Shuffle(data, t[VcSwapBytesInDwords]);
  vec128_s halves = Shuffle(data, t[VcSwapWordsInDwords]);
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(swapped.u32[lane], __builtin_bswap32(data.u32[lane]));
    EXPECT_EQ(halves.u32[lane], (data.u32[lane] << 16) | (data.u32[lane] >> 16));
  }
}

TEST(VectorConstantTableTest, IntegerMasks) {
  // Lanes are written lowest address first. In the shuffle rows ~0u is a lane that pshufb clears.
  const struct {
    VectorConstantSlot slot;
    uint32_t lanes[4];
  } cases[] = {
      {VcZero, {0, 0, 0, 0}},
      {VcAllBits, {~0u, ~0u, ~0u, ~0u}},
      {VcShort2FieldMask, {0x0000FFFF, 0xFFFF0000, 0, 0}},
      {VcShort2SignFlip, {0x8000, 0, 0, 0}},
      {VcNibbleMaskBytes, {0x0F0F0F0F, 0x0F0F0F0F, 0x0F0F0F0F, 0x0F0F0F0F}},
      {VcPermuteIndexMask, {0x1F1F1F1F, 0x1F1F1F1F, 0x1F1F1F1F, 0x1F1F1F1F}},
      {VcByteXor3, {0x03030303, 0x03030303, 0x03030303, 0x03030303}},
      {VcLowWordMaskDwords, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {VcLowByteMaskDwords, {0xFF, 0xFF, 0xFF, 0xFF}},
      {VcCount15Dwords, {15, 15, 15, 15}},
      {VcCount31Dwords, {31, 31, 31, 31}},
      {Vc32Dwords, {32, 32, 32, 32}},
      {VcLowDwordOfQwords, {~0u, 0, ~0u, 0}},
      {VcColorPackShuffle, {~0u, ~0u, ~0u, 0x0C000408}},
      {VcColorUnpackShuffle, {0xFFFFFF0E, 0xFFFFFF0D, 0xFFFFFF0C, 0xFFFFFF0F}},
      {VcHalf2PackShuffle, {~0u, ~0u, ~0u, 0x01000302}},
      {VcHalf2UnpackShuffle, {0x0D0C0F0E, ~0u, ~0u, ~0u}},
      {VcHalf4PackShuffle, {~0u, ~0u, 0x05040706, 0x01000302}},
      {VcHalf4UnpackShuffle, {0x09080B0A, 0x0D0C0F0E, ~0u, ~0u}},
      {VcShort2PackShuffle, {~0u, ~0u, ~0u, 0x01000504}},
      {VcShort2UnpackShuffle, {0xFFFF0F0E, 0xFFFF0D0C, ~0u, ~0u}},
  };
  for (const auto& c : cases) {
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(VectorConstantTable()[c.slot].u32[lane], c.lanes[lane])
          << "slot " << c.slot << " lane " << lane;
    }
  }
}

TEST(VectorConstantTableTest, PlacedInLowGuestMemoryAndReleased) {
  GuestMemory memory;
  ASSERT_EQ(memory.MapAddressSpace(), 0);
  uint32_t address = PlaceConstants(&memory);
  ASSERT_NE(address, 0u);
  // The alignment lets a table entry serve as an operand of instructions that demand 16-byte
  // alignment.
  EXPECT_EQ(address % 16, 0u);
  // The last entry must be reachable with a positive 32-bit displacement.
  EXPECT_LT(uint64_t(address) + 16 * VcMaxShortF32x4, 0x40000000u);
  EXPECT_EQ(std::memcmp(memory.TranslateVirtual(address), VectorConstantTable(),
                        kVectorConstantTableSize),
            0);
  EXPECT_EQ(kVectorConstantTableSize, 720u);

  BaseHeap* heap = memory.HeapForAddress(address);
  ASSERT_NE(heap, nullptr);
  uint32_t size = 0;
  ASSERT_TRUE(heap->QuerySize(address, &size));
  // The heap may round the block up, so only the lower bound is fixed.
  EXPECT_GE(size, kVectorConstantTableSize);
  ReleaseConstants(&memory, address);
  // Released: the same block can be had again.
  EXPECT_EQ(PlaceConstants(&memory), address);
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
