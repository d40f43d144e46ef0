// Truth tests, scalar compares and scalar select.

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_fused_pairs.h"
#include "calvora/cpu/backend/x64/x64_host_flags.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

using Kind = HostFlags::Kind;

// A result into its register, or into the context byte that its only
// store would write (x64_fused_pairs.h).
void SetResult(X64Emitter& e, const hir::HIRInstruction* test, HostCond cond,
               const Xbyak::Reg8& dest) {
  // A negative value means that the result belongs in its register. Otherwise only the context
  // byte is written and dest keeps its old content. Either way the flags of the compare must still
  // stand here, so nothing emitted between the compare and this set may change them.
  const int64_t byte = ContextByteOfTestResult(test);
  if (byte >= 0) {
    SetOnCondition(e, cond, e.byte[ComputeContextAddress(e, uint64_t(byte))]);
  } else {
    SetOnCondition(e, cond, dest);
  }
}

// Serves is-true and is-false alike, as they differ only in the condition read. The test itself is
// left out when the flags already come from a test of the same value, so an is-false right after
// an is-true of one value can share it.
template <bool kTrue, typename VI>
bool TestBody(X64Emitter& e, const VI& i) {
  if (!e.host_flags().Compared(Kind::Test, i.src1.value, nullptr)) {
    if constexpr (kIsXmmOp<typename VI::Src1Type>) {
      // Sets the zero flag when all the bits are zero: a test of bits, not a float compare.
      e.vptest(i.src1.reg, i.src1.reg);
    } else {
      e.test(i.src1.reg, i.src1.reg);
    }
  }
  // A test has one operand, so the second is null, here and in each lookup; the two must agree for
  // the flags to be found again.
  e.SetHostFlags({Kind::Test, i.src1.value, nullptr});
  SetResult(e, i.instr, kTrue ? HostCond::Ne : HostCond::Eq, i.dest.reg);
  return true;
}

// Lt to Ge read the flags as signed, B to Ae as unsigned. The default stands for CompareUge, so
// only the ten compare opcodes may be passed.
constexpr HostCond IntegerCond(HIROpcode op) {
  switch (op) {
    case HIROpcode::CompareEq: return HostCond::Eq;
    case HIROpcode::CompareNe: return HostCond::Ne;
    case HIROpcode::CompareSlt: return HostCond::Lt;
    case HIROpcode::CompareSle: return HostCond::Le;
    case HIROpcode::CompareSgt: return HostCond::Gt;
    case HIROpcode::CompareSge: return HostCond::Ge;
    case HIROpcode::CompareUlt: return HostCond::B;
    case HIROpcode::CompareUle: return HostCond::Be;
    case HIROpcode::CompareUgt: return HostCond::A;
    default: return HostCond::Ae;
  }
}

// How an integer compare is done: a constant first operand is compared
// second, with the condition mirrored.
struct IntegerCompareOrder {
  // The operands in the order in which the host compares them, not in that of the instruction.
  const hir::HIRValue* a;
  const hir::HIRValue* b;
  // Holds for a compared with b exactly when the instruction's relation holds for src1 and src2.
  HostCond cond;
};

// The emitting body and ConditionFromFlags both take the order from here, so that flags are looked
// up under the operands they were recorded with. For 5 < x the host compares x with 5 and the
// condition becomes x > 5: the operands change sides, but the relation is not negated.
IntegerCompareOrder OrderOfIntegerCompare(HIROpcode op, const hir::HIRValue* src1,
                                          const hir::HIRValue* src2) {
  if (src1->IsConstant()) return {src2, src1, Mirror(IntegerCond(op))};
  return {src1, src2, IntegerCond(op)};
}

// compare_ugt b, (not a) of I32 values is the carry of a + b, which the
// host's add gives (x64_fused_pairs.h): the `not` emitted nothing, so its
// register, which it took from a, still holds a. Nothing uses either
// afterwards.
template <typename VI>
void CarryOfAddBody(X64Emitter& e, const VI& i) {
  if (i.src1.is_constant) {
    // The add overwrites the register holding a, which is allowed only because nothing reads it
    // later. With a = 0xFFFFFFFF and b = 1, not a is 0, so b is greater, and the 32-bit sum does
    // carry.
    e.add(i.src2.reg, Imm32(i.src1));
  } else {
    e.add(i.src2.reg, i.src1.reg);
  }
  // B is the condition for a set carry flag. The flags are those of an add and not of a compare of
  // the two operands, so they are not recorded with SetHostFlags.
  SetResult(e, i.instr, HostCond::B, i.dest.reg);
}

template <HIROpcode kOp, typename VI>
bool IntegerCompareBody(X64Emitter& e, const VI& i) {
  using S = typename VI::Src1Type;
  if constexpr (kOp == HIROpcode::CompareUgt && std::is_same_v<S, I32Op>) {
    // A value may have no defining instruction, hence the null check before the pattern is tried.
    const hir::HIRInstruction* def = i.src2.value->def;
    if (def && NotFeedsCarryOfAdd(def)) {
      CarryOfAddBody(e, i);
      return true;
    }
  }
  const auto t = Accumulator<S>();
  const IntegerCompareOrder order = OrderOfIntegerCompare(kOp, i.src1.value, i.src2.value);
  if (!e.host_flags().Compared(Kind::IntegerCompare, order.a, order.b)) {
    // The same exchange as in OrderOfIntegerCompare: a constant src1 becomes the second operand,
    // so the emitted compare matches order.a and order.b.
    const S& reg = i.src1.is_constant ? i.src2 : i.src1;
    const S& other = i.src1.is_constant ? i.src1 : i.src2;
    if (!other.is_constant) {
      e.cmp(reg.reg, other.reg);
    } else if (other.constant() == 0) {
      // The same flags as a compare with zero.
      e.test(reg.reg, reg.reg);
    } else if (other.FitsSignedImm32()) {
      e.cmp(reg.reg, Imm32(other));
    } else {
      // Only an I64 constant can get here, since the narrower types always fit an immediate. It
      // goes through the accumulator, which must therefore hold nothing live.
      e.mov(t, MovImmediate(other));
      e.cmp(reg.reg, t);
    }
  }
  // Recorded under the exchanged operands, so a later compare of the same two values can use the
  // flags with another condition.
  e.SetHostFlags({Kind::IntegerCompare, order.a, order.b});
  SetResult(e, i.instr, order.cond, i.dest.reg);
  return true;
}

// An unordered result sets the zero, parity and carry flags together; the conditions chosen below
// depend on that.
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
// unordered result (carry set) reads as false; equality needs the parity
// flag as well, so its flags answer no single condition.
bool OrderedFloatCond(HIROpcode op, bool* exchanged, HostCond* cond) {
  // For a < b the host compares b with a and asks for above, which needs carry and zero both
  // clear; a NaN sets both, so the answer is false. For floats the signed and unsigned opcodes
  // mean the same.
  switch (op) {
    case HIROpcode::CompareSlt:
    case HIROpcode::CompareUlt: *exchanged = true; *cond = HostCond::A; return true;
    case HIROpcode::CompareSle:
    case HIROpcode::CompareUle: *exchanged = true; *cond = HostCond::Ae; return true;
    case HIROpcode::CompareSgt:
    case HIROpcode::CompareUgt: *exchanged = false; *cond = HostCond::A; return true;
    case HIROpcode::CompareSge:
    case HIROpcode::CompareUge: *exchanged = false; *cond = HostCond::Ae; return true;
    // Equality and inequality end here with the outputs untouched, so a caller that goes on to use
    // them must have set them first.
    default: return false;
  }
}

template <HIROpcode kOp, typename VI>
bool FloatCompareBody(X64Emitter& e, const VI& i) {
  using S = typename VI::Src1Type;
  const Xbyak::Reg8& d = i.dest.reg;
  bool exchanged = false;
  HostCond cond = HostCond::Eq;
  const bool ordered = OrderedFloatCond(kOp, &exchanged, &cond);
  const S& first = exchanged ? i.src2 : i.src1;
  const S& second = exchanged ? i.src1 : i.src2;
  // Since the operands are looked up in host order, a < b and b > a of the same values share one
  // compare.
  if (!e.host_flags().Compared(Kind::FloatCompare, first.value, second.value)) {
    FloatCompare<S>(e, first.reg, second.reg);
  }
  if (ordered) {
    e.SetHostFlags({Kind::FloatCompare, first.value, second.value});
    SetResult(e, i.instr, cond, d);
  } else if (kOp == HIROpcode::CompareEq) {
    // A NaN sets the zero flag too, so sete alone would call it equal; the cleared parity flag
    // rules that out. The and then overwrites the flags, so this branch records none.
    e.sete(d);
    e.setnp(e.al);
    e.and_(d, e.al);
  } else {
    // With a NaN, setne gives 0 and setp gives 1, so the or yields true. Like the equality above,
    // this uses al as scratch and leaves flags that no longer describe the compare.
    e.setne(d);
    e.setp(e.al);
    e.or_(d, e.al);
  }
  return true;
}

// dest = src1 ? src2 : src3, branch-free.
template <typename VI>
bool IntegerSelectBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  // There is no 8-bit cmov, so the moves use the register form that CmovReg gives for the type.
  // Only src2 may be a constant here; src1 and src3 are read from their registers.
  Xbyak::Reg on_true = CmovReg<T>(i.src2.reg);
  if (i.src2.is_constant) {
    on_true = CmovReg<T>(e.rax);
    e.mov(Accumulator<T>(), MovImmediate(i.src2));
  }
  e.test(i.src1.reg, i.src1.reg);
  // The two conditions are opposite, so exactly one move takes effect. That lets the destination
  // share a register with either value: the one selected is still intact when it is read. It may
  // share the condition's register too, as the test has already read it.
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
  // The scalar compare copies the upper lanes of its first source into its result, so these zeros
  // also keep the mask clear above the element, which is what brings those lanes from src3.
  e.vxorps(e.xmm0, e.xmm0, e.xmm0);
  if constexpr (std::is_same_v<typename VI::DestType, F32Op>) {
    e.vcmpss(e.xmm0, e.xmm0, e.xmm1, 4);
  } else {
    e.vcmpsd(e.xmm0, e.xmm0, e.xmm1, 4);
  }
  // src2 is read into xmm1 before the destination is written, because the two may be the same
  // register. The vpandn after it reads src3 in the same instruction that writes the destination,
  // so sharing that one is fine as well.
  e.vpand(e.xmm1, e.xmm0, i.src2.reg);
  e.vpandn(i.dest.reg, e.xmm0, i.src3.reg);
  e.vpor(i.dest.reg, i.dest.reg, e.xmm1);
  return true;
}

template <typename T>
using Test = VariantInstr<I8Op, T>;
template <typename T>
using Compare = VariantInstr<I8Op, T, T>;
// The condition is a byte whatever type is selected; src2 is the value for true and src3 the one
// for false.
template <typename T>
using Select = VariantInstr<T, I8Op, T, T>;

// The opcode is a template argument, so each body is compiled for one relation. V128 has no
// binding here.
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

// Tells whether the current flags already answer `test`, and with which condition, without
// emitting anything. The condition may be written even when the result is false, so it counts only
// after a true result.
bool ConditionFromFlags(const HostFlags& flags, const hir::HIRInstruction* test, HostCond* cond) {
  const auto op = static_cast<HIROpcode>(test->opcode->number);
  if (op == HIROpcode::IsTrue || op == HIROpcode::IsFalse) {
    *cond = op == HIROpcode::IsTrue ? HostCond::Ne : HostCond::Eq;
    return flags.Compared(Kind::Test, test->src1.value, nullptr);
  }
  // Relies on the compare opcodes being numbered without a gap from CompareEq to CompareUge.
  if (op < HIROpcode::CompareEq || op > HIROpcode::CompareUge) return false;
  const hir::HIRValue* src1 = test->src1.value;
  const hir::HIRValue* src2 = test->src2.value;
  if (hir::IsIntegerType(src1->type)) {
    const IntegerCompareOrder order = OrderOfIntegerCompare(op, src1, src2);
    *cond = order.cond;
    return flags.Compared(Kind::IntegerCompare, order.a, order.b);
  }
  bool exchanged = false;
  // Float equality needs two flags, so no single condition can stand for it and the answer is no.
  if (!OrderedFloatCond(op, &exchanged, cond)) return false;
  // Must use the same exchange as FloatCompareBody, or recorded flags would be missed.
  return exchanged ? flags.Compared(Kind::FloatCompare, src2, src1)
                   : flags.Compared(Kind::FloatCompare, src1, src2);
}

// Twelve truth tests, sixty compares (ten relations for six types) and six selects are bound.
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
