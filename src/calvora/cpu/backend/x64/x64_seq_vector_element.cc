// Moving elements within and between vectors: the lvsl/lvsr controls,
// insert, extract, splat, permute and swizzle. Element numbers in the HIR
// count in guest order: guest byte k is host byte k ^ 3, guest halfword j
// host word j ^ 1, guest word i host dword i.
#include <array>
#include <cstdint>

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_vector.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {

namespace {

using namespace Xbyak::util;
using hir::HIROpcode;
using hir::HIRTypeCode;

// Entry n: the permute control whose guest byte j holds first + n * step + j,
// in host byte order.
constexpr std::array<vec128_s, 16> MakeShiftTable(int first, int step) {
  // k ^ 3 turns host byte k into its guest number. With first 0 and step 1, entry 3 holds 3 to 18
  // in guest order, so its host byte 0 is 3 + 3 = 6.
  std::array<vec128_s, 16> table{};
  for (int n = 0; n < 16; ++n) {
    for (int k = 0; k < 16; ++k) table[n].u8[k] = uint8_t(first + step * n + (k ^ 3));
  }
  return table;
}
// Generated code loads entries with vmovaps, which faults on an address that is not 16-byte
// aligned, and embeds the tables' absolute addresses, so they need static storage.
alignas(16) constexpr std::array<vec128_s, 16> LoadVectorShlTable = MakeShiftTable(0, 1);
// Counts down from 16: entry 0 holds 16 to 31, entry 4 holds 12 to 27.
alignas(16) constexpr std::array<vec128_s, 16> LoadVectorShrTable = MakeShiftTable(16, -1);

// Entry n brings dword n to dword 0.
constexpr std::array<vec128_s, 4> MakeExtractWordShuffleTable() {
  std::array<vec128_s, 4> table{};
  for (int n = 0; n < 4; ++n) {
    // Control bytes 4-15 are 0, which copies source byte 0 rather than clearing. That is harmless
    // because Extract reads only the low dword.
    for (int k = 0; k < 16; ++k) table[n].u8[k] = k < 4 ? uint8_t(4 * n + k) : 0;
  }
  return table;
}
alignas(16) constexpr std::array<vec128_s, 4> ExtractWordShuffleTable =
    MakeExtractWordShuffleTable();

HIRTypeCode ElementType(const hir::HIRInstruction* instr) {
  return static_cast<HIRTypeCode>(instr->flags & 0xFF);
}

template <bool kRight>
bool LoadVectorShift(X64Emitter& e, const VariantInstr<V128Op, I8Op>& i) {
  const vec128_s* table = kRight ? LoadVectorShrTable.data() : LoadVectorShlTable.data();
  if (i.src1.is_constant) {
    // Only the low four bits of the shift count, so the index stays inside the 16 entries.
    e.mov(rax, reinterpret_cast<uint64_t>(&table[i.src1.constant() & 15]));
    e.vmovaps(i.dest.reg, e.ptr[rax]);
    return true;
  }
  // Writing edx clears the upper half of rdx, so rdx can serve as an offset; the shift by 4 scales
  // it to 16-byte entries. This path overwrites rdx and therefore ends with EmitReloadMembase,
  // which the constant path does not need.
  e.movzx(edx, i.src1.reg);
  e.and_(edx, 15);
  e.shl(edx, 4);
  e.mov(rax, reinterpret_cast<uint64_t>(table));
  e.vmovaps(i.dest.reg, e.ptr[rax + rdx]);
  e.EmitReloadMembase();
  return true;
}

template <typename T>
bool Insert(X64Emitter& e, const VariantInstr<V128Op, V128Op, I8Op, T>& i) {
  // The insert instructions take the position as an immediate, so a variable index has no form
  // here.
  if (!i.src2.is_constant) return false;
  const uint8_t index = uint8_t(i.src2.constant());
  if (i.dest != i.src1) e.vmovaps(i.dest.reg, i.src1.reg);
  if constexpr (std::is_same_v<T, I8Op>) {
    // Guest byte 5 goes to host byte 5 ^ 3 = 6; below, guest halfword 5 goes to host word 5 ^ 1 =
    // 4. Words need no swap.
    e.vpinsrb(i.dest.reg, i.dest.reg, i.src3.reg.cvt32(), (index ^ 3) & 15);
  } else if constexpr (std::is_same_v<T, I16Op>) {
    e.vpinsrw(i.dest.reg, i.dest.reg, i.src3.reg.cvt32(), (index ^ 1) & 7);
  } else {
    e.vpinsrd(i.dest.reg, i.dest.reg, i.src3.reg, index & 3);
  }
  return true;
}

template <typename T>
bool Extract(X64Emitter& e, const VariantInstr<T, V128Op, I8Op>& i) {
  const Xbyak::Reg32 dest = i.dest.reg.cvt32();
  // xmm0 builds the shuffle below.
  const Xbyak::Xmm src = vec::Source(e, i.src1, xmm1);
  // With a constant index the host position is an immediate. A variable one becomes a vpshufb
  // control that brings the element to the bottom of xmm0.
  if (i.src2.is_constant) {
    const uint8_t index = uint8_t(i.src2.constant());
    if constexpr (std::is_same_v<T, I8Op>) {
      e.vpextrb(dest, src, (index ^ 3) & 15);
    } else if constexpr (std::is_same_v<T, I16Op>) {
      e.vpextrw(dest, src, (index ^ 1) & 7);
    } else if ((index & 3) == 0) {
      e.vmovd(dest, src);
    } else {
      e.vpextrd(dest, src, index & 3);
    }
    return true;
  }
  if constexpr (std::is_same_v<T, I8Op>) {
    // Index 5 gives control byte 6. The mask clears bit 7, which would make vpshufb write a zero,
    // and the shuffle ignores bit 4. Only the low byte of the result counts, so the last step
    // zero-extends it.
    e.mov(eax, 3);
    e.xor_(al, i.src2.reg);
    e.and_(al, 0x1F);
    e.vmovd(xmm0, eax);
    e.vpshufb(xmm0, src, xmm0);
    e.vmovd(dest, xmm0);
    e.movzx(dest, i.dest.reg);
  } else if constexpr (std::is_same_v<T, I16Op>) {
    // Builds a pair of byte positions in al and ah: index 2 becomes 3, then 6 and 7. The upper
    // half of eax is not cleared, so the final mask must drop the two stray bytes it shuffles in.
    e.mov(al, i.src2.reg);
    e.xor_(al, 1);
    e.shl(al, 1);
    e.mov(ah, al);
    e.add(ah, 1);
    e.vmovd(xmm0, eax);
    e.vpshufb(xmm0, src, xmm0);
    e.vmovd(dest, xmm0);
    e.and_(dest, 0xFFFF);
  } else {
    // rax becomes a table offset of 0, 16, 32 or 48, so its upper bits must be zero before al is
    // loaded. rdx holds the table address, hence the reload at the end.
    e.xor_(eax, eax);
    e.mov(al, i.src2.reg);
    e.and_(al, 3);
    e.shl(al, 4);
    e.mov(rdx, reinterpret_cast<uint64_t>(ExtractWordShuffleTable.data()));
    e.vmovaps(xmm0, e.ptr[rdx + rax]);
    e.vpshufb(xmm0, src, xmm0);
    e.vmovd(dest, xmm0);
    e.EmitReloadMembase();
  }
  return true;
}

template <typename T>
bool Splat(X64Emitter& e, const VariantInstr<V128Op, T>& i) {
  const Xbyak::Xmm dest = i.dest.reg;
  if constexpr (std::is_same_v<T, F32Op>) {
    Xbyak::Xmm src = i.src1.reg;
    if (i.src1.is_constant) {
      e.LoadFloatConstant(xmm0, i.src1.constant());
      src = xmm0;
    }
    // Broadcasting from a register needs AVX2; plain AVX broadcasts only from memory.
    if (e.IsFeatureEnabled(kX64EmitAvx2)) {
      e.vbroadcastss(dest, src);
    } else {
      e.vshufps(dest, src, src, 0);
    }
    return true;
  } else {
    // The value in the low element of xmm0.
    if (i.src1.is_constant) {
      uint32_t bits = uint32_t(i.src1.constant());
      if constexpr (std::is_same_v<T, I8Op>) bits &= 0xFF;
      if constexpr (std::is_same_v<T, I16Op>) bits &= 0xFFFF;
      e.mov(eax, bits);
      e.vmovd(xmm0, eax);
    } else {
      e.vmovd(xmm0, i.src1.reg.cvt32());
    }
    if (e.IsFeatureEnabled(kX64EmitAvx2)) {
      if constexpr (std::is_same_v<T, I8Op>) e.vpbroadcastb(dest, xmm0);
      if constexpr (std::is_same_v<T, I16Op>) e.vpbroadcastw(dest, xmm0);
      if constexpr (std::is_same_v<T, I32Op>) e.vpbroadcastd(dest, xmm0);
      return true;
    }
    // Doubles the element until it fills a dword: byte 0xAB becomes 0xABAB, then 0xABABABAB, and
    // the shuffle copies that dword to every lane. Bits above the element do not reach the result.
    if constexpr (std::is_same_v<T, I8Op>) e.vpunpcklbw(xmm0, xmm0, xmm0);
    if constexpr (!std::is_same_v<T, I32Op>) e.vpunpcklwd(xmm0, xmm0, xmm0);
    e.vpshufd(dest, xmm0, 0);
    return true;
  }
}

// The guest byte indices of a control as host byte positions (bits 0-3)
// and table choice (bit 4), into `out`.
void AdjustByteControl(X64Emitter& e, const V128Op& control, const Xbyak::Xmm& out) {
  // A control byte and the result byte it selects share a host position, so only the index values
  // are converted: 0 becomes 3, and 17 becomes 18, byte 2 of the second table.
  const Xbyak::Xmm c = vec::Source(e, control, out);
  e.vxorps(out, c, e.ConstantAddress(VcByteXor3));
  e.vpand(out, out, e.ConstantAddress(VcPermuteIndexMask));
}

bool IsZeroConstant(const V128Op& op) {
  return op.is_constant && op.constant().u64[0] == 0 && op.constant().u64[1] == 0;
}

bool PermuteBytes(X64Emitter& e, const VariantInstr<V128Op, V128Op, V128Op, V128Op>& i) {
  const Xbyak::Xmm dest = i.dest.reg;
  // A zero second table needs a single lookup, with the bytes that would come from it cleared.
  if (IsZeroConstant(i.src3)) {
    if (IsZeroConstant(i.src2)) {
      e.vpxor(dest, dest, dest);
      return true;
    }
    // The control is converted before dest is written, since dest may be its register or may
    // receive the constant table.
    AdjustByteControl(e, i.src1, xmm0);
    const Xbyak::Xmm table = vec::Source(e, i.src2, dest);
    e.vpshufb(dest, table, xmm0);
    // vpshufb looks at the low four bits of each index, so indices of 16 and above have fetched
    // bytes of src2; this mask marks them and vpandn zeroes them.
    e.vpcmpgtb(xmm0, xmm0, e.ConstantAddress(VcNibbleMaskBytes));
    e.vpandn(dest, xmm0, dest);
    return true;
  }
  // Both tables are looked up with the same control, into xmm0 and xmm1. dest is written only
  // afterwards, so it may share a register with any source; it first holds the mask that picks
  // src3's bytes.
  AdjustByteControl(e, i.src1, xmm2);
  if (IsZeroConstant(i.src2)) {
    e.vpxor(xmm0, xmm0, xmm0);
  } else {
    e.vpshufb(xmm0, vec::Source(e, i.src2, xmm0), xmm2);
  }
  e.vpshufb(xmm1, vec::Source(e, i.src3, xmm1), xmm2);
  e.vpcmpgtb(dest, xmm2, e.ConstantAddress(VcNibbleMaskBytes));
  e.vpblendvb(dest, xmm0, xmm1, dest);
  return true;
}

// Per host word i: (control word i & 15) ^ 1 picks word idx of a (idx < 8)
// or word idx - 8 of b.
__attribute__((ms_abi)) __m128i EmulatePermuteI16(void*, const vec128_s* control,
                                                  const vec128_s* a, const vec128_s* b) {
  vec128_s r;
  for (int k = 0; k < 8; ++k) {
    // Control 3 gives index 2, word 2 of a; control 9 gives index 8, word 0 of b.
    const int index = (control->u16[k] & 15) ^ 1;
    r.u16[k] = index < 8 ? a->u16[index] : b->u16[index - 8];
  }
  return vec::ToM128(r);
}

bool Permute(X64Emitter& e, const VariantInstr<V128Op, V128Op, V128Op, V128Op>& i) {
  switch (ElementType(i.instr)) {
    case HIRTypeCode::I8:
      return PermuteBytes(e, i);
    case HIRTypeCode::I16:
      // The order of the list is the helper's parameter order: control, a, b.
      vec::CallHelper(e, &EmulatePermuteI16, i.dest.reg,
                      {&i.src1, &i.src2, &i.src3});
      return true;
    default:
      return false;
  }
}

bool PermuteWords(X64Emitter& e, const VariantInstr<V128Op, I32Op, V128Op, V128Op>& i) {
  if (!i.src1.is_constant) return false;
  const uint32_t control = uint32_t(i.src1.constant());
  uint8_t shuffle = 0;
  uint8_t dword_mask = 0;
  uint8_t word_mask = 0;
  for (int k = 0; k < 4; ++k) {
    // Byte k of the control describes lane k: bits 0-1 the word, bit 2 the source. 0x07020500
    // gives shuffle 0xE4, dword_mask 0xA and word_mask 0xCC, so lanes 1 and 3 come from src3.
    const uint32_t b = (control >> (8 * k)) & 0xFF;
    shuffle |= uint8_t((b & 3) << (2 * k));
    if (b & 4) {
      dword_mask |= uint8_t(1 << k);
      word_mask |= uint8_t(3 << (2 * k));
    }
  }
  const Xbyak::Xmm dest = i.dest.reg;
  const Xbyak::Xmm a = vec::Source(e, i.src2, xmm1);
  const Xbyak::Xmm b = vec::Source(e, i.src3, xmm2);
  // Writing dest first would destroy b when they share a register, so b is then copied to xmm0
  // beforehand. Sharing with a is harmless, as a is read by the very instruction that writes dest.
  if (b.getIdx() != dest.getIdx()) {
    e.vpshufd(dest, a, shuffle);
    e.vpshufd(xmm0, b, shuffle);
  } else {
    e.vmovaps(xmm0, b);
    e.vpshufd(dest, a, shuffle);
    e.vpshufd(xmm0, xmm0, shuffle);
  }
  // vpblendd needs AVX2. vpblendw does the same with two mask bits per dword.
  if (e.IsFeatureEnabled(kX64EmitAvx2)) {
    e.vpblendd(dest, dest, xmm0, dword_mask);
  } else {
    e.vpblendw(dest, dest, xmm0, word_mask);
  }
  return true;
}

bool Swizzle(X64Emitter& e, const VariantInstr<V128Op, V128Op, OffsetOp>& i) {
  const HIRTypeCode type = ElementType(i.instr);
  if (type != HIRTypeCode::I32 && type != HIRTypeCode::F32) return false;
  // Two bits per lane, lane 0 lowest: 0x1B reverses the four words. Guest and host number words
  // alike, so the immediate is used unchanged.
  e.vpshufd(i.dest.reg, vec::Source(e, i.src1, xmm0), uint8_t(i.src2.value));
  return true;
}

}  // namespace

// Forms of one opcode differ in their operand types: Permute takes a vector control, PermuteWords
// an I32 one.
void BindVectorElementSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::LoadVectorShl, &LoadVectorShift<false>);
  binder.Bind(HIROpcode::LoadVectorShr, &LoadVectorShift<true>);
  binder.Bind(HIROpcode::Insert, &Insert<I8Op>);
  binder.Bind(HIROpcode::Insert, &Insert<I16Op>);
  binder.Bind(HIROpcode::Insert, &Insert<I32Op>);
  binder.Bind(HIROpcode::Extract, &Extract<I8Op>);
  binder.Bind(HIROpcode::Extract, &Extract<I16Op>);
  binder.Bind(HIROpcode::Extract, &Extract<I32Op>);
  binder.Bind(HIROpcode::Splat, &Splat<I8Op>);
  binder.Bind(HIROpcode::Splat, &Splat<I16Op>);
  binder.Bind(HIROpcode::Splat, &Splat<I32Op>);
  binder.Bind(HIROpcode::Splat, &Splat<F32Op>);
  binder.Bind(HIROpcode::Permute, &Permute);
  binder.Bind(HIROpcode::Permute, &PermuteWords);
  binder.Bind(HIROpcode::Swizzle, &Swizzle);
}

}  // namespace cvr::cpu::backend::x64
