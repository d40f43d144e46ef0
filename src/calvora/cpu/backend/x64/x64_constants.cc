/*
 * Holds the 16-byte constants as rows of 32-bit lanes and turns them into one process-wide table
 * of vec128_s. PlaceConstants copies that table in one piece into a block of guest memory, where
 * emitted code finds slot n at 16 * n from the start, and ReleaseConstants gives the block back.
 * Address 0 means "no table" in both, so a failed placement can be released without a check by the
 * caller.
 */
#include "calvora/cpu/backend/x64/x64_constants.h"

#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::backend::x64 {
namespace {

// Each entry as its four 32-bit lanes, lowest address first.
struct Lanes {
  uint32_t w[4];
};

constexpr Lanes Splat(uint32_t v) { return {{v, v, v, v}}; }
constexpr Lanes Bytes(uint8_t b) {
  // The multiplication repeats the byte in all four positions: 0x1F becomes 0x1F1F1F1F. Even 0xFF
  // gives 0xFFFFFFFF, so nothing overflows.
  uint32_t v = b * 0x01010101u;
  return Splat(v);
}

// The position is the slot number, so the rows must stay in the order of VectorConstantSlot. The
// names beside them are only comments: a swapped pair still compiles, and a row left out at the
// end is filled with zeros without an error.
constexpr Lanes kTable[kVectorConstantCount] = {
    /* VcZero */ Splat(0),
    /* VcOneF32x4 */ Splat(0x3F800000),
    /* VcMinusOneF32x4 */ Splat(0xBF800000),
    /* VcAllBits */ Splat(0xFFFFFFFF),
    /* VcShort2FieldMask */ {{0x0000FFFF, 0xFFFF0000, 0, 0}},
    /* VcShort2SignFlip */ {{0x00008000, 0, 0, 0}},
    /* VcShort2XFixup */ {{0xC7000000, 0, 0, 0}},
    /* VcShort2Normalize */ {{0x38000100, 0x30000100, 0, 0}},
    /* VcUnitW */ {{0, 0, 0, 0x3F800000}},
    /* VcThreeThreeZeroOne */ {{0x40400000, 0x40400000, 0, 0x3F800000}},
    /* VcThreeF32x4 */ Splat(0x40400000),
    /* VcSignBitF32 */ Splat(0x80000000),
    /* VcSignBitF64 */ {{0, 0x80000000, 0, 0x80000000}},
    /* VcAbsMaskF32 */ Splat(0x7FFFFFFF),
    /* VcAbsMaskF64 */ {{0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF}},
    /* VcSwapBytesInDwords */ {{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F}},
    /* VcSwapWordsInDwords */ {{0x01000302, 0x05040706, 0x09080B0A, 0x0D0C0F0E}},
    /* VcNibbleMaskBytes */ Bytes(0x0F),
    /* VcPermuteIndexMask */ Bytes(0x1F),
    /* VcColorPackClamp */ Splat(0x404000FF),
    /* VcColorPackShuffle */ {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x0C000408}},
    /* VcColorUnpackShuffle */ {{0xFFFFFF0E, 0xFFFFFF0D, 0xFFFFFF0C, 0xFFFFFF0F}},
    /* VcHalf2PackShuffle */ {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x01000302}},
    /* VcHalf2UnpackShuffle */ {{0x0D0C0F0E, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
    /* VcHalf4PackShuffle */ {{0xFFFFFFFF, 0xFFFFFFFF, 0x05040706, 0x01000302}},
    /* VcHalf4UnpackShuffle */ {{0x09080B0A, 0x0D0C0F0E, 0xFFFFFFFF, 0xFFFFFFFF}},
    /* VcShort2PackLow */ Splat(0x403F8001),
    /* VcShort2PackHigh */ Splat(0x40407FFF),
    /* VcShort2PackShuffle */ {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x01000504}},
    /* VcShort2UnpackShuffle */ {{0xFFFF0F0E, 0xFFFF0D0C, 0xFFFFFFFF, 0xFFFFFFFF}},
    /* VcInv255F32x4 */ Splat(0x3B808081),
    /* VcLowWordMaskDwords */ Splat(0x0000FFFF),
    /* VcCount15Dwords */ Splat(15),
    /* VcCount31Dwords */ Splat(31),
    /* VcLowByteMaskDwords */ Splat(0x000000FF),
    /* VcByteXor3 */ Bytes(0x03),
    /* VcLowDwordOfQwords */ {{0xFFFFFFFF, 0, 0xFFFFFFFF, 0}},
    /* Vc255F32x4 */ Splat(0x437F0000),
    /* Vc32Dwords */ Splat(32),
    /* VcSignBitI8 */ Bytes(0x80),
    /* VcSignBitI16 */ Splat(0x80008000),
    /* VcSignBitI32 */ Splat(0x80000000),
    /* VcSignBitF32Alt */ Splat(0x80000000),
    /* VcMinShortF32x4 */ Splat(0xC7000000),
    /* VcMaxShortF32x4 */ Splat(0x46FFFE00),
};

}  // namespace

const vec128_s* VectorConstantTable() {
  // Static initialisation of a local is thread-safe.
  static const struct Table {
    // Filled lane by lane at run time, with w[0] going to u32[0] at the lowest address. The object
    // lives until the process ends, so callers may keep the pointer.
    vec128_s entries[kVectorConstantCount];
    Table() {
      for (uint32_t i = 0; i < kVectorConstantCount; ++i) {
        for (int lane = 0; lane < 4; ++lane) entries[i].u32[lane] = kTable[i].w[lane];
      }
    }
  } table;
  return table.entries;
}

uint32_t PlaceConstants(GuestMemory* memory) {
  // The whole table is one block of 45 * 16 = 720 bytes. Emitted code relies on the slots being
  // contiguous, as they are in the host table, so one memcpy is enough.
  uint32_t address = memory->AllocSystemBlock(kVectorConstantTableSize);
  if (!address) {
    LogPrintf(LogLevel::Error, "Unable to allocate guest memory for the vector constant table");
    return 0;
  }
  std::memcpy(memory->TranslateVirtual(address), VectorConstantTable(), kVectorConstantTableSize);
  return address;
}

void ReleaseConstants(GuestMemory* memory, uint32_t address) {
  if (!address) return;
  // An address that belongs to no heap is passed over without a message.
  if (BaseHeap* heap = memory->HeapForAddress(address)) heap->Release(address);
}

}  // namespace cvr::cpu::backend::x64
