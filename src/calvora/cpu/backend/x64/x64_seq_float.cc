// Scalar F32 and F64 arithmetic.

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <vector>

#include "calvora/cpu/backend/x64/x64_constants.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

template <typename T>
constexpr bool kIsF32 = std::is_same_v<T, F32Op>;

// Hosts differ in the NaN they answer when several operands are NaNs, and
// make their own default NaN (sign set) from operands that are not: every
// NaN result is settled out of line, in the guest's order. The first NaN of
// `sources` comes back quieted, sign and payload kept; with none, the
// guest's default NaN (sign clear). The common path costs the compare and
// a branch not taken. Uses rax.
template <typename T>
void SettleNaN(X64Emitter& e, const Xbyak::Xmm& result, std::vector<Xbyak::Xmm> sources) {
  X64Emitter::OutOfLineCode& fix = e.AddOutOfLine([result, sources](X64Emitter& e) {
    Xbyak::Label quiet;
    for (const Xbyak::Xmm& x : sources) {
      Xbyak::Label next;
      if constexpr (kIsF32<T>) e.vucomiss(x, x); else e.vucomisd(x, x);
      e.jnp(next, e.T_NEAR);
      if constexpr (kIsF32<T>) e.vmovd(e.eax, x); else e.vmovq(e.rax, x);
      e.jmp(quiet, e.T_NEAR);
      e.L(next);
    }
    if constexpr (kIsF32<T>) {
      e.mov(e.eax, 0x7FC00000);
    } else {
      e.mov(e.rax, 0x7FF8000000000000ull);
    }
    e.L(quiet);
    if constexpr (kIsF32<T>) {
      e.or_(e.eax, 0x00400000);
      e.vmovd(result, e.eax);
    } else {
      e.bts(e.rax, 51);
      e.vmovq(result, e.rax);
    }
  });
  if constexpr (kIsF32<T>) {
    e.vucomiss(result, result);
  } else {
    e.vucomisd(result, result);
  }
  e.jp(fix.entry, e.T_NEAR);
  e.L(fix.resume);
}

// The register a result is made in: dest, or xmm2 when dest is one of the
// sources (the NaN fix-up still reads them); MoveResult puts it in dest.
inline Xbyak::Xmm ResultRegister(const Xbyak::Xmm& dest, std::initializer_list<Xbyak::Xmm> sources) {
  for (const Xbyak::Xmm& x : sources) {
    if (x.getIdx() == dest.getIdx()) return Xbyak::util::xmm2;
  }
  return dest;
}
inline void MoveResult(X64Emitter& e, const Xbyak::Xmm& dest, const Xbyak::Xmm& made) {
  if (made.getIdx() != dest.getIdx()) e.vmovaps(dest, made);
}

template <HIROpcode kOp, typename VI>
bool ArithmeticBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  EmitThreeOperandVectorOp(e, i, [](X64Emitter& e, const auto& dest, const auto& a,
                                     const auto& b) {
    const Xbyak::Xmm d = ResultRegister(dest, {a, b});
    if constexpr (kOp == HIROpcode::Add) {
      if constexpr (kIsF32<T>) e.vaddss(d, a, b); else e.vaddsd(d, a, b);
    } else if constexpr (kOp == HIROpcode::Sub) {
      if constexpr (kIsF32<T>) e.vsubss(d, a, b); else e.vsubsd(d, a, b);
    } else if constexpr (kOp == HIROpcode::Mul) {
      if constexpr (kIsF32<T>) e.vmulss(d, a, b); else e.vmulsd(d, a, b);
    } else {
      if constexpr (kIsF32<T>) e.vdivss(d, a, b); else e.vdivsd(d, a, b);
    }
    SettleNaN<T>(e, d, {a, b});
    MoveResult(e, dest, d);
  });
  return true;
}

template <typename VI>
bool NegBody(X64Emitter& e, const VI& i) {
  if constexpr (kIsF32<typename VI::DestType>) {
    e.vxorps(i.dest.reg, i.src1.reg, e.ConstantAddress(VcSignBitF32));
  } else {
    e.vxorpd(i.dest.reg, i.src1.reg, e.ConstantAddress(VcSignBitF64));
  }
  return true;
}

template <typename VI>
bool AbsBody(X64Emitter& e, const VI& i) {
  const bool single = kIsF32<typename VI::DestType>;
  e.vpand(i.dest.reg, i.src1.reg, e.ConstantAddress(single ? VcAbsMaskF32 : VcAbsMaskF64));
  return true;
}

template <typename VI>
bool SqrtBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  const Xbyak::Xmm d = ResultRegister(i.dest.reg, {i.src1.reg});
  if constexpr (kIsF32<T>) {
    e.vsqrtss(d, d, i.src1.reg);
  } else {
    e.vsqrtsd(d, d, i.src1.reg);
  }
  SettleNaN<T>(e, d, {i.src1.reg});
  MoveResult(e, i.dest.reg, d);
  return true;
}

// The host's estimate; the F64 form estimates in single precision.
template <typename VI>
bool RSqrtBody(X64Emitter& e, const VI& i) {
  const auto& d = i.dest.reg;
  if constexpr (kIsF32<typename VI::DestType>) {
    e.vrsqrtss(d, d, i.src1.reg);
  } else {
    e.vcvtsd2ss(d, d, i.src1.reg);
    e.vrsqrtss(d, d, d);
    e.vcvtss2sd(d, d, d);
  }
  return true;
}

// A helper's result in the low lane of xmm0.
template <typename F>
__m128 InLowLane(F r) {
  if constexpr (sizeof(F) == 4) {
    return _mm_set_ss(r);
  } else {
    return _mm_castpd_ps(_mm_set_sd(r));
  }
}

// a * b +/- c with one rounding, for hosts without the fused instruction
// (or with it turned off).
template <bool kSub, typename F>
__attribute__((ms_abi)) __m128 FusedMulAddHelper(void*, const F* a, const F* b, const F* c) {
  return InLowLane(FusedMultiplyAdd<kSub>(*a, *b, *c));
}

// exp2 and log2 by the host's math library, in the precision of the type. A
// NaN operand comes back quieted; a NaN made from a number (the log of a
// negative one) is the guest's default NaN.
template <typename F>
__m128 MathResult(F x, F r) {
  if (std::isnan(x)) return InLowLane(Quieted(x));
  return InLowLane(std::isnan(r) ? std::numeric_limits<F>::quiet_NaN() : r);
}

__attribute__((ms_abi)) __m128 EmulatePow2F32(void*, const float* a, const float*, const float*) {
  return MathResult(*a, std::exp2(*a));
}
__attribute__((ms_abi)) __m128 EmulatePow2F64(void*, const double* a, const double*,
                                              const double*) {
  return MathResult(*a, std::exp2(*a));
}
__attribute__((ms_abi)) __m128 EmulateLog2F32(void*, const float* a, const float*, const float*) {
  return MathResult(*a, std::log2(*a));
}
__attribute__((ms_abi)) __m128 EmulateLog2F64(void*, const double* a, const double*,
                                              const double*) {
  return MathResult(*a, std::log2(*a));
}

template <auto kHelper, typename VI>
bool HelperBody(X64Emitter& e, const VI& i) {
  CallXmmHelper(e, reinterpret_cast<const void*>(kHelper), i.dest.reg, {i.src1.reg});
  return true;
}

// dest = src1 * src2 +/- src3 with a single rounding. A NaN operand comes
// back in the order src1, src3, src2 (frA, frB, frC of the guest's forms).
template <bool kAdd, typename VI>
bool MulAddBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  const auto& d = i.dest.reg;
  const Xbyak::Xmm& a = i.src1.reg;
  const Xbyak::Xmm& b = i.src2.reg;
  const Xbyak::Xmm& c = i.src3.reg;
  if (e.IsFeatureEnabled(kX64EmitFma)) {
    // r = r * b +/- c with r = a, made outside the sources when d is one of
    // them, so that the NaN fix-up can read them.
    const Xbyak::Xmm r = ResultRegister(d, {a, b, c});
    if (r.getIdx() != a.getIdx()) e.vmovaps(r, a);
    if constexpr (kIsF32<T>) {
      if (kAdd) e.vfmadd132ss(r, c, b); else e.vfmsub132ss(r, c, b);
    } else {
      if (kAdd) e.vfmadd132sd(r, c, b); else e.vfmsub132sd(r, c, b);
    }
    SettleNaN<T>(e, r, {a, c, b});
    MoveResult(e, d, r);
  } else {
    using F = std::conditional_t<kIsF32<T>, float, double>;
    CallXmmHelper(e, reinterpret_cast<const void*>(&FusedMulAddHelper<!kAdd, F>), d, {a, b, c});
  }
  return true;
}

template <typename T>
void BindWidth(SequenceBinder& binder) {
  binder.Bind(HIROpcode::Add, &ArithmeticBody<HIROpcode::Add, Binary<T>>);
  binder.Bind(HIROpcode::Sub, &ArithmeticBody<HIROpcode::Sub, Binary<T>>);
  binder.Bind(HIROpcode::Mul, &ArithmeticBody<HIROpcode::Mul, Binary<T>>);
  binder.Bind(HIROpcode::Div, &ArithmeticBody<HIROpcode::Div, Binary<T>>);
  binder.Bind(HIROpcode::Neg, &NegBody<Unary<T>>);
  binder.Bind(HIROpcode::Abs, &AbsBody<Unary<T>>);
  binder.Bind(HIROpcode::Sqrt, &SqrtBody<Unary<T>>);
  binder.Bind(HIROpcode::RSqrt, &RSqrtBody<Unary<T>>);
  binder.Bind(HIROpcode::MulAdd, &MulAddBody<true, Ternary<T>>);
  binder.Bind(HIROpcode::MulSub, &MulAddBody<false, Ternary<T>>);
  if constexpr (kIsF32<T>) {
    binder.Bind(HIROpcode::Pow2, &HelperBody<&EmulatePow2F32, Unary<T>>);
    binder.Bind(HIROpcode::Log2, &HelperBody<&EmulateLog2F32, Unary<T>>);
  } else {
    binder.Bind(HIROpcode::Pow2, &HelperBody<&EmulatePow2F64, Unary<T>>);
    binder.Bind(HIROpcode::Log2, &HelperBody<&EmulateLog2F64, Unary<T>>);
  }
}

}  // namespace

void BindFloatSequences(SequenceBinder& binder) {
  BindWidth<F32Op>(binder);
  BindWidth<F64Op>(binder);
}

}  // namespace cvr::cpu::backend::x64
