// Floating-point emitters. Arithmetic is done in double precision; the
// single forms round the result to single and widen it again, except the
// fused ones, which must round once: they work in single precision on their
// operands (single-representable, or the result is undefined) and widen.
// FPSCR is only moved to and from registers. The record forms write their
// result and then report themselves, as CR1 is not kept.
#include <cstdint>

#include "calvora/cpu/frontend/ppc_emit.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {
namespace {

using hir::HIRRoundingMode;
using hir::HIRTypeCode;
using hir::HIRValue;

constexpr HIRTypeCode kI32 = HIRTypeCode::I32;
constexpr HIRTypeCode kI64 = HIRTypeCode::I64;
constexpr HIRTypeCode kF32 = HIRTypeCode::F32;
constexpr HIRTypeCode kF64 = HIRTypeCode::F64;

HIRValue* LoadFPR(PPCHIRBuilder& f, uint32_t n) {
  return f.LoadContext(ppc_context::FPR(n), kF64);
}

HIRValue* RoundToSingle(PPCHIRBuilder& f, HIRValue* v) {
  return f.Convert(f.Convert(v, kF32, HIRRoundingMode::Nearest), kF64, HIRRoundingMode::Nearest);
}

// frD, then the record form's report.
int WriteResult(PPCHIRBuilder& f, PPCDecodedInstruction& i, HIRValue* v, const char* mnemonic) {
  f.WriteFPR(fields::RD(i.code), v);
  return fields::Rc(i.code) ? InstrEmitUnimplemented(mnemonic) : 0;
}

enum class Op {
  Add, Sub, Mul, Div, Sqrt, MulAdd, MulSub, NegMulAdd, NegMulSub,
  Reciprocal, RSqrt, Select, RoundSingle, FromInteger, Abs, NegAbs, Neg, Move,
};

// frA * frC +/- frB, negated for the n forms, in the precision of the form.
HIRValue* FusedMultiplyAdd(PPCHIRBuilder& f, Op op, uint32_t code, bool single) {
  auto load = [&](uint32_t n) {
    HIRValue* v = LoadFPR(f, n);
    return single ? f.Convert(v, kF32, HIRRoundingMode::Nearest) : v;
  };
  HIRValue* b = load(fields::RB(code));
  HIRValue* c = load(fields::RC(code));
  HIRValue* a = load(fields::RA(code));
  const bool add = op == Op::MulAdd || op == Op::NegMulAdd;
  HIRValue* v = add ? f.MulAdd(a, c, b) : f.MulSub(a, c, b);
  if (op == Op::NegMulAdd || op == Op::NegMulSub) {
    // The negating forms leave a NaN result's sign as it is.
    v = f.Select(f.CompareEQ(v, v), f.Neg(v), v);
  }
  return single ? f.Convert(v, kF64, HIRRoundingMode::Nearest) : v;
}

// The value of frD; the fused forms come back in their final precision.
HIRValue* Compute(PPCHIRBuilder& f, Op op, uint32_t code, bool single) {
  const uint32_t ra = fields::RA(code), rb = fields::RB(code), rc = fields::RC(code);
  switch (op) {
    case Op::Add: return f.Add(LoadFPR(f, ra), LoadFPR(f, rb));
    case Op::Sub: return f.Sub(LoadFPR(f, ra), LoadFPR(f, rb));
    case Op::Mul: return f.Mul(LoadFPR(f, ra), LoadFPR(f, rc));
    case Op::Div: return f.Div(LoadFPR(f, ra), LoadFPR(f, rb));
    case Op::Sqrt: return f.Sqrt(LoadFPR(f, rb));
    case Op::MulAdd:
    case Op::MulSub:
    case Op::NegMulAdd:
    case Op::NegMulSub: return FusedMultiplyAdd(f, op, code, single);
    case Op::Reciprocal: {
      HIRValue* b = f.Convert(LoadFPR(f, rb), kF32, HIRRoundingMode::Nearest);
      return f.Convert(f.Div(f.LoadConstantFloat32(1.0f), b), kF64, HIRRoundingMode::Nearest);
    }
    case Op::RSqrt: return f.RSqrt(LoadFPR(f, rb));
    case Op::Select: {
      HIRValue* ge = f.CompareSGE(LoadFPR(f, ra), f.LoadConstantFloat64(0.0));
      return f.Select(ge, LoadFPR(f, rc), LoadFPR(f, rb));
    }
    case Op::RoundSingle: return RoundToSingle(f, LoadFPR(f, rb));
    case Op::FromInteger:
      return f.Convert(f.Cast(LoadFPR(f, rb), kI64), kF64, HIRRoundingMode::Nearest);
    case Op::Abs: return f.Abs(LoadFPR(f, rb));
    case Op::NegAbs: return f.Neg(f.Abs(LoadFPR(f, rb)));
    case Op::Neg: return f.Neg(LoadFPR(f, rb));
    case Op::Move: return LoadFPR(f, rb);
  }
  return nullptr;
}

template <Op op, bool single>
int EmitArithmetic(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  constexpr bool kFused =
      op == Op::MulAdd || op == Op::MulSub || op == Op::NegMulAdd || op == Op::NegMulSub;
  HIRValue* v = Compute(f, op, i.code, single);
  if (single && !kFused) v = RoundToSingle(f, v);
  return WriteResult(f, i, v, i.record->mnemonic);
}

// fctiw, fctiwz, fctid, fctidz: saturating conversions; the word forms leave
// the word in the low half with a zero high half.
template <HIRTypeCode type, HIRRoundingMode mode>
int EmitToInteger(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = f.Convert(LoadFPR(f, fields::RB(i.code)), type, mode);
  if (type == kI32) v = f.ZeroExtend(v, kI64);
  return WriteResult(f, i, f.Cast(v, kF64), i.record->mnemonic);
}

// With a NaN operand only the unordered bit is set; otherwise it is clear.
int EmitFloatCompare(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  const uint32_t field = fields::CRFD(i.code);
  HIRValue* a = LoadFPR(f, fields::RA(i.code));
  HIRValue* b = LoadFPR(f, fields::RB(i.code));
  HIRValue* lt = f.CompareULT(a, b);
  HIRValue* gt = f.CompareUGT(a, b);
  HIRValue* eq = f.CompareEQ(a, b);
  f.StoreContext(ppc_context::CRBit(field, 0), lt);
  f.StoreContext(ppc_context::CRBit(field, 1), gt);
  f.StoreContext(ppc_context::CRBit(field, 2), eq);
  f.StoreContext(ppc_context::CRBit(field, 3), f.IsFalse(f.Or(f.Or(lt, gt), eq)));
  return 0;
}

int InstrEmit_mffsx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  if (fields::Rc(i.code)) return InstrEmitUnimplemented("mffsx");
  HIRValue* v = f.ZeroExtend(f.LoadContext(ppc_context::kFPSCR, kI32), kI64);
  f.WriteFPR(fields::RD(i.code), f.Cast(v, kF64));
  return 0;
}

// Only the fields FM selects change; FM's high bit selects field 0, the
// most significant nibble.
int InstrEmit_mtfsfx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  if (fields::Rc(i.code) || fields::Bits(i.code, 25, 1)) return InstrEmitUnimplemented("mtfsfx");
  const uint32_t fm = fields::Bits(i.code, 17, 8);
  uint32_t mask = 0;
  for (int k = 0; k < 8; ++k) {
    if (fm & (1u << k)) mask |= 0xFu << (4 * k);
  }
  HIRValue* v = f.Truncate(f.Cast(LoadFPR(f, fields::RB(i.code)), kI64), kI32);
  if (mask != 0xFFFFFFFFu) {
    HIRValue* old = f.LoadContext(ppc_context::kFPSCR, kI32);
    v = f.Or(f.And(v, f.LoadConstantUint32(mask)), f.And(old, f.LoadConstantUint32(~mask)));
  }
  f.WriteFPSCR(v);
  return 0;
}

constexpr char kMcrfs[] = "mcrfs";
constexpr char kMtfsb0x[] = "mtfsb0x";
constexpr char kMtfsb1x[] = "mtfsb1x";
constexpr char kMtfsfix[] = "mtfsfix";

constexpr HIRRoundingMode kNearest = HIRRoundingMode::Nearest;
constexpr HIRRoundingMode kToZero = HIRRoundingMode::ToZero;

constexpr EmitterBinding kFloatEmitters[] = {
    {"faddx", EmitArithmetic<Op::Add, false>},
    {"faddsx", EmitArithmetic<Op::Add, true>},
    {"fdivx", EmitArithmetic<Op::Div, false>},
    {"fdivsx", EmitArithmetic<Op::Div, true>},
    {"fmulx", EmitArithmetic<Op::Mul, false>},
    {"fmulsx", EmitArithmetic<Op::Mul, true>},
    {"fresx", EmitArithmetic<Op::Reciprocal, false>},
    {"frsqrtex", EmitArithmetic<Op::RSqrt, false>},
    {"fsubx", EmitArithmetic<Op::Sub, false>},
    {"fsubsx", EmitArithmetic<Op::Sub, true>},
    {"fselx", EmitArithmetic<Op::Select, false>},
    {"fsqrtx", EmitArithmetic<Op::Sqrt, false>},
    {"fsqrtsx", EmitArithmetic<Op::Sqrt, true>},
    {"fmaddx", EmitArithmetic<Op::MulAdd, false>},
    {"fmaddsx", EmitArithmetic<Op::MulAdd, true>},
    {"fmsubx", EmitArithmetic<Op::MulSub, false>},
    {"fmsubsx", EmitArithmetic<Op::MulSub, true>},
    {"fnmaddx", EmitArithmetic<Op::NegMulAdd, false>},
    {"fnmaddsx", EmitArithmetic<Op::NegMulAdd, true>},
    {"fnmsubx", EmitArithmetic<Op::NegMulSub, false>},
    {"fnmsubsx", EmitArithmetic<Op::NegMulSub, true>},
    {"fcfidx", EmitArithmetic<Op::FromInteger, false>},
    {"fctidx", EmitToInteger<kI64, kNearest>},
    {"fctidzx", EmitToInteger<kI64, kToZero>},
    {"fctiwx", EmitToInteger<kI32, kNearest>},
    {"fctiwzx", EmitToInteger<kI32, kToZero>},
    {"frspx", EmitArithmetic<Op::RoundSingle, false>},
    {"fcmpo", EmitFloatCompare},
    {"fcmpu", EmitFloatCompare},
    {"mcrfs", InstrEmitStub<kMcrfs>},
    {"mffsx", InstrEmit_mffsx},
    {"mtfsb0x", InstrEmitStub<kMtfsb0x>},
    {"mtfsb1x", InstrEmitStub<kMtfsb1x>},
    {"mtfsfx", InstrEmit_mtfsfx},
    {"mtfsfix", InstrEmitStub<kMtfsfix>},
    {"fabsx", EmitArithmetic<Op::Abs, false>},
    {"fmrx", EmitArithmetic<Op::Move, false>},
    {"fnabsx", EmitArithmetic<Op::NegAbs, false>},
    {"fnegx", EmitArithmetic<Op::Neg, false>},
};

}  // namespace

void RegisterFloatEmitters() { BindEmitters(kFloatEmitters); }

}  // namespace cvr::cpu::frontend
