// Truth tests, scalar compares and scalar select.

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

template <bool kTrue, typename VI>
bool TestBody(X64Emitter& e, const VI& i) {
  if constexpr (kIsXmmOp<typename VI::Src1Type>) {
    e.vptest(i.src1.reg, i.src1.reg);
  } else {
    e.test(i.src1.reg, i.src1.reg);
  }
  if (kTrue) {
    e.setne(i.dest.reg);
  } else {
    e.sete(i.dest.reg);
  }
  return true;
}

enum class Cond { Eq, Ne, Lt, Le, Gt, Ge, B, Be, A, Ae };

void SetCond(X64Emitter& e, Cond c, const Xbyak::Reg8& d) {
  switch (c) {
    case Cond::Eq: e.sete(d); break;
    case Cond::Ne: e.setne(d); break;
    case Cond::Lt: e.setl(d); break;
    case Cond::Le: e.setle(d); break;
    case Cond::Gt: e.setg(d); break;
    case Cond::Ge: e.setge(d); break;
    case Cond::B: e.setb(d); break;
    case Cond::Be: e.setbe(d); break;
    case Cond::A: e.seta(d); break;
    case Cond::Ae: e.setae(d); break;
  }
}

// The condition with the operands exchanged.
Cond Mirror(Cond c) {
  switch (c) {
    case Cond::Lt: return Cond::Gt;
    case Cond::Le: return Cond::Ge;
    case Cond::Gt: return Cond::Lt;
    case Cond::Ge: return Cond::Le;
    case Cond::B: return Cond::A;
    case Cond::Be: return Cond::Ae;
    case Cond::A: return Cond::B;
    case Cond::Ae: return Cond::Be;
    default: return c;
  }
}

constexpr Cond IntegerCond(HIROpcode op) {
  switch (op) {
    case HIROpcode::CompareEq: return Cond::Eq;
    case HIROpcode::CompareNe: return Cond::Ne;
    case HIROpcode::CompareSlt: return Cond::Lt;
    case HIROpcode::CompareSle: return Cond::Le;
    case HIROpcode::CompareSgt: return Cond::Gt;
    case HIROpcode::CompareSge: return Cond::Ge;
    case HIROpcode::CompareUlt: return Cond::B;
    case HIROpcode::CompareUle: return Cond::Be;
    case HIROpcode::CompareUgt: return Cond::A;
    default: return Cond::Ae;
  }
}

template <HIROpcode kOp, typename VI>
bool IntegerCompareBody(X64Emitter& e, const VI& i) {
  using S = typename VI::Src1Type;
  const auto t = Accumulator<S>();
  Cond c = IntegerCond(kOp);
  if (i.src1.is_constant) {
    if (i.src1.FitsSignedImm32()) {
      e.cmp(i.src2.reg, Imm32(i.src1));
    } else {
      e.mov(t, MovImmediate(i.src1));
      e.cmp(i.src2.reg, t);
    }
    c = Mirror(c);
  } else if (i.src2.is_constant) {
    if (i.src2.FitsSignedImm32()) {
      e.cmp(i.src1.reg, Imm32(i.src2));
    } else {
      e.mov(t, MovImmediate(i.src2));
      e.cmp(i.src1.reg, t);
    }
  } else {
    e.cmp(i.src1.reg, i.src2.reg);
  }
  SetCond(e, c, i.dest.reg);
  return true;
}

template <typename S>
void FloatCompare(X64Emitter& e, const Xbyak::Xmm& a, const Xbyak::Xmm& b) {
  if constexpr (std::is_same_v<S, F32Op>) {
    e.vcomiss(a, b);
  } else {
    e.vcomisd(a, b);
  }
}

// IEEE order: every ordered relation is false with a NaN operand, not-equal
// is true. The less-than forms compare the exchanged operands so that the
// unordered result (carry set) reads as false.
template <HIROpcode kOp, typename VI>
bool FloatCompareBody(X64Emitter& e, const VI& i) {
  using S = typename VI::Src1Type;
  const Xbyak::Xmm& a = i.src1.reg;
  const Xbyak::Xmm& b = i.src2.reg;
  const Xbyak::Reg8& d = i.dest.reg;
  switch (kOp) {
    case HIROpcode::CompareEq:
      FloatCompare<S>(e, a, b);
      e.sete(d);
      e.setnp(e.al);
      e.and_(d, e.al);
      break;
    case HIROpcode::CompareNe:
      FloatCompare<S>(e, a, b);
      e.setne(d);
      e.setp(e.al);
      e.or_(d, e.al);
      break;
    case HIROpcode::CompareSlt:
    case HIROpcode::CompareUlt:
      FloatCompare<S>(e, b, a);
      e.seta(d);
      break;
    case HIROpcode::CompareSle:
    case HIROpcode::CompareUle:
      FloatCompare<S>(e, b, a);
      e.setae(d);
      break;
    case HIROpcode::CompareSgt:
    case HIROpcode::CompareUgt:
      FloatCompare<S>(e, a, b);
      e.seta(d);
      break;
    default:
      FloatCompare<S>(e, a, b);
      e.setae(d);
      break;
  }
  return true;
}

// dest = src1 ? src2 : src3, branch-free.
template <typename VI>
bool IntegerSelectBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  Xbyak::Reg on_true = CmovReg<T>(i.src2.reg);
  if (i.src2.is_constant) {
    on_true = CmovReg<T>(e.rax);
    e.mov(Accumulator<T>(), MovImmediate(i.src2));
  }
  e.test(i.src1.reg, i.src1.reg);
  e.cmovne(CmovReg<T>(i.dest.reg), on_true);
  e.cmove(CmovReg<T>(i.dest.reg), CmovReg<T>(i.src3.reg));
  return true;
}

// A mask from the condition byte picks the element; the upper lanes come
// from the false value.
template <typename VI>
bool FloatSelectBody(X64Emitter& e, const VI& i) {
  e.movzx(e.eax, i.src1.reg);
  e.vmovd(e.xmm1, e.eax);
  e.vxorps(e.xmm0, e.xmm0, e.xmm0);
  if constexpr (std::is_same_v<typename VI::DestType, F32Op>) {
    e.vcmpss(e.xmm0, e.xmm0, e.xmm1, 4);
  } else {
    e.vcmpsd(e.xmm0, e.xmm0, e.xmm1, 4);
  }
  e.vpand(e.xmm1, e.xmm0, i.src2.reg);
  e.vpandn(i.dest.reg, e.xmm0, i.src3.reg);
  e.vpor(i.dest.reg, i.dest.reg, e.xmm1);
  return true;
}

template <typename T>
using Test = VariantInstr<I8Op, T>;
template <typename T>
using Compare = VariantInstr<I8Op, T, T>;
template <typename T>
using Select = VariantInstr<T, I8Op, T, T>;

template <HIROpcode kOp>
void BindCompare(SequenceBinder& binder) {
  binder.Bind(kOp, &IntegerCompareBody<kOp, Compare<I8Op>>);
  binder.Bind(kOp, &IntegerCompareBody<kOp, Compare<I16Op>>);
  binder.Bind(kOp, &IntegerCompareBody<kOp, Compare<I32Op>>);
  binder.Bind(kOp, &IntegerCompareBody<kOp, Compare<I64Op>>);
  binder.Bind(kOp, &FloatCompareBody<kOp, Compare<F32Op>>);
  binder.Bind(kOp, &FloatCompareBody<kOp, Compare<F64Op>>);
}

template <bool kTrue>
void BindTest(SequenceBinder& binder) {
  const HIROpcode op = kTrue ? HIROpcode::IsTrue : HIROpcode::IsFalse;
  binder.Bind(op, &TestBody<kTrue, Test<I8Op>>);
  binder.Bind(op, &TestBody<kTrue, Test<I16Op>>);
  binder.Bind(op, &TestBody<kTrue, Test<I32Op>>);
  binder.Bind(op, &TestBody<kTrue, Test<I64Op>>);
  binder.Bind(op, &TestBody<kTrue, Test<F32Op>>);
  binder.Bind(op, &TestBody<kTrue, Test<F64Op>>);
}

}  // namespace

void BindCompareSequences(SequenceBinder& binder) {
  BindTest<true>(binder);
  BindTest<false>(binder);
  BindCompare<HIROpcode::CompareEq>(binder);
  BindCompare<HIROpcode::CompareNe>(binder);
  BindCompare<HIROpcode::CompareSlt>(binder);
  BindCompare<HIROpcode::CompareSle>(binder);
  BindCompare<HIROpcode::CompareSgt>(binder);
  BindCompare<HIROpcode::CompareSge>(binder);
  BindCompare<HIROpcode::CompareUlt>(binder);
  BindCompare<HIROpcode::CompareUle>(binder);
  BindCompare<HIROpcode::CompareUgt>(binder);
  BindCompare<HIROpcode::CompareUge>(binder);
  binder.Bind(HIROpcode::Select, &IntegerSelectBody<Select<I8Op>>);
  binder.Bind(HIROpcode::Select, &IntegerSelectBody<Select<I16Op>>);
  binder.Bind(HIROpcode::Select, &IntegerSelectBody<Select<I32Op>>);
  binder.Bind(HIROpcode::Select, &IntegerSelectBody<Select<I64Op>>);
  binder.Bind(HIROpcode::Select, &FloatSelectBody<Select<F32Op>>);
  binder.Bind(HIROpcode::Select, &FloatSelectBody<Select<F64Op>>);
}

}  // namespace cvr::cpu::backend::x64
