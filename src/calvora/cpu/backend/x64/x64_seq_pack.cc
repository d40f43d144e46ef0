// pack and unpack: the graphics formats (color, half floats, shorts, the
// 10-10-10-2 format) and the narrowing and widening of integer elements.
// The color, short and 10-10-10-2 forms work on biased floats 3.0 + n * 2^-22,
// whose bit pattern is 0x40400000 + n.
#include <array>
#include <cstdint>

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_vector.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {

namespace {

using namespace Xbyak::util;
using hir::HIROpcode;
using V1 = VariantInstr<V128Op, V128Op>;
using V2 = VariantInstr<V128Op, V128Op, V128Op>;

// -- Half floats ---------------------------------------------------------------

struct HalfFromFloatTables {
  // Both tables are indexed by the float's top nine bits, the sign above the exponent. The half is
  // base plus the 23-bit mantissa shifted right by shift.
  std::array<uint8_t, 512> shift{};
  std::array<uint16_t, 512> base{};
};

constexpr HalfFromFloatTables MakeHalfFromFloatTables() {
  HalfFromFloatTables t;
  for (int i = 0; i < 512; ++i) {
    const int e = (i & 0xFF) - 127;
    uint16_t base;
    uint8_t shift;
    // Too small even for a denormal half: a shift of 24 clears the whole mantissa and a signed
    // zero is left.
    if (e < -24) {
      base = 0, shift = 24;
    } else if (e < -14) {
      // Denormal halves: base supplies the implicit leading one at its shifted place. For e = -15
      // it is 0x0200 with a shift of 14, for e = -24 it is 1 with a shift of 23.
      base = uint16_t(0x0400 >> (-e - 14)), shift = uint8_t(-e - 1);
    } else if (e <= 15) {
      base = uint16_t((e + 15) << 10), shift = 13;
    } else if (e < 128) {
      // Finite overflow. The even shift sets it apart from the infinity row below, which has the
      // same base, and HalfFromFloat relies on that difference.
      base = 0x7C00, shift = 24;
    } else {
      base = 0x7C00, shift = 13;
    }
    t.base[i] = uint16_t(base | ((i >> 8) ? 0x8000 : 0));
    t.shift[i] = shift;
  }
  return t;
}
constexpr HalfFromFloatTables kHalfFromFloat = MakeHalfFromFloatTables();

// A half's top six bits, sign and exponent, pick an exponent entry and an offset; the offset plus
// the low ten bits picks the mantissa entry, and the sum of both entries is the float. Offset 0
// leads to the denormals, 1024 to the normal numbers.
struct FloatFromHalfTables {
  std::array<uint32_t, 2048> mantissa{};
  std::array<uint32_t, 64> exponent{};
  std::array<uint16_t, 64> offset{};
};

constexpr FloatFromHalfTables MakeFloatFromHalfTables() {
  FloatFromHalfTables t;
  // Starts at 1 because the loop below would never end for zero, whose entry stays 0.
  for (uint32_t i = 1; i < 1024; ++i) {
    uint32_t m = i << 13;
    uint32_t e = 0;
    while (!(m & 0x00800000)) {
      m <<= 1;
      // The unsigned subtraction wraps on purpose and the sum below brings it back. For i = 1
      // there are ten shifts, so the entry is 0x38800000 - 0x05000000 = 0x33800000, which is
      // 2^-24.
      e -= 0x00800000;
    }
    t.mantissa[i] = (m & ~0x00800000u) + e + 0x38800000;
  }
  // 0x38000000 is the difference of the exponent biases, 127 - 15 = 112, in place. The half 0x3C00
  // adds 15 << 23 to it and gives 0x3F800000, 1.0.
  for (uint32_t i = 0; i < 1024; ++i) t.mantissa[1024 + i] = 0x38000000 + (i << 13);
  for (uint32_t i = 1; i < 31; ++i) t.exponent[i] = i << 23;
  // Not 31 << 23: with the 0x38000000 from the mantissa table this must reach 0x7F800000,
  // infinity. Entry 63 does the same for the negative side.
  t.exponent[31] = 0x47800000;
  t.exponent[32] = 0x80000000;
  for (uint32_t i = 33; i < 63; ++i) t.exponent[i] = 0x80000000 + ((i - 32) << 23);
  t.exponent[63] = 0xC7800000;
  for (uint32_t i = 0; i < 64; ++i) t.offset[i] = (i == 0 || i == 32) ? 0 : 1024;
  return t;
}
constexpr FloatFromHalfTables kFloatFromHalf = MakeFloatFromHalfTables();

bool IsNaNBits(uint32_t b) { return (b & 0x7F800000) == 0x7F800000 && (b & 0x007FFFFF); }

// Toward zero; too large a finite value becomes the largest finite half. A
// NaN stays a NaN, quieted, with the top bits of its payload (as the host's
// conversion instruction gives it).
uint16_t HalfFromFloat(uint32_t x) {
  // NaNs must leave before the tables: 0x7F800001 would lose its payload in the shift and come out
  // as 0x7C00, infinity.
  if (IsNaNBits(x)) return uint16_t((x >> 16 & 0x8000) | 0x7E00 | (x & 0x7FFFFF) >> 13);
  const uint32_t index = x >> 23;
  uint16_t h = uint16_t(kHalfFromFloat.base[index] +
                        ((x & 0x7FFFFF) >> kHalfFromFloat.shift[index]));
  // 65536.0 (0x47800000) has index 143 and comes out of the tables as 0x7C00 with shift 24, so it
  // steps down to 0x7BFF, 65504. Infinity has shift 13 and stays.
  if ((h & 0x7FFF) == 0x7C00 && (kHalfFromFloat.shift[index] & 1) == 0) --h;
  return h;
}

// A NaN half gives a quiet NaN float.
uint32_t FloatFromHalf(uint16_t h) {
  const uint32_t f = kFloatFromHalf.mantissa[kFloatFromHalf.offset[h >> 10] + (h & 0x3FF)] +
                     kFloatFromHalf.exponent[h >> 10];
  return (h & 0x7C00) == 0x7C00 && (h & 0x3FF) ? f | 0x00400000 : f;
}

// The helpers called from generated code share this signature, so those with one source leave the
// other pointers unused.
__attribute__((ms_abi)) __m128i EmulatePackHalf2(void*, const vec128_s* a, const vec128_s*,
                                                 const vec128_s*) {
  vec128_s r{};
  // The first element goes to the upper half of dword 3 and the second to the lower half; the rest
  // stays zero.
  r.u16[7] = HalfFromFloat(a->u32[0]);
  r.u16[6] = HalfFromFloat(a->u32[1]);
  return vec::ToM128(r);
}

__attribute__((ms_abi)) __m128i EmulatePackHalf4(void*, const vec128_s* a, const vec128_s*,
                                                 const vec128_s*) {
  vec128_s r{};
  r.u32[2] = uint32_t(HalfFromFloat(a->u32[2])) << 16 | HalfFromFloat(a->u32[3]);
  r.u32[3] = uint32_t(HalfFromFloat(a->u32[0])) << 16 | HalfFromFloat(a->u32[1]);
  return vec::ToM128(r);
}

__attribute__((ms_abi)) __m128i EmulateUnpackHalf2(void*, const vec128_s* a, const vec128_s*,
                                                   const vec128_s*) {
  vec128_s r{};
  r.u32[0] = FloatFromHalf(a->u16[7]);
  r.u32[1] = FloatFromHalf(a->u16[6]);
  // The two missing elements are filled in as 0 and 1.0.
  r.u32[3] = 0x3F800000;
  return vec::ToM128(r);
}

__attribute__((ms_abi)) __m128i EmulateUnpackHalf4(void*, const vec128_s* a, const vec128_s*,
                                                   const vec128_s*) {
  vec128_s r;
  r.u32[0] = FloatFromHalf(a->u16[5]);
  r.u32[1] = FloatFromHalf(a->u16[4]);
  r.u32[2] = FloatFromHalf(a->u16[7]);
  r.u32[3] = FloatFromHalf(a->u16[6]);
  return vec::ToM128(r);
}

// -- 10-10-10-2 ------------------------------------------------------------------

__attribute__((ms_abi)) __m128i EmulatePackUint2101010(void*, const vec128_s* a, const vec128_s*,
                                                       const vec128_s*) {
  uint32_t fields[3];
  for (int k = 0; k < 3; ++k) {
    const uint32_t b = a->u32[k];
    const int32_t s = int32_t(b);
    // The biased patterns compare in order as signed integers, which clamps n to -511..511;
    // negative floats are negative integers and end at 0x201. In between, the low ten bits are n
    // itself: 0x403FFFFF is n = -1 and gives 0x3FF. A NaN gives 0x200, which no number produces.
    fields[k] = IsNaNBits(b) ? 0x200 : s > 0x404001FF ? 0x1FF : s < 0x403FFE01 ? 0x201 : b & 0x3FF;
  }
  const uint32_t wb = a->u32[3];
  const int32_t ws = int32_t(wb);
  // The two-bit field is unsigned, so n is clamped to 0..3, and a NaN gives 0.
  const uint32_t w = IsNaNBits(wb) ? 0 : ws > 0x40400003 ? 3 : ws >= 0x40400000 ? wb & 3 : 0;
  vec128_s r{};
  r.u32[3] = w << 30 | fields[2] << 20 | fields[1] << 10 | fields[0];
  return vec::ToM128(r);
}

// The inverse: x, y, z from the sign-extended fields at bits 0-9, 10-19 and
// 20-29 of dword 3, w from bits 30-31, each added to the pattern of 3.0.
__attribute__((ms_abi)) __m128i EmulateUnpackUint2101010(void*, const vec128_s* a,
                                                         const vec128_s*, const vec128_s*) {
  const uint32_t packed = a->u32[3];
  vec128_s r;
  for (int k = 0; k < 3; ++k) {
    // The left shift brings the field's sign bit to bit 31 and the arithmetic right shift extends
    // it: 0x3FF becomes -1, and the element 0x403FFFFF.
    const int32_t n = int32_t(packed << (22 - 10 * k)) >> 22;
    r.u32[k] = uint32_t(0x40400000 + n);
  }
  r.u32[3] = 0x40400000 + (packed >> 30);
  return vec::ToM128(r);
}

// -- Integer elements --------------------------------------------------------------

template <typename Narrow, typename Wide, bool kSaturate>
__m128i NarrowUnsigned(const vec128_s* a, const vec128_s* b) {
  constexpr int kLanes = 16 / sizeof(Wide);
  Wide x[2][kLanes];
  std::memcpy(x[0], a, 16);
  std::memcpy(x[1], b, 16);
  Narrow r[2 * kLanes];
  for (int h = 0; h < 2; ++h) {
    for (int k = 0; k < kLanes; ++k) {
      const Wide v = x[h][k];
      // The compare is done in the wide type. 0x0123 narrowed to a byte is 0xFF with saturation
      // and 0x23 without. Elements of a fill the low half of the result, those of b the high half,
      // as with the host's pack instructions.
      r[h * kLanes + k] = kSaturate && v > Wide(Narrow(~0)) ? Narrow(~0) : Narrow(v);
    }
  }
  vec128_s result;
  std::memcpy(&result, r, 16);
  return vec::ToM128(result);
}

__attribute__((ms_abi)) __m128i EmulatePackU16ToU8Sat(void*, const vec128_s* a, const vec128_s* b,
                                                      const vec128_s*) {
  return NarrowUnsigned<uint8_t, uint16_t, true>(a, b);
}
__attribute__((ms_abi)) __m128i EmulatePackU16ToU8Modulo(void*, const vec128_s* a,
                                                         const vec128_s* b, const vec128_s*) {
  return NarrowUnsigned<uint8_t, uint16_t, false>(a, b);
}
__attribute__((ms_abi)) __m128i EmulatePackU32ToU16Sat(void*, const vec128_s* a,
                                                       const vec128_s* b, const vec128_s*) {
  return NarrowUnsigned<uint16_t, uint32_t, true>(a, b);
}

// -- Sequences -------------------------------------------------------------------------

constexpr uint16_t kLeftHalf = hir::kHIRPackLeftHalf;
constexpr uint16_t kUnsignedSource = hir::kHIRPackUnsignedSource;
constexpr uint16_t kUnsignedResult = hir::kHIRPackUnsignedResult;
constexpr uint16_t kSaturate = hir::kHIRPackSaturate;

// Lets Unpack load a fixed result in place of working on a constant zero source.
bool IsZeroConstant(const V128Op& op) {
  return op.value && op.value->IsConstant() && op.value->constant.v128.u64[0] == 0 &&
         op.value->constant.v128.u64[1] == 0;
}

// Returns false for the combinations without a sequence: a signed source without saturation, and
// an unsigned source with a signed result.
bool PackElements8(X64Emitter& e, const V2& i, uint16_t flags) {
  const Xbyak::Xmm d = i.dest.reg;
  const bool unsigned_source = flags & kUnsignedSource;
  const bool unsigned_result = flags & kUnsignedResult;
  const bool saturate = flags & kSaturate;
  if (unsigned_source && unsigned_result) {
    // The host's pack instructions read their sources as signed, so vpackuswb would turn an
    // unsigned 0x8000 into 0 and not 0xFF.
    vec::CallHelper(e, saturate ? &EmulatePackU16ToU8Sat : &EmulatePackU16ToU8Modulo, d,
                    {&i.src1, &i.src2});
  } else if (!unsigned_source && saturate) {
    unsigned_result ? e.vpackuswb(d, i.src1.reg, i.src2.reg)
                    : e.vpacksswb(d, i.src1.reg, i.src2.reg);
  } else {
    return false;
  }
  // Host byte m ^ 2 to byte m: the bytes in guest order.
  e.vpshufb(d, d, e.ConstantAddress(VcSwapWordsInDwords));
  return true;
}

bool PackElements16(X64Emitter& e, const V2& i, uint16_t flags) {
  const Xbyak::Xmm d = i.dest.reg;
  const bool unsigned_source = flags & kUnsignedSource;
  const bool unsigned_result = flags & kUnsignedResult;
  const bool saturate = flags & kSaturate;
  if (unsigned_source && unsigned_result && !saturate) {
    // The low halves of the words, each dword's two swapped.
    e.vmovaps(xmm0, i.src1.reg);
    // 0x22 picks words 2, 0, 2, 0, so the first dword of each half holds the two wanted words,
    // already swapped.
    e.vpshuflw(xmm0, xmm0, 0x22);
    e.vpshufhw(xmm0, xmm0, 0x22);
    // 0x08 gathers those dwords in the low half; 0x80 below puts those of src2 in the high half,
    // and the blend joins the two.
    e.vpshufd(xmm0, xmm0, 0x08);
    e.vmovaps(xmm1, i.src2.reg);  // src2 may be d
    e.vpshuflw(d, xmm1, 0x22);
    e.vpshufhw(d, d, 0x22);
    e.vpshufd(d, d, 0x80);
    e.vpblendw(d, d, xmm0, 0x0F);
    return true;
  }
  if (unsigned_source && unsigned_result) {
    // vpackusdw reads signed dwords and would give 0 from 0x80000000 up.
    vec::CallHelper(e, &EmulatePackU32ToU16Sat, d, {&i.src1, &i.src2});
    e.vpshufb(d, d, e.ConstantAddress(VcSwapWordsInDwords));
    return true;
  }
  if (unsigned_source || !saturate) return false;
  unsigned_result ? e.vpackusdw(d, i.src1.reg, i.src2.reg)
                  : e.vpackssdw(d, i.src1.reg, i.src2.reg);
  // 0xB1 swaps the two words of each dword, to match the guest's element order.
  e.vpshuflw(d, d, 0xB1);
  e.vpshufhw(d, d, 0xB1);
  return true;
}

bool Pack(X64Emitter& e, const V2& i) {
  const uint16_t flags = i.instr->flags;
  const Xbyak::Xmm d = i.dest.reg;
  const Xbyak::Xmm s = i.src1.reg;
  const bool f16c = e.IsFeatureEnabled(kX64EmitF16c);
  switch (flags & hir::kHIRPackTypeMask) {
    case hir::kHIRPackColor8888:
      // vminps answers its second operand for a NaN, so a NaN becomes the clamp constant here.
      e.vminps(d, s, e.ConstantAddress(VcColorPackClamp));
      e.vmaxps(d, d, e.ConstantAddress(VcThreeF32x4));
      e.vpshufb(d, d, e.ConstantAddress(VcColorPackShuffle));
      return true;
    case hir::kHIRPackFloat16_2:
      if (!f16c) {
        vec::CallHelper(e, &EmulatePackHalf2, d, {&i.src1});
        return true;
      }
      // Rounding mode 3 is toward zero, the same as HalfFromFloat, so both paths agree on values
      // that do not fit exactly.
      e.vcvtps2ph(d, s, 3);
      e.vpshufb(d, d, e.ConstantAddress(VcHalf2PackShuffle));
      return true;
    case hir::kHIRPackFloat16_4:
      if (!f16c) {
        vec::CallHelper(e, &EmulatePackHalf4, d, {&i.src1});
        return true;
      }
      e.vcvtps2ph(d, s, 3);
      e.vpshufb(d, d, e.ConstantAddress(VcHalf4PackShuffle));
      return true;
    case hir::kHIRPackShort2:
      // The maximum comes first here, so a NaN ends at the low bound.
      e.vmaxps(d, s, e.ConstantAddress(VcShort2PackLow));
      e.vminps(d, d, e.ConstantAddress(VcShort2PackHigh));
      e.vpshufb(d, d, e.ConstantAddress(VcShort2PackShuffle));
      return true;
    case hir::kHIRPackUint2101010:
      vec::CallHelper(e, &EmulatePackUint2101010, d, {&i.src1});
      return true;
    case hir::kHIRPack8In16:
      return PackElements8(e, i, flags);
    case hir::kHIRPack16In32:
      return PackElements16(e, i, flags);
    default:
      return false;
  }
}

bool Unpack(X64Emitter& e, const V1& i) {
  const uint16_t flags = i.instr->flags;
  const Xbyak::Xmm d = i.dest.reg;
  const Xbyak::Xmm s = i.src1.reg;
  const bool f16c = e.IsFeatureEnabled(kX64EmitF16c);
  const bool left = flags & kLeftHalf;
  const bool signed_only = !(flags & (kUnsignedSource | kUnsignedResult));
  switch (flags & hir::kHIRPackTypeMask) {
    case hir::kHIRPackColor8888:
      // Shuffling a zero gives zero and the OR then leaves the constant alone, so it is loaded
      // directly.
      if (IsZeroConstant(i.src1)) {
        e.vmovaps(d, e.ConstantAddress(VcOneF32x4));
        return true;
      }
      e.vpshufb(d, s, e.ConstantAddress(VcColorUnpackShuffle));
      e.vpor(d, d, e.ConstantAddress(VcOneF32x4));
      return true;
    case hir::kHIRPackFloat16_2:
      if (!f16c) {
        vec::CallHelper(e, &EmulateUnpackHalf2, d, {&i.src1});
        return true;
      }
      // vcvtph2ps converts the low four words only, so the halves have to be moved there first.
      e.vpshufb(d, s, e.ConstantAddress(VcHalf2UnpackShuffle));
      e.vcvtph2ps(d, d);
      // 0xA4 keeps elements 0 to 2 and copies element 2 over element 3, before the OR fills in w.
      e.vpshufd(d, d, 0xA4);
      e.vpor(d, d, e.ConstantAddress(VcUnitW));
      return true;
    case hir::kHIRPackFloat16_4:
      if (!f16c) {
        vec::CallHelper(e, &EmulateUnpackHalf4, d, {&i.src1});
        return true;
      }
      e.vpshufb(d, s, e.ConstantAddress(VcHalf4UnpackShuffle));
      e.vcvtph2ps(d, d);
      return true;
    case hir::kHIRPackShort2:
      if (IsZeroConstant(i.src1)) {
        e.vmovdqa(d, e.ConstantAddress(VcThreeThreeZeroOne));
        return true;
      }
      e.vpshufb(d, s, e.ConstantAddress(VcShort2UnpackShuffle));
      // The pair of shifts sign-extends the low word of each dword: 0xFFFE becomes -2, and an
      // integer add to the pattern of 3.0 gives 0x403FFFFE.
      e.vpslld(d, d, 16);
      e.vpsrad(d, d, 16);
      e.vpaddd(d, d, e.ConstantAddress(VcThreeThreeZeroOne));
      return true;
    case hir::kHIRPackUint2101010:
      vec::CallHelper(e, &EmulateUnpackUint2101010, d, {&i.src1});
      return true;
    case hir::kHIRPack8In16:
      if (!signed_only) return false;
      e.vpshufb(d, s, e.ConstantAddress(VcSwapWordsInDwords));
      // Interleaving the vector with itself puts a byte in both halves of its word, and the
      // arithmetic shift leaves it sign-extended: 0x80 becomes 0x8080, then 0xFF80.
      left ? e.vpunpcklbw(d, d, d) : e.vpunpckhbw(d, d, d);
      e.vpsraw(d, d, 8);
      return true;
    case hir::kHIRPack16In32:
      if (!signed_only) return false;
      left ? e.vpunpcklwd(d, s, s) : e.vpunpckhwd(d, s, s);
      e.vpsrad(d, d, 16);
      // The words of a dword lie in reverse guest order, so the widened dwords come out swapped in
      // pairs and are exchanged here.
      e.vpshufd(d, d, 0xB1);
      return true;
    default:
      return false;
  }
}

}  // namespace

// One sequence per opcode is enough, since the operands are vectors in all formats and the flags
// choose the format when the code is emitted.
void BindPackSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::Pack, &Pack);
  binder.Bind(HIROpcode::Unpack, &Unpack);
}

}  // namespace cvr::cpu::backend::x64
