#pragma once

#include <cstddef>
#include <cstdint>

namespace cvr::cpu::hir {

// Value types. The numbers are stored in instruction flags (vector element
// types) and read by the backend, so they are fixed.
enum class HIRTypeCode : uint32_t {
  I8 = 0,
  I16 = 1,
  I32 = 2,
  I64 = 3,
  F32 = 4,
  F64 = 5,
  V128 = 6,
};
constexpr uint32_t kHIRTypeCount = 7;

// Dump name ("i8" .. "v128"); "?" for a value outside the enumeration.
const char* HIRTypeName(HIRTypeCode type);
// Width in bytes: 1, 2, 4, 8, 4, 8, 16; 0 outside the enumeration.
size_t HIRTypeSize(HIRTypeCode type);
inline bool IsIntegerType(HIRTypeCode type) { return type <= HIRTypeCode::I64; }
inline bool IsFloatType(HIRTypeCode type) {
  return type == HIRTypeCode::F32 || type == HIRTypeCode::F64;
}
inline bool IsVectorType(HIRTypeCode type) { return type == HIRTypeCode::V128; }

// What an operand slot (or the destination) of an instruction holds.
enum class HIROperandKind : uint32_t {
  None = 0,
  Label = 1,
  Offset = 2,
  Symbol = 3,
  Value = 4,
};

// Opcode flags of a descriptor.
enum HIROpcodeFlags : uint32_t {
  kHIROpcodeBranch = 0x02,       // control transfer
  kHIROpcodeMemory = 0x04,       // memory access
  kHIROpcodeCommutative = 0x08,
  kHIROpcodeVolatile = 0x10,     // effect beyond the result; never dead
  kHIROpcodeIgnored = 0x20,      // comment, nop
  kHIROpcodeHidden = 0x40,       // left out of the text dump
  kHIROpcodePaired = 0x80,       // reads state left by the instruction before it
};

// Opcode numbers, 0 to 104.
enum class HIROpcode : uint32_t {
#define X(id, name, flags, signature) id,
#include "calvora/cpu/hir/opcode_list.inc"
#undef X
};
constexpr uint32_t kHIROpcodeCount = 105;
static_assert(static_cast<uint32_t>(HIROpcode::AtomicExchange) + 1 == kHIROpcodeCount);

// Static description of one opcode. Instructions point at these records;
// passes compare the pointer, the backend reads the number.
struct HIROpcodeDescriptor {
  uint32_t flags;
  uint32_t signature;
  const char* name;
  uint32_t number;

  // slot 0 is the destination, 1 to 3 the operands.
  HIROperandKind kind(int slot) const {
    return static_cast<HIROperandKind>((signature >> (3 * slot)) & 7);
  }
  HIROperandKind dest_kind() const { return kind(0); }
  bool has_dest() const { return kind(0) != HIROperandKind::None; }
};

// The table, indexed by opcode number.
extern const HIROpcodeDescriptor kHIROpcodeTable[kHIROpcodeCount];

inline const HIROpcodeDescriptor* OpcodeDescriptor(HIROpcode opcode) {
  return &kHIROpcodeTable[static_cast<uint32_t>(opcode)];
}
// Null for a name that is no opcode.
const HIROpcodeDescriptor* FindOpcodeByName(const char* name);

// Signature helpers.
constexpr uint32_t MakeHIRSignature(HIROperandKind dest, HIROperandKind src1 = HIROperandKind::None,
                                    HIROperandKind src2 = HIROperandKind::None,
                                    HIROperandKind src3 = HIROperandKind::None) {
  return static_cast<uint32_t>(dest) | (static_cast<uint32_t>(src1) << 3) |
         (static_cast<uint32_t>(src2) << 6) | (static_cast<uint32_t>(src3) << 9);
}

// Instruction flags, by opcode.
enum HIRInstructionFlags : uint16_t {
  kHIRLoadStoreByteSwap = 0x01,   // load, store
  kHIRCallTail = 0x02,            // call, call_true, call_indirect, call_indirect_true
  kHIRCallReturnCheck = 0x04,     // call_indirect
  kHIRBranchToBlock = 0x02,       // branch made by BranchToBlock
  kHIRArithmeticUnsigned = 0x04,  // mul_hi, div; vector arithmetic flags
  kHIRArithmeticSaturate = 0x08,  // vector arithmetic flags
};

// Rounding modes of round (and, unread, convert).
enum class HIRRoundingMode : uint16_t {
  ToZero = 0,
  Nearest = 1,
  MinusInfinity = 2,
  PlusInfinity = 3,
};

// Pack and unpack type words.
enum HIRPackType : uint16_t {
  kHIRPackColor8888 = 0,
  kHIRPackFloat16_2 = 1,
  kHIRPackFloat16_4 = 2,
  kHIRPackShort2 = 3,
  kHIRPackUint2101010 = 4,
  kHIRPack8In16 = 5,
  kHIRPack16In32 = 6,
  kHIRPackTypeMask = 0x000F,
  kHIRPackLeftHalf = 0x1000,
  kHIRPackUnsignedSource = 0x2000,
  kHIRPackUnsignedResult = 0x4000,
  kHIRPackSaturate = 0x8000,
};

// Edge flags.
enum HIREdgeFlags : uint32_t {
  kHIREdgeUnconditional = 0x01,
  kHIREdgeDominates = 0x02,
};

}  // namespace cvr::cpu::hir
