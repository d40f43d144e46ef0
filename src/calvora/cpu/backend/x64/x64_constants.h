#pragma once

// The 16-byte constants emitted code reads as memory operands. They live in
// guest memory so that [membase + table + 16 * slot] is reachable with a
// 32-bit displacement.

#include <cstdint>

#include "calvora/base/vec128.h"

namespace cvr {
class GuestMemory;
}  // namespace cvr

namespace cvr::cpu::backend::x64 {

enum VectorConstantSlot : uint32_t {
  VcZero = 0,
  VcOneF32x4,
  VcMinusOneF32x4,
  VcAllBits,
  VcShort2FieldMask,
  VcShort2SignFlip,
  VcShort2XFixup,
  VcShort2Normalize,
  VcUnitW,
  VcThreeThreeZeroOne,
  VcThreeF32x4,
  VcSignBitF32,
  VcSignBitF64,
  VcAbsMaskF32,
  VcAbsMaskF64,
  VcSwapBytesInDwords,
  VcSwapWordsInDwords,
  VcNibbleMaskBytes,
  VcPermuteIndexMask,
  VcColorPackClamp,
  VcColorPackShuffle,
  VcColorUnpackShuffle,
  VcHalf2PackShuffle,
  VcHalf2UnpackShuffle,
  VcHalf4PackShuffle,
  VcHalf4UnpackShuffle,
  VcShort2PackLow,
  VcShort2PackHigh,
  VcShort2PackShuffle,
  VcShort2UnpackShuffle,
  VcInv255F32x4,
  VcLowWordMaskDwords,
  VcCount15Dwords,
  VcCount31Dwords,
  VcLowByteMaskDwords,
  VcByteXor3,
  VcLowDwordOfQwords,
  Vc255F32x4,
  Vc32Dwords,
  VcSignBitI8,
  VcSignBitI16,
  VcSignBitI32,
  VcSignBitF32Alt,
  VcMinShortF32x4,
  VcMaxShortF32x4,
  kVectorConstantCount,
};

constexpr uint32_t kVectorConstantTableSize = kVectorConstantCount * 16;

// The table in slot order, built once per process.
const vec128_s* VectorConstantTable();

// Copies the table into fresh guest system memory; answers its guest
// address, or 0 (logged) when the memory cannot be had.
uint32_t PlaceConstants(GuestMemory* memory);
// Gives the guest copy back to its heap; nothing for address 0.
void ReleaseConstants(GuestMemory* memory, uint32_t address);

}  // namespace cvr::cpu::backend::x64
