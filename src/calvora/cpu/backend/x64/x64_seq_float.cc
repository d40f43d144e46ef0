// Scalar F32 and F64 arithmetic.

#include <immintrin.h>

#include <cstring>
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

// A NaN the host made from operands that are not NaNs is its own default
// NaN with the sign set; the guest's has the sign clear. NaN operands come
// through unchanged, so only that pattern with no NaN operand is rewritten.
// The common path costs the compare and a branch not taken; the fix-up,
// which reads the operands, lies out of line. Uses rax and r8.
template <typename T>
void FixDefaultNaN(X64Emitter& e, const Xbyak::Xmm& result, std::vector<Xbyak::Xmm> sources) {
  X64Emitter::OutOfLineCode& fix = e.AddOutOfLine([result, sources](X64Emitter& e) {
    Xbyak::Label done;
    auto is_nan = [&](const Xbyak::Xmm& x) {
      if constexpr (kIsF32<T>) e.vucomiss(x, x); else e.vucomisd(x, x);
      e.jp(done, e.T_NEAR);
    };
    if constexpr (kIsF32<T>) {
      e.vmovd(e.eax, result);
      e.cmp(e.eax, 0xFFC00000);
    } else {
      e.vmovq(e.rax, result);
      e.mov(e.r8, 0xFFF8000000000000ull);
      e.cmp(e.rax, e.r8);
    }
    e.jne(done, e.T_NEAR);
    for (const Xbyak::Xmm& x : sources) is_nan(x);
    if constexpr (kIsF32<T>) {
      e.btr(e.eax, 31);
      e.vmovd(result, e.eax);
    } else {
      e.btr(e.rax, 63);
      e.vmovq(result, e.rax);
    }
    e.L(done);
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
// sources (the fix-up still reads them); MoveResult puts it in dest.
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
    FixDefaultNaN<T>(e, d, {a, b});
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
  FixDefaultNaN<T>(e, d, {i.src1.reg});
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

// Fused multiply-add on hosts without the instruction (or with it turned
// off): the same answers, default NaN included.
template <bool kSub, typename F>
__attribute__((ms_abi)) __m128 FusedMulAddHelper(void*, const F* a, const F* b, const F* c) {
  const F r = FusedMultiplyAdd<kSub>(*a, *b, *c);
  if constexpr (sizeof(F) == 4) {
    return _mm_set_ss(r);
  } else {
    return _mm_castpd_ps(_mm_set_sd(r));
  }
}

// dest = src1 * src2 +/- src3 with a single rounding.
template <bool kAdd, typename VI>
bool MulAddBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  const auto& d = i.dest.reg;
  const Xbyak::Xmm& a = i.src1.reg;
  const Xbyak::Xmm& b = i.src2.reg;
  const Xbyak::Xmm& c = i.src3.reg;
  if (e.IsFeatureEnabled(kX64EmitFma)) {
    // r = r * b +/- c with r = a, made outside the sources when d is one of
    // them. The 132 form takes a NaN from a, b, c in that order.
    const Xbyak::Xmm r = ResultRegister(d, {a, b, c});
    if (r.getIdx() != a.getIdx()) e.vmovaps(r, a);
    if constexpr (kIsF32<T>) {
      if (kAdd) e.vfmadd132ss(r, c, b); else e.vfmsub132ss(r, c, b);
    } else {
      if (kAdd) e.vfmadd132sd(r, c, b); else e.vfmsub132sd(r, c, b);
    }
    FixDefaultNaN<T>(e, r, {a, b, c});
    MoveResult(e, d, r);
  } else {
    static const Xbyak::Reg64 kArgs[3] = {Xbyak::util::r8, Xbyak::util::r9, Xbyak::util::r10};
    const Xbyak::Xmm* sources[3] = {&a, &b, &c};
    for (int n = 0; n < 3; ++n) e.lea(kArgs[n], e.SpillXmm(n, *sources[n]));
    using F = std::conditional_t<kIsF32<T>, float, double>;
    e.EmitHostCall(reinterpret_cast<const void*>(&FusedMulAddHelper<!kAdd, F>));
    e.vmovaps(d, e.xmm0);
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
}

}  // namespace

void BindFloatSequences(SequenceBinder& binder) {
  BindWidth<F32Op>(binder);
  BindWidth<F64Op>(binder);
}

}  // namespace cvr::cpu::backend::x64
