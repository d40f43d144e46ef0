// The AltiVec and 128-register vector emitters. Both register forms of a
// mnemonic share one body: the entry decodes the register numbers of its
// form (VectorFields) and hands them to the body, which loads every source
// before it writes the destination.
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "calvora/base/vec128.h"
#include "calvora/cpu/frontend/ppc_emit.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {
namespace {

using hir::HIRBuilder;
using hir::HIRLabel;
using hir::HIROpcode;
using hir::HIRRoundingMode;
using hir::HIRTypeCode;
using hir::HIRValue;

// Register numbers of one instruction. The load and store forms keep rA and
// rB in a and b.
struct VectorFields {
  // The range depends on the form: the 128 forms reach v127, while rA and rB of the memory forms
  // are general registers 0 to 31.
  uint32_t d, a, b, c;
  // Read by the compare bodies alone. In other forms the same bit can belong to the opcode or to
  // an operand, so it may be set without meaning a record form.
  bool rc;
};

// Splits a word of the classic AltiVec layout. The record bit is bit 10, counted from the least
// significant; vavgub (10000402h) has it set as part of its opcode, and its body ignores rc.
VectorFields AltivecFields(uint32_t code) {
  return {fields::RD(code), fields::RA(code), fields::RB(code), fields::RC(code),
          fields::Bits(code, 10, 1) != 0};
}

// Splits a word of the 128-register layout. Each slot is filled whether or not the form has it,
// and fields overlap: 14221940h is vperm128 with vC 5, whose lowest bit is bit 6, so rc reads true
// there as well and Perm ignores it.
VectorFields Vmx128Fields(uint32_t code) {
  return {fields::VD128(code), fields::VA128(code), fields::VB128(code), fields::VC128(code),
          fields::Bits(code, 6, 1) != 0};
}

// The 128-register loads and stores widen the vector register number alone; rA and rB stay general
// register numbers, as IndexedEA expects. These forms have no vC and no record bit.
VectorFields Vmx128MemoryFields(uint32_t code) {
  return {fields::VD128(code), fields::RA(code), fields::RB(code), 0, false};
}

using VectorBody = int (*)(PPCHIRBuilder& f, uint32_t code, const VectorFields& r);

// Adapts a body to the signature the table stores. The body is a template argument, so each
// pairing of decoder and body becomes a plain function that can sit in a constexpr row.
template <VectorBody body>
int Altivec(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return body(f, i.code, AltivecFields(i.code));
}
// The same adapter for the 128-register layout. Pairing a body with the wrong adapter still
// compiles but decodes the wrong register bits, so the adapter in a row has to match the form of
// its opcode.
template <VectorBody body>
int Vmx128(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return body(f, i.code, Vmx128Fields(i.code));
}
// For 128-register loads and stores, where a and b must be general register numbers; Vmx128 would
// decode them as vector registers.
template <VectorBody body>
int Vmx128Memory(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return body(f, i.code, Vmx128MemoryFields(i.code));
}

// Takes the mnemonic from the record, so one function serves all the unhandled rows, unlike
// InstrEmitStub, which needs an instantiation per mnemonic.
int EmitStub(PPCHIRBuilder&, PPCDecodedInstruction& i) {
  return InstrEmitUnimplemented(i.record->mnemonic);
}

// The five bits from bit 16 up, where other forms keep vA. Depending on the instruction they are
// an element number, a scale exponent or a word mask.
uint32_t Immediate5(uint32_t code) { return fields::Bits(code, 16, 5); }

// Emits a new load from the guest context at each call. It yields the register as it stands at
// that point, which is why the bodies call it ahead of WriteVR.
HIRValue* VR(PPCHIRBuilder& f, uint32_t n) { return f.LoadContext(ppc_context::VR(n), kV128); }

// A constant in the notation of the emitters: four host words, word 0 first,
// each with the guest's first byte of the word as its most significant byte.
HIRValue* VectorWords(PPCHIRBuilder& f, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  // Word 0 covers guest bytes 0 to 3, so a w0 of 00010203h puts 00h in byte 0 and 03h in byte 3.
  vec128_s v;
  v.u32[0] = w0;
  v.u32[1] = w1;
  v.u32[2] = w2;
  v.u32[3] = w3;
  return f.LoadConstantVec128(v);
}
HIRValue* VectorSplatWord(PPCHIRBuilder& f, uint32_t w) { return VectorWords(f, w, w, w, w); }

// Entry n selects bytes n..n+15 of the concatenation of two sources; it is
// the control load_vector_shl(n) yields.
constexpr std::array<vec128_s, 16> MakeVsldoiPermuteTable() {
  std::array<vec128_s, 16> table{};
  for (uint32_t n = 0; n < 16; ++n) {
    for (uint32_t k = 0; k < 4; ++k) {
      uint32_t word = 0;
      // Each step pushes the earlier byte numbers up, so the lowest ends in the most significant
      // place. For n = 3, word 0 becomes 03040506h and word 3 becomes 0F101112h, where 10h and
      // above point into the second source.
      for (uint32_t j = 0; j < 4; ++j) word = word << 8 | (n + 4 * k + j);
      table[n].u32[k] = word;
    }
  }
  return table;
}
constexpr std::array<vec128_s, 16> VsldoiPermuteTable = MakeVsldoiPermuteTable();

// -- Addresses -------------------------------------------------------------

// The low four bits of the address, as I8.
HIRValue* Misalignment(PPCHIRBuilder& f, HIRValue* ea) {
  // Eight bits are enough, since four survive the mask: an address ending in A7h gives 7. Callers
  // use the result as a shift amount, as a byte index or, tested against zero, as an alignment
  // check.
  return f.And(f.Truncate(ea, kI8), f.LoadConstantInt8(15));
}

// The negated alignment is a mask with its low bits clear, so the alignment must be a power of
// two: -16 turns 1007h into 1000h.
HIRValue* AlignDown(PPCHIRBuilder& f, HIRValue* ea, int64_t alignment) {
  return f.And(ea, f.LoadConstantInt64(-alignment));
}

// Guest memory is big-endian; the swap brings its bytes into the word layout described at
// VectorWords. The base is used as given, so callers align it first.
HIRValue* LoadBlock(PPCHIRBuilder& f, HIRValue* base) { return f.ByteSwap(f.Load(base, kV128)); }
// The inverse of LoadBlock: the same swap restores guest byte order before the 16 bytes go out.
void StoreBlock(PPCHIRBuilder& f, HIRValue* base, HIRValue* v) { f.Store(base, f.ByteSwap(v)); }

// Writes the bytes of `shifted` where `mask` is set into the block at base and
// keeps the block's other bytes.
void StoreMerged(PPCHIRBuilder& f, HIRValue* base, HIRValue* shifted, HIRValue* mask) {
  // All 16 bytes are read and written back, however few the mask covers. Loading through LoadBlock
  // puts the old bytes in register order, so that they line up with the mask and the shifted data.
  HIRValue* old = LoadBlock(f, base);
  HIRValue* merged = f.Or(f.And(old, f.Not(mask)), f.And(shifted, mask));
  StoreBlock(f, base, merged);
}

// -- Loads and stores --------------------------------------------------------

int LoadVector(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // The element loads lvebx, lvehx and lvewx come here too and load the whole aligned block. The
  // architecture leaves the register's other bytes undefined for them, and the addressed element
  // lands in its proper place because that place follows from the low address bits.
  HIRValue* ea = IndexedEA(f, r.a, r.b);
  f.WriteVR(r.d, LoadBlock(f, AlignDown(f, ea, 16)));
  return 0;
}

// Reads no memory: the result is the permute control for the address's offset in its block. An
// offset of 3 gives byte numbers 03h to 12h, the same as entry 3 of VsldoiPermuteTable.
int LoadVectorForShiftLeft(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  f.WriteVR(r.d, f.LoadVectorShl(Misalignment(f, IndexedEA(f, r.a, r.b))));
  return 0;
}

// The right-shift counterpart, again without a memory access. An offset of 3 gives byte numbers
// 0Dh to 1Ch, that is 16 - 3 up to 31 - 3.
int LoadVectorForShiftRight(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  f.WriteVR(r.d, f.LoadVectorShr(Misalignment(f, IndexedEA(f, r.a, r.b))));
  return 0;
}

// The low four address bits are dropped, so a store to 1007h writes 1000h to 100Fh.
int StoreVector(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* ea = IndexedEA(f, r.a, r.b);
  StoreBlock(f, AlignDown(f, ea, 16), VR(f, r.d));
  return 0;
}

// The low address bits pick the byte: an address ending in 5 stores byte 5 of the register. The
// address itself stays unaligned, and a single byte needs no swap.
int StoreVectorByte(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* ea = IndexedEA(f, r.a, r.b);
  HIRValue* v = VR(f, r.d);
  f.Store(ea, f.Extract(v, Misalignment(f, ea), kI8));
  return 0;
}

// stvehx and stvewx: the element the aligned address falls on, byte-swapped.
template <HIRTypeCode type, int64_t size, int8_t index_shift>
int StoreVectorElement(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // Aligning first makes the store address and the element index agree. For stvewx at an address
  // ending in Bh the offset becomes 8 and the index 8 >> 2 = 2; for stvehx at one ending in 7 they
  // are 6 and 6 >> 1 = 3.
  HIRValue* ea = AlignDown(f, IndexedEA(f, r.a, r.b), size);
  HIRValue* v = VR(f, r.d);
  HIRValue* index = f.ShrByConstant(Misalignment(f, ea), index_shift);
  f.Store(ea, f.ByteSwap(f.Extract(v, index, type)));
  return 0;
}

// The bytes from ea to the end of its block go to the left of the register and zeros fill the
// rest. With an offset of 5, control bytes 05h to 0Fh pick from the block and 10h to 14h from the
// zero vector. ORed with the result of lvrx at ea + 16, this gives the unaligned 16 bytes.
int LoadVectorLeft(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* ea = IndexedEA(f, r.a, r.b);
  HIRValue* sh = Misalignment(f, ea);
  HIRValue* data = LoadBlock(f, AlignDown(f, ea, 16));
  f.WriteVR(r.d, f.Permute(f.LoadVectorShl(sh), data, f.LoadZeroVec128(), kI8));
  return 0;
}

// The register allocator starts every block afresh, so the block behind the
// branch recomputes the address and the shift instead of reusing them.
int LoadVectorRight(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // An aligned address has no bytes before it in its block, so the register is cleared and memory
  // is not read. In the usual lvlx and lvrx pair the second address may lie just past the end of
  // the data, where a load could touch memory the guest never asked for.
  HIRLabel* load = f.CreateLabel();
  HIRLabel* done = f.CreateLabel();
  f.BranchTrue(Misalignment(f, IndexedEA(f, r.a, r.b)), load);
  f.WriteVR(r.d, f.LoadZeroVec128());
  // Without this branch the aligned path would fall into the load below.
  f.Branch(done);

  f.PlaceLabel(load);
  HIRValue* ea = IndexedEA(f, r.a, r.b);
  HIRValue* sh = Misalignment(f, ea);
  HIRValue* data = LoadBlock(f, AlignDown(f, ea, 16));
  // The sources are in the opposite order from LoadVectorLeft. With an offset of 5, the control
  // runs from 5 to 20 over zero and then the block: eleven zero bytes, followed by block bytes 0
  // to 4 at the right end.
  f.WriteVR(r.d, f.Permute(f.LoadVectorShl(sh), f.LoadZeroVec128(), data, kI8));
  f.PlaceLabel(done);
  return 0;
}

// Stores the register's leading bytes from ea to the end of the block. With an offset of 5, the
// control runs from 11 to 26 over zero and then v: five zeros, then v bytes 0 to 10, which land at
// block bytes 5 to 15. An aligned address stores all 16 bytes.
int StoreVectorLeft(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* ea = IndexedEA(f, r.a, r.b);
  HIRValue* sh = Misalignment(f, ea);
  HIRValue* base = AlignDown(f, ea, 16);
  HIRValue* v = VR(f, r.d);
  HIRValue* zero = f.LoadZeroVec128();
  HIRValue* control = f.LoadVectorShr(sh);
  HIRValue* shifted = f.Permute(control, zero, v, kI8);
  // The same control applied to zero and all ones gives FFh exactly where bytes of v landed, so
  // mask and data stay in step.
  HIRValue* mask = f.Permute(control, zero, f.Not(zero), kI8);
  StoreMerged(f, base, shifted, mask);
  return 0;
}

// Stores the register's trailing bytes from the start of the block up to, but not including, ea.
// With an offset of 5, the control runs from 11 to 26 over v and then zero, which puts v bytes 11
// to 15 at block bytes 0 to 4.
int StoreVectorRight(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRLabel* done = f.CreateLabel();
  // With an aligned address there is nothing to store. The merge would leave the block's contents
  // unchanged but would still read and write it.
  f.BranchFalse(Misalignment(f, IndexedEA(f, r.a, r.b)), done);

  // Computed again after the branch for the same reason as in LoadVectorRight.
  HIRValue* ea = IndexedEA(f, r.a, r.b);
  HIRValue* sh = Misalignment(f, ea);
  HIRValue* base = AlignDown(f, ea, 16);
  HIRValue* v = VR(f, r.d);
  HIRValue* zero = f.LoadZeroVec128();
  HIRValue* control = f.LoadVectorShr(sh);
  HIRValue* shifted = f.Permute(control, v, zero, kI8);
  HIRValue* mask = f.Permute(control, f.Not(zero), zero, kI8);
  StoreMerged(f, base, shifted, mask);
  f.PlaceLabel(done);
  return 0;
}

// -- Permute, merge, splat and select ----------------------------------------

int Perm(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // Control bytes 00h to 0Fh take from vA and 10h to 1Fh from vB, so the order of the two sources
  // matters.
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  HIRValue* control = VR(f, r.c);
  f.WriteVR(r.d, f.Permute(control, a, b, kI8));
  return 0;
}

// vsel works bit by bit, not by lane: where a bit of vC is 0 the result has vA's bit, and where it
// is 1 it has vB's.
int Sel(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  HIRValue* selector = VR(f, r.c);
  f.WriteVR(r.d, f.Select(selector, a, b));
  return 0;
}

// vsel128 selects by the destination's old value.
int Sel128(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // The instruction both reads and replaces vD, so its old value has to be loaded ahead of
  // WriteVR. Slot c is not used.
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  HIRValue* selector = VR(f, r.d);
  f.WriteVR(r.d, f.Select(selector, a, b));
  return 0;
}

// The words list the selectors with lane 0 first. For vmrghb, 00100111h means vA byte 0, vB byte
// 0, vA byte 1, vB byte 1. For vmrghh they are halfword numbers, 0 to 7 in vA and 8 to 15 in vB,
// so 00000008h pairs the two halfwords 0.
template <HIRTypeCode type, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3>
int MergeElements(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Permute(VectorWords(f, w0, w1, w2, w3), a, b, type));
  return 0;
}

// A word permute packs its four selectors into one integer with word 0's in the lowest byte, the
// reverse of the reading order in MergeElements. 05010400h therefore gives vA word 0, vB word 0,
// vA word 1, vB word 1.
template <uint32_t control>
int MergeWords(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Permute(f.LoadConstantUint32(control), a, b, kI32));
  return 0;
}

// count is the number of lanes of the type. The five-bit field can exceed it, so it is reduced:
// vspltw with 13h takes lane 19 % 4 = 3, and the index stays inside the register.
template <HIRTypeCode type, uint32_t count>
int SplatElement(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Splat(f.ExtractByConstant(b, uint8_t(Immediate5(code) % count), type)));
  return 0;
}

// The field is signed and runs from -16 to 15: 1Fh fills a vspltisb result with FFh bytes, and 10h
// gives vspltisw words of FFFFFFF0h.
template <HIRTypeCode type>
int SplatImmediate(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  const int32_t simm = fields::SIMM5(code);
  // Splatting zero is a common way to clear a register, and the zero constant does it without a
  // splat.
  if (simm == 0) {
    f.WriteVR(r.d, f.LoadZeroVec128());
    return 0;
  }
  // The constant needs the width of the lane, because Splat is given no type and has just its
  // operand to go by.
  HIRValue* value = type == kI8    ? f.LoadConstantInt8(int8_t(simm))
                    : type == kI16 ? f.LoadConstantInt16(int16_t(simm))
                                   : f.LoadConstantInt32(simm);
  f.WriteVR(r.d, f.Splat(value));
  return 0;
}

// Takes 16 bytes out of vA followed by vB, starting at byte sh. With sh = 9 these are vA bytes 9
// to 15 and vB bytes 0 to 8. Both forms keep sh in bits 6 to 9, and four bits cannot run past the
// table's 16 entries.
int ShiftLeftDoubleByOctetImmediate(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  const uint32_t sh = fields::Bits(code, 6, 4);
  // A shift of 0 is a plain copy of vA, so vB is not loaded.
  if (sh == 0) {
    f.WriteVR(r.d, VR(f, r.a));
    return 0;
  }
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Permute(f.LoadConstantVec128(VsldoiPermuteTable[sh]), a, b, kI8));
  return 0;
}

// The byte count of vslo and vsro: bits 3-6 of the last byte of vB.
HIRValue* OctetCount(PPCHIRBuilder& f, HIRValue* b) {
  // A last byte of 2Bh gives (2Bh & 78h) >> 3 = 5. The three bits left out are the count
  // ShiftWhole uses, so vslo and vsl with the same vB together shift by 5 * 8 + 3 = 43 bits.
  HIRValue* last = f.ExtractByConstant(b, 15, kI8);
  return f.ShrByConstant(f.And(last, f.LoadConstantInt8(0x78)), 3);
}

// The zero vector as second source feeds the right end: a count of 5 selects vA bytes 5 to 15 and
// then five zeros.
int ShiftLeftByOctet(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  HIRValue* control = f.LoadVectorShl(OctetCount(f, b));
  f.WriteVR(r.d, f.Permute(control, a, f.LoadZeroVec128(), kI8));
  return 0;
}

// Here zero is the first source and vA the second. A count of 5 selects bytes 11 to 26 of the
// pair, which are five zeros followed by vA bytes 0 to 10.
int ShiftRightByOctet(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  HIRValue* control = f.LoadVectorShr(OctetCount(f, b));
  f.WriteVR(r.d, f.Permute(control, f.LoadZeroVec128(), a, kI8));
  return 0;
}

int PermuteWordImmediate(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  const uint32_t perm = fields::VPermControl128(code);
  // PERM lists the source words leftmost first; the mask holds word 0's
  // selector in its low bits.
  uint32_t mask = 0;
  // The two-bit pairs change places end for end: PERM E4h (3, 2, 1, 0) becomes mask 1Bh and
  // reverses the words, while PERM 1Bh becomes E4h, the identity.
  for (uint32_t i = 0; i < 4; ++i) mask |= ((perm >> (6 - 2 * i)) & 3) << (2 * i);
  f.WriteVR(r.d, f.Swizzle(VR(f, r.b), kI32, mask));
  return 0;
}

// Rotates vB left by z words, then replaces those words of vD whose mask bit is set. With mask 8
// and z = 3, word 0 of vD becomes word 3 of vB, and words 1 to 3 stay as they were.
int RotateLeftImmediateAndInsert(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  const uint32_t imm = Immediate5(code);
  const uint32_t z = fields::Bits(code, 6, 2);
  // Swizzle masks that rotate left by 0 to 3 words, with word 0's selector in the low two bits:
  // 39h reads 1, 2, 3, 0.
  static constexpr uint32_t kRotateMasks[4] = {0xE4, 0x39, 0x4E, 0x93};
  HIRValue* src = VR(f, r.b);
  if (z != 0) src = f.Swizzle(src, kF32, kRotateMasks[z]);
  uint32_t control = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    // Mask bit 3 governs word 0 and bit 0 governs word 3; the field's fifth bit is not consulted.
    // Selector i takes from the rotated source and 4 + i from the old destination, so mask 8 gives
    // the control 07060500h.
    const uint32_t from_src = (imm >> (3 - i)) & 1;
    control |= (from_src ? i : 4 + i) << (8 * i);
  }
  // This control takes all four words from the source in order, so the old destination need not be
  // read.
  if (control == 0x03020100) {
    f.WriteVR(r.d, src);
    return 0;
  }
  HIRValue* old = VR(f, r.d);
  f.WriteVR(r.d, f.Permute(f.LoadConstantUint32(control), src, old, kI32));
  return 0;
}

// -- Pack and unpack ----------------------------------------------------------

template <uint16_t flags>
int PackElements(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // Narrows the lanes of vA and then of vB into one register. The flags carry the lane widths, the
  // signedness of source and result, and whether values out of range clamp.
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Pack(a, b, flags));
  return 0;
}

// Sign-extends half of vB's lanes to twice their width. With kHigh it is the left half, bytes 0 to
// 7 for vupkhsb; without it, the right half.
template <uint16_t flags>
int UnpackElements(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  f.WriteVR(r.d, f.Unpack(VR(f, r.b), flags));
  return 0;
}

// vupkhsb128 and vupklsb128 widen halfwords when their vA field reads 96.
template <uint16_t half>
int UnpackSigned128(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // Slot a is an opcode extension here, not a register to load. The cast brings the OR, which is
  // computed as int, back to the type of the flags.
  const uint16_t type = r.a == 96 ? hir::kHIRPack16In32 : hir::kHIRPack8In16;
  f.WriteVR(r.d, f.Unpack(VR(f, r.b), uint16_t(half | type)));
  return 0;
}

// The graphics format of the type field (bits 18-20), or -1 for types that
// are not handled.
int GraphicsPackType(uint32_t code) {
  // The three-bit index covers the eight entries exactly, so no range check is needed. Types 4, 6
  // and 7 give -1.
  static constexpr int kTypes[8] = {hir::kHIRPackColor8888, hir::kHIRPackShort2,
                                    hir::kHIRPackUint2101010, hir::kHIRPackFloat16_2,
                                    -1, hir::kHIRPackFloat16_4, -1, -1};
  return kTypes[fields::Bits(code, 18, 3)];
}

// Packs vB into a graphics format and inserts words of the result into vD, whose old value is
// therefore a source too. An unhandled type or a mask of 0 returns 1 without writing vD.
int PackGraphics128(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  HIRValue* src = VR(f, r.b);
  const int type = GraphicsPackType(code);
  if (type < 0) return 1;
  HIRValue* packed = f.Pack(src, f.LoadZeroVec128(), uint16_t(type));
  // Word controls by mask (rows 1-3) and shift (columns).
  static constexpr uint32_t kInsertControls[3][4] = {
      {0x07020100, 0x03070100, 0x03020700, 0x03020107},
      {0x07060100, 0x03070600, 0x03020706, 0x03020107},
      {0x07060100, 0x03070600, 0x03020706, 0x06020100},
  };
  // The rows start at mask 1, so mask 0 has to be turned away before m - 1 wraps round and indexes
  // outside the table.
  const uint32_t m = fields::Bits(code, 16, 2);
  if (m == 0) return 1;
  // Selectors 0 to 3 take words of the old vD and 4 to 7 words of the packed value, with word 0's
  // selector in the low byte. Mask 2 with shift 1 gives 03070600h: old word 0, packed words 2 and
  // 3, old word 3.
  const uint32_t control = kInsertControls[m - 1][fields::Bits(code, 6, 2)];
  HIRValue* old = VR(f, r.d);
  f.WriteVR(r.d, f.Permute(f.LoadConstantUint32(control), old, packed, kI32));
  return 0;
}

// Replaces the whole of vD, so unlike the pack it does not read the old value. An unhandled type
// returns 1 and leaves vD unwritten.
int UnpackGraphics128(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  HIRValue* src = VR(f, r.b);
  const int type = GraphicsPackType(code);
  if (type < 0) return 1;
  f.WriteVR(r.d, f.Unpack(src, uint16_t(type)));
  return 0;
}

// -- Integer and float arithmetic, logic and shifts --------------------------

using VectorArithmeticFn = HIRValue* (HIRBuilder::*)(HIRValue*, HIRValue*, HIRTypeCode, uint16_t);
using VectorShiftFn = HIRValue* (HIRBuilder::*)(HIRValue*, HIRValue*, HIRTypeCode);
using BinaryFn = HIRValue* (HIRBuilder::*)(HIRValue*, HIRValue*);
using UnaryFn = HIRValue* (HIRBuilder::*)(HIRValue*);

// A saturating form records whether this one operation saturated.
template <VectorArithmeticFn op, HIRTypeCode type, uint16_t flags>
int VectorArithmetic(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  HIRValue* v = (f.*op)(a, b, type, flags);
  // flags is a template argument, so the test has a fixed answer in each instantiation: vaddubm
  // leaves the saturation state alone and vaddubs records it. DidSaturate is given v because it
  // asks about the operation that produced v.
  if (flags & kSaturate) f.WriteSaturation(f.DidSaturate(v));
  f.WriteVR(r.d, v);
  return 0;
}

// Each lane of vA moves by the count in the matching lane of vB. The counts are passed on
// unmasked, so reducing them to the lane width is left to the HIR operation.
template <VectorShiftFn op, HIRTypeCode type>
int VectorShift(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, (f.*op)(a, b, type));
  return 0;
}

// For operations that take no lane type or flags: the bitwise And, and the float Mul, Max and Min.
template <BinaryFn op>
int Binary(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, (f.*op)(a, b));
  return 0;
}

// The single operand sits in vB, not vA. The rows use this for the guest's estimate instructions,
// which become RSqrt, Pow2 and Log2.
template <UnaryFn op>
int Unary(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  f.WriteVR(r.d, (f.*op)(VR(f, r.b)));
  return 0;
}

// vB is the operand that is complemented, so the two sources cannot be exchanged as they could for
// vand.
int AndComplement(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.And(a, f.Not(b)));
  return 0;
}

// vnor with the same register twice is the usual way to write a vector NOT; it takes this path
// like any other pair.
int Nor(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Not(f.Or(a, b)));
  return 0;
}

// vor with equal sources is the guest's usual register move, so it becomes a plain load and write
// with no Or.
int OrMove(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  if (r.a == r.b) {
    f.WriteVR(r.d, VR(f, r.a));
    return 0;
  }
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Or(a, b));
  return 0;
}

// vxor of a register with itself is the usual way to clear one. The result is zero whatever the
// register held, so the register is not read at all.
int XorClear(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  if (r.a == r.b) {
    f.WriteVR(r.d, f.LoadZeroVec128());
    return 0;
  }
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Xor(a, b));
  return 0;
}

// vsl and vsr: the whole register by the low three bits of vB's last byte.
template <BinaryFn op>
int ShiftWhole(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // The architecture wants the same count in each byte of vB and leaves the result undefined
  // otherwise, so looking at one byte is enough. A last byte of 2Bh shifts by 3 bits.
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  HIRValue* count = f.And(f.ExtractByConstant(b, 15, kI8), f.LoadConstantInt8(7));
  f.WriteVR(r.d, (f.*op)(a, count));
  return 0;
}

// -- Float -------------------------------------------------------------------

// The multiply-add forms: x * y + z, or -(x * y - z), with x, y and z taken
// from the instruction's register slots (the 128 forms use the destination).
enum class Slot { A, B, C, D };

// The default case stands for Slot::D and also gives the function a return value on every path.
uint32_t SlotRegister(const VectorFields& r, Slot slot) {
  switch (slot) {
    case Slot::A: return r.a;
    case Slot::B: return r.b;
    case Slot::C: return r.c;
    default: return r.d;
  }
}

// The slots express the different operand orders: vmaddfp is vA * vC + vB, vmaddfp128 is vA * vB +
// vD, and vmaddcfp128 is vA * vD + vB. Where vD is a slot, its old value is loaded before the
// result replaces it.
template <Slot kX, Slot kY, Slot kZ, bool kNegatedSubtract>
int MultiplyAdd(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* x = VR(f, SlotRegister(r, kX));
  HIRValue* y = VR(f, SlotRegister(r, kY));
  HIRValue* z = VR(f, SlotRegister(r, kZ));
  if (!kNegatedSubtract) {
    f.WriteVR(r.d, f.MulAdd(x, y, z));
    return 0;
  }
  // The negation flips the sign of the lanes that are numbers; NaN lanes
  // keep theirs.
  HIRValue* v = f.MulSub(x, y, z);
  // A lane equals itself unless it is NaN, so this mask is all ones for numbers and zero for NaN.
  HIRValue* numbers = f.VectorCompareEQ(v, v, kF32);
  // ANDed with the sign bit, the mask lets the XOR negate numbers alone: 2 * 3 - 1 = 5 becomes -5,
  // while a NaN lane is XORed with 0.
  f.WriteVR(r.d, f.Xor(v, f.And(numbers, VectorSplatWord(f, 0x80000000))));
  return 0;
}

// The dot product is one scalar, which Splat copies into all four lanes of vD. The two rows differ
// in whether three or four lanes enter the sum.
template <BinaryFn dot_product>
int DotProduct(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Splat((f.*dot_product)(a, b)));
  return 0;
}

// Divides 1.0f, whose bit pattern is 3F800000h, by each lane of vB. The guest's instruction
// promises just an estimate, so a true quotient is closer than it requires.
int ReciprocalEstimate(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Div(VectorSplatWord(f, 0x3F800000), b));
  return 0;
}

// The mode is fixed by the instruction and not read from guest state: vrfiz truncates, vrfin
// rounds to nearest, vrfim rounds down and vrfip up. The lanes remain floats.
template <HIRRoundingMode mode>
int RoundToIntegral(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  f.WriteVR(r.d, f.Round(VR(f, r.b), mode));
  return 0;
}

// 2^UIMM, worked out at translation time and splatted.
HIRValue* ConversionScale(PPCHIRBuilder& f, uint32_t code) {
  // The exponent is 0 to 31, and each of these powers of two is exact in a float: a field of 3
  // gives 8.0.
  return f.Splat(f.LoadConstantFloat32(float(std::ldexp(1.0, int(Immediate5(code))))));
}

// UIMM is the number of fraction bits in the fixed-point input. Dividing after the conversion
// keeps them: 20 with UIMM 3 becomes 20.0 / 8.0 = 2.5. The flags say whether the input lanes are
// signed or unsigned.
template <uint16_t flags>
int ConvertFromFixed(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.Div(f.VectorConvertI2F(b, flags), ConversionScale(f, code)));
  return 0;
}

template <uint16_t flags>
int ConvertToFixed(PPCHIRBuilder& f, uint32_t code, const VectorFields& r) {
  HIRValue* b = VR(f, r.b);
  f.WriteVR(r.d, f.VectorConvertF2I(f.Mul(b, ConversionScale(f, code)), flags));
  return 0;
}

// -- Compares ------------------------------------------------------------------

template <HIROpcode op, HIRTypeCode type>
int VectorCompare(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  // A result lane is all ones where the relation holds and all zeros elsewhere. The opcode settles
  // signedness along with the relation, as Sgt and Ugt show.
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  HIRValue* v = f.VectorCompare(op, a, b, type);
  // CR6 is derived from the same lane masks that go to vD, so that guest code can branch on
  // whether all or none of the lanes passed.
  if (r.rc) f.SetCR6FromVectorCompare(v);
  f.WriteVR(r.d, v);
  return 0;
}

// Bit 31 of a word: not a <= b; bit 30: not a >= -b. A NaN element fails
// both. The record form sets only CR6 eq, when every element is in bounds.
int CompareBounds(PPCHIRBuilder& f, uint32_t, const VectorFields& r) {
  HIRValue* a = VR(f, r.a);
  HIRValue* b = VR(f, r.b);
  // Written as not (b >= a) instead of a > b, because a compare with NaN is false and the Not then
  // reports the lane as out of bounds. With b = 1.0, a = 2.0 gives 80000000h, a = -2.0 gives
  // 40000000h and NaN gives C0000000h.
  HIRValue* above = f.Not(f.VectorCompareSGE(b, a, kF32));
  // A negative b makes the bounds cross, so no value fits: with b = -1.0, a = 0.0 fails both
  // tests.
  HIRValue* below = f.Not(f.VectorCompareSGE(a, f.Neg(b), kF32));
  HIRValue* v = f.Or(f.And(above, VectorSplatWord(f, 0x80000000)),
                     f.And(below, VectorSplatWord(f, 0x40000000)));
  f.WriteVR(r.d, v);
  if (r.rc) {
    // CR6 is stored bit by bit here, because the lanes of v hold two flag bits and not the full
    // masks that VectorCompare passes to SetCR6FromVectorCompare.
    f.StoreContext(ppc_context::CRBit(6, 0), f.LoadConstantInt8(0));
    f.StoreContext(ppc_context::CRBit(6, 1), f.LoadConstantInt8(0));
    // The OR of the two masks is zero exactly when no lane failed either test.
    f.StoreContext(ppc_context::CRBit(6, 2), f.IsFalse(f.Or(above, below)));
    f.StoreContext(ppc_context::CRBit(6, 3), f.LoadConstantInt8(0));
  }
  return 0;
}

// -- Registration ----------------------------------------------------------------

constexpr uint16_t kPackUU = hir::kHIRPackUnsignedSource | hir::kHIRPackUnsignedResult;
// Signed source lanes with an unsigned result, as vpkshus needs: together with kPackSat, -5 clamps
// to 0 and 300 to 255.
constexpr uint16_t kPackSU = hir::kHIRPackUnsignedResult;
// The modulo packs leave this flag out and keep the low half of each lane, so vpkuhum turns 1234h
// into 34h.
constexpr uint16_t kPackSat = hir::kHIRPackSaturate;
// The left half holds the lowest-numbered lanes, which the vupkh forms read; the vupkl forms leave
// the flag out.
constexpr uint16_t kHigh = hir::kHIRPackLeftHalf;
// Names a pair of widths for both directions: halfwords to bytes when packing, bytes to halfwords
// when unpacking.
constexpr uint16_t k8In16 = hir::kHIRPack8In16;
constexpr uint16_t k16In32 = hir::kHIRPack16In32;

// Typed as VectorArithmeticFn so that they can be template arguments of VectorArithmetic. The
// float maximum and minimum do not use kMax and kMin but go through Binary.
constexpr VectorArithmeticFn kAdd = &HIRBuilder::VectorAdd;
constexpr VectorArithmeticFn kSub = &HIRBuilder::VectorSub;
constexpr VectorArithmeticFn kAvg = &HIRBuilder::VectorAverage;
constexpr VectorArithmeticFn kMax = &HIRBuilder::VectorMax;
constexpr VectorArithmeticFn kMin = &HIRBuilder::VectorMin;

// Rows are keyed by opcode word, not by mnemonic as in EmitterBinding, so the classic and the 128
// form of an operation each need a row of their own.
struct VectorEmitterRow {
  uint32_t opcode;
  InstrEmitFn emitter;
};

// clang-format off
constexpr VectorEmitterRow kVectorEmitters[] = {
    // Unimplemented.
    {0x7C0002AC, EmitStub},  // dst
    {0x7C0002EC, EmitStub},  // dstst
    {0x7C00066C, EmitStub},  // dss
    {0x10000604, EmitStub},  // mfvscr
    {0x10000644, EmitStub},  // mtvscr
    {0x10000180, EmitStub},  // vaddcuw
    {0x10000580, EmitStub},  // vsubcuw
    {0x10000020, EmitStub},  // vmhaddshs
    {0x10000021, EmitStub},  // vmhraddshs
    {0x10000022, EmitStub},  // vmladduhm
    {0x10000025, EmitStub},  // vmsummbm
    {0x10000028, EmitStub},  // vmsumshm
    {0x10000029, EmitStub},  // vmsumshs
    {0x10000024, EmitStub},  // vmsumubm
    {0x10000026, EmitStub},  // vmsumuhm
    {0x10000027, EmitStub},  // vmsumuhs
    {0x10000308, EmitStub},  // vmulesb
    {0x10000348, EmitStub},  // vmulesh
    {0x10000208, EmitStub},  // vmuleub
    {0x10000248, EmitStub},  // vmuleuh
    {0x10000108, EmitStub},  // vmulosb
    {0x10000148, EmitStub},  // vmulosh
    {0x10000008, EmitStub},  // vmuloub
    {0x10000048, EmitStub},  // vmulouh
    {0x10000788, EmitStub},  // vsumsws
    {0x10000688, EmitStub},  // vsum2sws
    {0x10000708, EmitStub},  // vsum4sbs
    {0x10000648, EmitStub},  // vsum4shs
    {0x10000608, EmitStub},  // vsum4ubs
    {0x1000030E, EmitStub},  // vpkpx
    {0x1000034E, EmitStub},  // vupkhpx
    {0x100003CE, EmitStub},  // vupklpx

    // Loads and stores.
    {0x7C0000CE, Altivec<LoadVector>},                 // lvx
    {0x7C0002CE, Altivec<LoadVector>},                 // lvxl
    {0x7C00008E, Altivec<LoadVector>},                 // lvewx
    {0x7C00000E, Altivec<LoadVector>},                 // lvebx
    {0x7C00004E, Altivec<LoadVector>},                 // lvehx
    {0x100000C3, Vmx128Memory<LoadVector>},            // lvx128
    {0x100002C3, Vmx128Memory<LoadVector>},            // lvxl128
    {0x10000083, Vmx128Memory<LoadVector>},            // lvewx128
    {0x7C00000C, Altivec<LoadVectorForShiftLeft>},     // lvsl
    {0x10000003, Vmx128Memory<LoadVectorForShiftLeft>},  // lvsl128
    {0x7C00004C, Altivec<LoadVectorForShiftRight>},    // lvsr
    {0x10000043, Vmx128Memory<LoadVectorForShiftRight>},  // lvsr128
    {0x7C0001CE, Altivec<StoreVector>},                // stvx
    {0x7C0003CE, Altivec<StoreVector>},                // stvxl
    {0x100001C3, Vmx128Memory<StoreVector>},           // stvx128
    {0x100003C3, Vmx128Memory<StoreVector>},           // stvxl128
    {0x7C00010E, Altivec<StoreVectorByte>},            // stvebx
    {0x7C00014E, Altivec<StoreVectorElement<kI16, 2, 1>>},  // stvehx
    {0x7C00018E, Altivec<StoreVectorElement<kI32, 4, 2>>},  // stvewx
    {0x10000183, Vmx128Memory<StoreVectorElement<kI32, 4, 2>>},  // stvewx128
    {0x7C00040E, Altivec<LoadVectorLeft>},             // lvlx
    {0x7C00060E, Altivec<LoadVectorLeft>},             // lvlxl
    {0x10000403, Vmx128Memory<LoadVectorLeft>},        // lvlx128
    {0x10000603, Vmx128Memory<LoadVectorLeft>},        // lvlxl128
    {0x7C00044E, Altivec<LoadVectorRight>},            // lvrx
    {0x7C00064E, Altivec<LoadVectorRight>},            // lvrxl
    {0x10000443, Vmx128Memory<LoadVectorRight>},       // lvrx128
    {0x10000643, Vmx128Memory<LoadVectorRight>},       // lvrxl128
    {0x7C00050E, Altivec<StoreVectorLeft>},            // stvlx
    {0x7C00070E, Altivec<StoreVectorLeft>},            // stvlxl
    {0x10000503, Vmx128Memory<StoreVectorLeft>},       // stvlx128
    {0x10000703, Vmx128Memory<StoreVectorLeft>},       // stvlxl128
    {0x7C00054E, Altivec<StoreVectorRight>},           // stvrx
    {0x7C00074E, Altivec<StoreVectorRight>},           // stvrxl
    {0x10000543, Vmx128Memory<StoreVectorRight>},      // stvrx128
    {0x10000743, Vmx128Memory<StoreVectorRight>},      // stvrxl128

    // Permute, merge, splat and select.
    {0x1000002B, Altivec<Perm>},                       // vperm
    {0x14000000, Vmx128<Perm>},                        // vperm128
    {0x1000002A, Altivec<Sel>},                        // vsel
    {0x14000350, Vmx128<Sel128>},                      // vsel128
    {0x1000000C, Altivec<MergeElements<kI8, 0x00100111, 0x02120313, 0x04140515, 0x06160717>>},  // vmrghb
    {0x1000004C, Altivec<MergeElements<kI16, 0x00000008, 0x00010009, 0x0002000A, 0x0003000B>>},  // vmrghh
    {0x1000010C, Altivec<MergeElements<kI8, 0x08180919, 0x0A1A0B1B, 0x0C1C0D1D, 0x0E1E0F1F>>},  // vmrglb
    {0x1000014C, Altivec<MergeElements<kI16, 0x0004000C, 0x0005000D, 0x0006000E, 0x0007000F>>},  // vmrglh
    {0x1000008C, Altivec<MergeWords<0x05010400>>},     // vmrghw
    {0x18000300, Vmx128<MergeWords<0x05010400>>},      // vmrghw128
    {0x1000018C, Altivec<MergeWords<0x07030602>>},     // vmrglw
    {0x18000340, Vmx128<MergeWords<0x07030602>>},      // vmrglw128
    {0x1000020C, Altivec<SplatElement<kI8, 16>>},      // vspltb
    {0x1000024C, Altivec<SplatElement<kI16, 8>>},      // vsplth
    {0x1000028C, Altivec<SplatElement<kI32, 4>>},      // vspltw
    {0x18000730, Vmx128<SplatElement<kI32, 4>>},       // vspltw128
    {0x1000030C, Altivec<SplatImmediate<kI8>>},        // vspltisb
    {0x1000034C, Altivec<SplatImmediate<kI16>>},       // vspltish
    {0x1000038C, Altivec<SplatImmediate<kI32>>},       // vspltisw
    {0x18000770, Vmx128<SplatImmediate<kI32>>},        // vspltisw128
    {0x1000002C, Altivec<ShiftLeftDoubleByOctetImmediate>},  // vsldoi
    {0x10000010, Vmx128<ShiftLeftDoubleByOctetImmediate>},   // vsldoi128
    {0x1000040C, Altivec<ShiftLeftByOctet>},           // vslo
    {0x14000390, Vmx128<ShiftLeftByOctet>},            // vslo128
    {0x1000044C, Altivec<ShiftRightByOctet>},          // vsro
    {0x140003D0, Vmx128<ShiftRightByOctet>},           // vsro128
    {0x18000210, Vmx128<PermuteWordImmediate>},        // vpermwi128
    {0x18000710, Vmx128<RotateLeftImmediateAndInsert>},  // vrlimi128

    // Pack and unpack.
    {0x1000000E, Altivec<PackElements<kPackUU | k8In16>>},              // vpkuhum
    {0x14000300, Vmx128<PackElements<kPackUU | k8In16>>},               // vpkuhum128
    {0x1000008E, Altivec<PackElements<kPackSat | kPackUU | k8In16>>},   // vpkuhus
    {0x14000340, Vmx128<PackElements<kPackSat | kPackUU | k8In16>>},    // vpkuhus128
    {0x1000010E, Altivec<PackElements<kPackSat | kPackSU | k8In16>>},   // vpkshus
    {0x14000240, Vmx128<PackElements<kPackSat | kPackSU | k8In16>>},    // vpkshus128
    {0x1000018E, Altivec<PackElements<kPackSat | k8In16>>},             // vpkshss
    {0x14000200, Vmx128<PackElements<kPackSat | k8In16>>},              // vpkshss128
    {0x1000004E, Altivec<PackElements<kPackUU | k16In32>>},             // vpkuwum
    {0x14000380, Vmx128<PackElements<kPackUU | k16In32>>},              // vpkuwum128
    {0x100000CE, Altivec<PackElements<kPackSat | kPackUU | k16In32>>},  // vpkuwus
    {0x140003C0, Vmx128<PackElements<kPackSat | kPackUU | k16In32>>},   // vpkuwus128
    {0x1000014E, Altivec<PackElements<kPackSat | kPackSU | k16In32>>},  // vpkswus
    {0x140002C0, Vmx128<PackElements<kPackSat | kPackSU | k16In32>>},   // vpkswus128
    {0x100001CE, Altivec<PackElements<kPackSat | k16In32>>},            // vpkswss
    {0x14000280, Vmx128<PackElements<kPackSat | k16In32>>},             // vpkswss128
    {0x1000020E, Altivec<UnpackElements<kHigh | k8In16>>},   // vupkhsb
    {0x1000028E, Altivec<UnpackElements<k8In16>>},           // vupklsb
    {0x1000024E, Altivec<UnpackElements<kHigh | k16In32>>},  // vupkhsh
    {0x100002CE, Altivec<UnpackElements<k16In32>>},          // vupklsh
    {0x18000380, Vmx128<UnpackSigned128<kHigh>>},            // vupkhsb128
    {0x180003C0, Vmx128<UnpackSigned128<0>>},                // vupklsb128
    {0x18000610, Vmx128<PackGraphics128>},                   // vpkd3d128
    {0x180007F0, Vmx128<UnpackGraphics128>},                 // vupkd3d128

    // Integer arithmetic.
    {0x10000000, Altivec<VectorArithmetic<kAdd, kI8, kUnsigned>>},               // vaddubm
    {0x10000040, Altivec<VectorArithmetic<kAdd, kI16, kUnsigned>>},              // vadduhm
    {0x10000080, Altivec<VectorArithmetic<kAdd, kI32, kUnsigned>>},              // vadduwm
    {0x10000200, Altivec<VectorArithmetic<kAdd, kI8, kUnsigned | kSaturate>>},   // vaddubs
    {0x10000240, Altivec<VectorArithmetic<kAdd, kI16, kUnsigned | kSaturate>>},  // vadduhs
    {0x10000280, Altivec<VectorArithmetic<kAdd, kI32, kUnsigned | kSaturate>>},  // vadduws
    {0x10000300, Altivec<VectorArithmetic<kAdd, kI8, kSaturate>>},               // vaddsbs
    {0x10000340, Altivec<VectorArithmetic<kAdd, kI16, kSaturate>>},              // vaddshs
    {0x10000380, Altivec<VectorArithmetic<kAdd, kI32, kSaturate>>},              // vaddsws
    {0x10000400, Altivec<VectorArithmetic<kSub, kI8, kUnsigned>>},               // vsububm
    {0x10000440, Altivec<VectorArithmetic<kSub, kI16, kUnsigned>>},              // vsubuhm
    {0x10000480, Altivec<VectorArithmetic<kSub, kI32, kUnsigned>>},              // vsubuwm
    {0x10000600, Altivec<VectorArithmetic<kSub, kI8, kUnsigned | kSaturate>>},   // vsububs
    {0x10000640, Altivec<VectorArithmetic<kSub, kI16, kUnsigned | kSaturate>>},  // vsubuhs
    {0x10000680, Altivec<VectorArithmetic<kSub, kI32, kUnsigned | kSaturate>>},  // vsubuws
    {0x10000700, Altivec<VectorArithmetic<kSub, kI8, kSaturate>>},               // vsubsbs
    {0x10000740, Altivec<VectorArithmetic<kSub, kI16, kSaturate>>},              // vsubshs
    {0x10000780, Altivec<VectorArithmetic<kSub, kI32, kSaturate>>},              // vsubsws
    {0x10000502, Altivec<VectorArithmetic<kAvg, kI8, 0>>},           // vavgsb
    {0x10000542, Altivec<VectorArithmetic<kAvg, kI16, 0>>},          // vavgsh
    {0x10000582, Altivec<VectorArithmetic<kAvg, kI32, 0>>},          // vavgsw
    {0x10000402, Altivec<VectorArithmetic<kAvg, kI8, kUnsigned>>},   // vavgub
    {0x10000442, Altivec<VectorArithmetic<kAvg, kI16, kUnsigned>>},  // vavguh
    {0x10000482, Altivec<VectorArithmetic<kAvg, kI32, kUnsigned>>},  // vavguw
    {0x10000102, Altivec<VectorArithmetic<kMax, kI8, 0>>},           // vmaxsb
    {0x10000142, Altivec<VectorArithmetic<kMax, kI16, 0>>},          // vmaxsh
    {0x10000182, Altivec<VectorArithmetic<kMax, kI32, 0>>},          // vmaxsw
    {0x10000002, Altivec<VectorArithmetic<kMax, kI8, kUnsigned>>},   // vmaxub
    {0x10000042, Altivec<VectorArithmetic<kMax, kI16, kUnsigned>>},  // vmaxuh
    {0x10000082, Altivec<VectorArithmetic<kMax, kI32, kUnsigned>>},  // vmaxuw
    {0x10000302, Altivec<VectorArithmetic<kMin, kI8, 0>>},           // vminsb
    {0x10000342, Altivec<VectorArithmetic<kMin, kI16, 0>>},          // vminsh
    {0x10000382, Altivec<VectorArithmetic<kMin, kI32, 0>>},          // vminsw
    {0x10000202, Altivec<VectorArithmetic<kMin, kI8, kUnsigned>>},   // vminub
    {0x10000242, Altivec<VectorArithmetic<kMin, kI16, kUnsigned>>},  // vminuh
    {0x10000282, Altivec<VectorArithmetic<kMin, kI32, kUnsigned>>},  // vminuw

    // Logic.
    {0x10000404, Altivec<Binary<&HIRBuilder::And>>},  // vand
    {0x14000210, Vmx128<Binary<&HIRBuilder::And>>},   // vand128
    {0x10000444, Altivec<AndComplement>},             // vandc
    {0x14000250, Vmx128<AndComplement>},              // vandc128
    {0x10000484, Altivec<OrMove>},                    // vor
    {0x140002D0, Vmx128<OrMove>},                     // vor128
    {0x10000504, Altivec<Nor>},                       // vnor
    {0x14000290, Vmx128<Nor>},                        // vnor128
    {0x100004C4, Altivec<XorClear>},                  // vxor
    {0x14000310, Vmx128<XorClear>},                   // vxor128

    // Shifts and rotates.
    {0x10000104, Altivec<VectorShift<&HIRBuilder::VectorShl, kI8>>},           // vslb
    {0x10000144, Altivec<VectorShift<&HIRBuilder::VectorShl, kI16>>},          // vslh
    {0x10000184, Altivec<VectorShift<&HIRBuilder::VectorShl, kI32>>},          // vslw
    {0x180000D0, Vmx128<VectorShift<&HIRBuilder::VectorShl, kI32>>},           // vslw128
    {0x10000204, Altivec<VectorShift<&HIRBuilder::VectorShr, kI8>>},           // vsrb
    {0x10000244, Altivec<VectorShift<&HIRBuilder::VectorShr, kI16>>},          // vsrh
    {0x10000284, Altivec<VectorShift<&HIRBuilder::VectorShr, kI32>>},          // vsrw
    {0x180001D0, Vmx128<VectorShift<&HIRBuilder::VectorShr, kI32>>},           // vsrw128
    {0x10000304, Altivec<VectorShift<&HIRBuilder::VectorSha, kI8>>},           // vsrab
    {0x10000344, Altivec<VectorShift<&HIRBuilder::VectorSha, kI16>>},          // vsrah
    {0x10000384, Altivec<VectorShift<&HIRBuilder::VectorSha, kI32>>},          // vsraw
    {0x18000150, Vmx128<VectorShift<&HIRBuilder::VectorSha, kI32>>},           // vsraw128
    {0x10000004, Altivec<VectorShift<&HIRBuilder::VectorRotateLeft, kI8>>},    // vrlb
    {0x10000044, Altivec<VectorShift<&HIRBuilder::VectorRotateLeft, kI16>>},   // vrlh
    {0x10000084, Altivec<VectorShift<&HIRBuilder::VectorRotateLeft, kI32>>},   // vrlw
    {0x18000050, Vmx128<VectorShift<&HIRBuilder::VectorRotateLeft, kI32>>},    // vrlw128
    {0x100001C4, Altivec<ShiftWhole<&HIRBuilder::Shl>>},  // vsl
    {0x100002C4, Altivec<ShiftWhole<&HIRBuilder::Shr>>},  // vsr

    // Integer compares.
    {0x10000006, Altivec<VectorCompare<HIROpcode::VectorCompareEq, kI8>>},    // vcmpequb
    {0x10000046, Altivec<VectorCompare<HIROpcode::VectorCompareEq, kI16>>},   // vcmpequh
    {0x10000086, Altivec<VectorCompare<HIROpcode::VectorCompareEq, kI32>>},   // vcmpequw
    {0x18000200, Vmx128<VectorCompare<HIROpcode::VectorCompareEq, kI32>>},    // vcmpequw128
    {0x10000306, Altivec<VectorCompare<HIROpcode::VectorCompareSgt, kI8>>},   // vcmpgtsb
    {0x10000346, Altivec<VectorCompare<HIROpcode::VectorCompareSgt, kI16>>},  // vcmpgtsh
    {0x10000386, Altivec<VectorCompare<HIROpcode::VectorCompareSgt, kI32>>},  // vcmpgtsw
    {0x10000206, Altivec<VectorCompare<HIROpcode::VectorCompareUgt, kI8>>},   // vcmpgtub
    {0x10000246, Altivec<VectorCompare<HIROpcode::VectorCompareUgt, kI16>>},  // vcmpgtuh
    {0x10000286, Altivec<VectorCompare<HIROpcode::VectorCompareUgt, kI32>>},  // vcmpgtuw

    // Float.
    {0x1000000A, Altivec<VectorArithmetic<kAdd, kF32, 0>>},  // vaddfp
    {0x14000010, Vmx128<VectorArithmetic<kAdd, kF32, 0>>},   // vaddfp128
    {0x1000004A, Altivec<VectorArithmetic<kSub, kF32, 0>>},  // vsubfp
    {0x14000050, Vmx128<VectorArithmetic<kSub, kF32, 0>>},   // vsubfp128
    {0x14000090, Vmx128<Binary<&HIRBuilder::Mul>>},          // vmulfp128
    {0x1000002E, Altivec<MultiplyAdd<Slot::A, Slot::C, Slot::B, false>>},  // vmaddfp
    {0x140000D0, Vmx128<MultiplyAdd<Slot::A, Slot::B, Slot::D, false>>},   // vmaddfp128
    {0x14000110, Vmx128<MultiplyAdd<Slot::A, Slot::D, Slot::B, false>>},   // vmaddcfp128
    {0x1000002F, Altivec<MultiplyAdd<Slot::A, Slot::C, Slot::B, true>>},   // vnmsubfp
    {0x14000150, Vmx128<MultiplyAdd<Slot::A, Slot::B, Slot::D, true>>},    // vnmsubfp128
    {0x14000190, Vmx128<DotProduct<&HIRBuilder::DotProduct3>>},  // vmsum3fp128
    {0x140001D0, Vmx128<DotProduct<&HIRBuilder::DotProduct4>>},  // vmsum4fp128
    {0x1000040A, Altivec<Binary<&HIRBuilder::Max>>},         // vmaxfp
    {0x18000280, Vmx128<Binary<&HIRBuilder::Max>>},          // vmaxfp128
    {0x1000044A, Altivec<Binary<&HIRBuilder::Min>>},         // vminfp
    {0x180002C0, Vmx128<Binary<&HIRBuilder::Min>>},          // vminfp128
    {0x1000010A, Altivec<ReciprocalEstimate>},               // vrefp
    {0x18000630, Vmx128<ReciprocalEstimate>},                // vrefp128
    {0x1000014A, Altivec<Unary<&HIRBuilder::RSqrt>>},        // vrsqrtefp
    {0x18000670, Vmx128<Unary<&HIRBuilder::RSqrt>>},         // vrsqrtefp128
    {0x1000018A, Altivec<Unary<&HIRBuilder::Pow2>>},         // vexptefp
    {0x180006B0, Vmx128<Unary<&HIRBuilder::Pow2>>},          // vexptefp128
    {0x100001CA, Altivec<Unary<&HIRBuilder::Log2>>},         // vlogefp
    {0x180006F0, Vmx128<Unary<&HIRBuilder::Log2>>},          // vlogefp128
    {0x1000024A, Altivec<RoundToIntegral<HIRRoundingMode::ToZero>>},         // vrfiz
    {0x180003F0, Vmx128<RoundToIntegral<HIRRoundingMode::ToZero>>},          // vrfiz128
    {0x1000020A, Altivec<RoundToIntegral<HIRRoundingMode::Nearest>>},        // vrfin
    {0x18000370, Vmx128<RoundToIntegral<HIRRoundingMode::Nearest>>},         // vrfin128
    {0x100002CA, Altivec<RoundToIntegral<HIRRoundingMode::MinusInfinity>>},  // vrfim
    {0x18000330, Vmx128<RoundToIntegral<HIRRoundingMode::MinusInfinity>>},   // vrfim128
    {0x1000028A, Altivec<RoundToIntegral<HIRRoundingMode::PlusInfinity>>},   // vrfip
    {0x180003B0, Vmx128<RoundToIntegral<HIRRoundingMode::PlusInfinity>>},    // vrfip128
    {0x1000034A, Altivec<ConvertFromFixed<0>>},                      // vcfsx
    {0x180002B0, Vmx128<ConvertFromFixed<0>>},                       // vcsxwfp128
    {0x1000030A, Altivec<ConvertFromFixed<kUnsigned>>},              // vcfux
    {0x180002F0, Vmx128<ConvertFromFixed<kUnsigned>>},               // vcuxwfp128
    {0x100003CA, Altivec<ConvertToFixed<kSaturate>>},                // vctsxs
    {0x18000230, Vmx128<ConvertToFixed<kSaturate>>},                 // vcfpsxws128
    {0x1000038A, Altivec<ConvertToFixed<kUnsigned | kSaturate>>},    // vctuxs
    {0x18000270, Vmx128<ConvertToFixed<kUnsigned | kSaturate>>},     // vcfpuxws128

    // Float compares.
    {0x100000C6, Altivec<VectorCompare<HIROpcode::VectorCompareEq, kF32>>},   // vcmpeqfp
    {0x18000000, Vmx128<VectorCompare<HIROpcode::VectorCompareEq, kF32>>},    // vcmpeqfp128
    {0x100001C6, Altivec<VectorCompare<HIROpcode::VectorCompareSge, kF32>>},  // vcmpgefp
    {0x18000080, Vmx128<VectorCompare<HIROpcode::VectorCompareSge, kF32>>},   // vcmpgefp128
    {0x100002C6, Altivec<VectorCompare<HIROpcode::VectorCompareSgt, kF32>>},  // vcmpgtfp
    {0x18000100, Vmx128<VectorCompare<HIROpcode::VectorCompareSgt, kF32>>},   // vcmpgtfp128
    {0x100003C6, Altivec<CompareBounds>},                                     // vcmpbfp
    {0x18000180, Vmx128<CompareBounds>},                                      // vcmpbfp128
};
// clang-format on

static_assert(std::size(kVectorEmitters) == 242, "one row per vector mnemonic");

}  // namespace

// Registers the rows one by one under their opcode words. The stub rows are registered like the
// rest, so translating one of those instructions logs its mnemonic and returns 1. The table is
// constexpr, so nothing has to be set up before this runs.
void RegisterAltivecEmitters() {
  for (const VectorEmitterRow& row : kVectorEmitters) {
    RegisterInstructionEmitter(row.opcode, row.emitter);
  }
}

}  // namespace cvr::cpu::frontend
