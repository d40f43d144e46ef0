// Integer arithmetic, compare, logical, rotate, shift, count and extend
// emitters. Registers stay 64 bits wide; CA comes from the 32-bit carry and
// CR0 from the low word of a result, as in the guest's 32-bit mode.
#include <cstdint>

#include "calvora/cpu/frontend/ppc_emit.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {
namespace {

using hir::HIROpcode;
using hir::HIRTypeCode;
using hir::HIRValue;

constexpr HIRTypeCode kI8 = HIRTypeCode::I8;
constexpr HIRTypeCode kI16 = HIRTypeCode::I16;
constexpr HIRTypeCode kI32 = HIRTypeCode::I32;
constexpr HIRTypeCode kI64 = HIRTypeCode::I64;
constexpr uint16_t kUnsigned = hir::kHIRArithmeticUnsigned;

HIRValue* LoadCA(PPCHIRBuilder& f) { return f.LoadContext(ppc_context::kCA, kI8); }
HIRValue* Low32(PPCHIRBuilder& f, HIRValue* v) { return f.Truncate(v, kI32); }
HIRValue* Const64(PPCHIRBuilder& f, uint64_t v) { return f.LoadConstantUint64(v); }
HIRValue* Simm64(PPCHIRBuilder& f, uint32_t code) { return f.LoadConstantInt64(fields::SIMM(code)); }

void Nop(PPCHIRBuilder& f) { f.AppendInstruction(HIROpcode::Nop, 0); }

// Result to rD (or rA), then CR0 when the record bit asks for it.
void WriteResult(PPCHIRBuilder& f, uint32_t reg, HIRValue* v, bool record) {
  f.WriteGPR(reg, v);
  if (record) f.SetCR0FromResult(v, true);
}

// rD, then CA, then CR0 when asked: the order of every carrying form.
int WriteResultAndCarry(PPCHIRBuilder& f, uint32_t code, HIRValue* v, HIRValue* ca, bool record) {
  f.WriteGPR(fields::RD(code), v);
  f.WriteCA(ca);
  if (record) f.SetCR0FromResult(v, true);
  return 0;
}

// -- Carries of the low 32 bits ---------------------------------------------

HIRValue* CarryOfAdd32(PPCHIRBuilder& f, HIRValue* a, HIRValue* b) {
  return f.CompareUGT(Low32(f, b), f.Not(Low32(f, a)));
}

// a - b as a + NOT b + 1 carries exactly when a >= b (unsigned).
HIRValue* CarryOfSubtract32(PPCHIRBuilder& f, HIRValue* a, HIRValue* b) {
  return f.CompareUGE(Low32(f, a), Low32(f, b));
}

HIRValue* CarryOfAddExtended32(PPCHIRBuilder& f, HIRValue* a, HIRValue* b, HIRValue* c) {
  HIRValue* a32 = Low32(f, a);
  HIRValue* b32 = Low32(f, b);
  HIRValue* c32 = f.ZeroExtend(c, kI32);
  HIRValue* sum = f.Add(a32, b32);
  return f.Or(f.CompareULT(f.Add(sum, c32), c32), f.CompareULT(sum, a32));
}

// -- Arithmetic ----------------------------------------------------------------
// The OE forms compute what their OE-clear twins compute; overflow is not kept.

int InstrEmit_addx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = f.Add(LoadGPR(f, fields::RA(i.code)), LoadGPR(f, fields::RB(i.code)));
  WriteResult(f, fields::RD(i.code), v, fields::Rc(i.code));
  return 0;
}

int InstrEmit_addcx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* a = LoadGPR(f, fields::RA(i.code));
  HIRValue* b = LoadGPR(f, fields::RB(i.code));
  HIRValue* v = f.Add(a, b);
  return WriteResultAndCarry(f, i.code, v, CarryOfAdd32(f, a, b), fields::Rc(i.code));
}

// rD = a + b + CA with the 32-bit carry of that sum.
int EmitAddExtended(PPCHIRBuilder& f, PPCDecodedInstruction& i, HIRValue* a, HIRValue* b) {
  HIRValue* ca = LoadCA(f);
  HIRValue* v = f.AddWithCarry(a, b, ca);
  return WriteResultAndCarry(f, i.code, v, CarryOfAddExtended32(f, a, b, ca), fields::Rc(i.code));
}

HIRValue* NotRA(PPCHIRBuilder& f, uint32_t code) { return f.Not(LoadGPR(f, fields::RA(code))); }

int InstrEmit_addex(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitAddExtended(f, i, LoadGPR(f, fields::RA(i.code)), LoadGPR(f, fields::RB(i.code)));
}
int InstrEmit_addmex(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitAddExtended(f, i, LoadGPR(f, fields::RA(i.code)), f.LoadConstantInt64(-1));
}
int InstrEmit_addzex(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitAddExtended(f, i, LoadGPR(f, fields::RA(i.code)), f.LoadConstantInt64(0));
}
int InstrEmit_subfex(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitAddExtended(f, i, NotRA(f, i.code), LoadGPR(f, fields::RB(i.code)));
}
int InstrEmit_subfmex(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitAddExtended(f, i, NotRA(f, i.code), f.LoadConstantInt64(-1));
}
int InstrEmit_subfzex(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitAddExtended(f, i, NotRA(f, i.code), f.LoadConstantInt64(0));
}

int InstrEmit_addi(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  const uint32_t ra = fields::RA(i.code);
  HIRValue* imm = Simm64(f, i.code);
  f.WriteGPR(fields::RD(i.code), ra ? f.Add(LoadGPR(f, ra), imm) : imm);
  return 0;
}

int InstrEmit_addis(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  const uint32_t ra = fields::RA(i.code);
  HIRValue* imm = f.LoadConstantInt64(int64_t(fields::SIMM(i.code)) * 65536);
  f.WriteGPR(fields::RD(i.code), ra ? f.Add(LoadGPR(f, ra), imm) : imm);
  return 0;
}

int EmitAddImmediateCarrying(PPCHIRBuilder& f, PPCDecodedInstruction& i, bool record) {
  HIRValue* a = LoadGPR(f, fields::RA(i.code));
  HIRValue* imm = Simm64(f, i.code);
  HIRValue* v = f.Add(a, imm);
  return WriteResultAndCarry(f, i.code, v, CarryOfAdd32(f, a, imm), record);
}
int InstrEmit_addic(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitAddImmediateCarrying(f, i, false);
}
int InstrEmit_addicx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitAddImmediateCarrying(f, i, true);
}

int InstrEmit_subfx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = f.Sub(LoadGPR(f, fields::RB(i.code)), LoadGPR(f, fields::RA(i.code)));
  WriteResult(f, fields::RD(i.code), v, fields::Rc(i.code));
  return 0;
}

int InstrEmit_subfcx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* a = LoadGPR(f, fields::RA(i.code));
  HIRValue* b = LoadGPR(f, fields::RB(i.code));
  HIRValue* v = f.Sub(b, a);
  return WriteResultAndCarry(f, i.code, v, CarryOfSubtract32(f, b, a), fields::Rc(i.code));
}

int InstrEmit_subficx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* a = LoadGPR(f, fields::RA(i.code));
  HIRValue* imm = Simm64(f, i.code);
  HIRValue* v = f.Sub(imm, a);
  return WriteResultAndCarry(f, i.code, v, CarryOfSubtract32(f, imm, a), false);
}

int InstrEmit_negx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = f.Neg(LoadGPR(f, fields::RA(i.code)));
  WriteResult(f, fields::RD(i.code), v, fields::Rc(i.code));
  return 0;
}

// -- Multiply and divide -----------------------------------------------------------

int InstrEmit_mulli(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  f.WriteGPR(fields::RD(i.code), f.Mul(LoadGPR(f, fields::RA(i.code)), Simm64(f, i.code)));
  return 0;
}

using MulBody = HIRValue* (*)(PPCHIRBuilder& f, HIRValue* a, HIRValue* b);

// Overflow is not modelled: the OE forms stay unimplemented.
template <MulBody body>
int EmitMultiply(PPCHIRBuilder& f, PPCDecodedInstruction& i, const char* mnemonic) {
  if (fields::OE(i.code)) return InstrEmitUnimplemented(mnemonic);
  HIRValue* v = body(f, LoadGPR(f, fields::RA(i.code)), LoadGPR(f, fields::RB(i.code)));
  WriteResult(f, fields::RD(i.code), v, fields::Rc(i.code));
  return 0;
}

HIRValue* MulLowDouble(PPCHIRBuilder& f, HIRValue* a, HIRValue* b) { return f.Mul(a, b); }
// The full 64-bit product of the two signed words.
HIRValue* MulLowWord(PPCHIRBuilder& f, HIRValue* a, HIRValue* b) {
  return f.Mul(f.SignExtend(Low32(f, a), kI64), f.SignExtend(Low32(f, b), kI64));
}
HIRValue* MulHighDouble(PPCHIRBuilder& f, HIRValue* a, HIRValue* b) { return f.MulHi(a, b, 0); }
HIRValue* MulHighDoubleUnsigned(PPCHIRBuilder& f, HIRValue* a, HIRValue* b) {
  return f.MulHi(a, b, kUnsigned);
}
HIRValue* MulHighWord(PPCHIRBuilder& f, HIRValue* a, HIRValue* b) {
  return f.SignExtend(f.MulHi(Low32(f, a), Low32(f, b), 0), kI64);
}
HIRValue* MulHighWordUnsigned(PPCHIRBuilder& f, HIRValue* a, HIRValue* b) {
  return f.ZeroExtend(f.MulHi(Low32(f, a), Low32(f, b), kUnsigned), kI64);
}

int InstrEmit_mulldx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitMultiply<MulLowDouble>(f, i, "mulldx");
}
int InstrEmit_mullwx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitMultiply<MulLowWord>(f, i, "mullwx");
}
int InstrEmit_mulhdx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitMultiply<MulHighDouble>(f, i, "mulhdx");
}
int InstrEmit_mulhdux(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitMultiply<MulHighDoubleUnsigned>(f, i, "mulhdux");
}
int InstrEmit_mulhwx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitMultiply<MulHighWord>(f, i, "mulhwx");
}
int InstrEmit_mulhwux(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitMultiply<MulHighWordUnsigned>(f, i, "mulhwux");
}

// rD is written first; the OE forms then report themselves (no overflow bits).
int EmitDivide(PPCHIRBuilder& f, PPCDecodedInstruction& i, bool word, uint16_t flags) {
  HIRValue* a = LoadGPR(f, fields::RA(i.code));
  HIRValue* b = LoadGPR(f, fields::RB(i.code));
  HIRValue* v = word ? f.ZeroExtend(f.Div(Low32(f, a), Low32(f, b), flags), kI64)
                     : f.Div(a, b, flags);
  f.WriteGPR(fields::RD(i.code), v);
  if (fields::OE(i.code)) return 1;
  if (fields::Rc(i.code)) f.SetCR0FromResult(v, true);
  return 0;
}
int InstrEmit_divdx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitDivide(f, i, false, 0);
}
int InstrEmit_divdux(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitDivide(f, i, false, kUnsigned);
}
int InstrEmit_divwx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitDivide(f, i, true, 0);
}
int InstrEmit_divwux(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitDivide(f, i, true, kUnsigned);
}

// -- Compares ---------------------------------------------------------------------

int EmitCompare(PPCHIRBuilder& f, PPCDecodedInstruction& i, HIRValue* b, bool is_signed) {
  HIRValue* a = LoadGPR(f, fields::RA(i.code));
  if (!fields::CmpL(i.code)) {
    a = Low32(f, a);
    b = Low32(f, b);
  }
  f.SetCRFromCompare(fields::CRFD(i.code), a, b, is_signed);
  return 0;
}
int InstrEmit_cmp(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitCompare(f, i, LoadGPR(f, fields::RB(i.code)), true);
}
int InstrEmit_cmpl(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitCompare(f, i, LoadGPR(f, fields::RB(i.code)), false);
}
int InstrEmit_cmpi(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitCompare(f, i, Simm64(f, i.code), true);
}
int InstrEmit_cmpli(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitCompare(f, i, Const64(f, fields::UIMM(i.code)), false);
}

// -- Logical ----------------------------------------------------------------------

enum class Logic { And, AndC, Eqv, Nand, Nor, Or, OrC, Xor };

template <Logic op>
int EmitLogical(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* s = LoadGPR(f, fields::RS(i.code));
  HIRValue* b = LoadGPR(f, fields::RB(i.code));
  HIRValue* v = nullptr;
  switch (op) {
    case Logic::And: v = f.And(s, b); break;
    case Logic::AndC: v = f.And(s, f.Not(b)); break;
    case Logic::Eqv: v = f.Not(f.Xor(s, b)); break;
    case Logic::Nand: v = f.Not(f.And(s, b)); break;
    case Logic::Nor: v = f.Not(f.Or(s, b)); break;
    case Logic::Or: v = f.Or(s, b); break;
    case Logic::OrC: v = f.Or(s, f.Not(b)); break;
    case Logic::Xor: v = f.Xor(s, b); break;
  }
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}

int InstrEmit_orx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  const uint32_t rs = fields::RS(i.code), ra = fields::RA(i.code), rb = fields::RB(i.code);
  if (rs != rb) return EmitLogical<Logic::Or>(f, i);
  if (ra == rs && !fields::Rc(i.code)) {
    Nop(f);
    return 0;
  }
  WriteResult(f, ra, LoadGPR(f, rs), fields::Rc(i.code));
  return 0;
}

enum class LogicImm { And, Or, Xor };

template <LogicImm op, int shift, bool record>
int EmitLogicalImmediate(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* s = LoadGPR(f, fields::RS(i.code));
  HIRValue* imm = Const64(f, uint64_t(fields::UIMM(i.code)) << shift);
  HIRValue* v = op == LogicImm::And ? f.And(s, imm) : op == LogicImm::Or ? f.Or(s, imm)
                                                                          : f.Xor(s, imm);
  WriteResult(f, fields::RA(i.code), v, record);
  return 0;
}

int InstrEmit_ori(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  if (i.code == 0x60000000) {  // ori r0,r0,0: the canonical no-op
    Nop(f);
    return 0;
  }
  return EmitLogicalImmediate<LogicImm::Or, 0, false>(f, i);
}

// -- Rotates ----------------------------------------------------------------------

}  // namespace

uint64_t MakeRotateMask64(uint32_t begin, uint32_t end) {
  const uint64_t ones = ~uint64_t(0);
  uint64_t m = (end < 63 ? ones >> (end + 1) : 0) ^ (ones >> begin);
  return end < begin ? ~m : m;
}

namespace {

// The rotated word as the 64-bit value the architecture rotates: with a
// wrapping mask (MB > ME) the high half receives the word too.
HIRValue* RotatedWord(PPCHIRBuilder& f, HIRValue* word, uint32_t mb, uint32_t me) {
  HIRValue* w = f.ZeroExtend(word, kI64);
  if (mb > me) w = f.Or(w, f.ShlByConstant(w, 32));
  return w;
}

HIRValue* MaskWord(PPCHIRBuilder& f, HIRValue* w, uint32_t mb, uint32_t me) {
  const uint64_t m = MakeRotateMask64(mb + 32, me + 32);
  if ((mb <= me && m == 0xFFFFFFFFull) || m == ~uint64_t(0)) return w;
  return f.And(w, Const64(f, m));
}

int InstrEmit_rlwinmx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  const uint32_t sh = fields::M_SH(i.code), mb = fields::M_MB(i.code), me = fields::M_ME(i.code);
  HIRValue* v = Low32(f, LoadGPR(f, fields::RS(i.code)));
  if (sh) v = f.RotateLeft(v, f.LoadConstantInt8(int8_t(sh)));
  WriteResult(f, fields::RA(i.code), MaskWord(f, RotatedWord(f, v, mb, me), mb, me),
              fields::Rc(i.code));
  return 0;
}

int InstrEmit_rlwnmx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  const uint32_t mb = fields::M_MB(i.code), me = fields::M_ME(i.code);
  HIRValue* v = Low32(f, LoadGPR(f, fields::RS(i.code)));
  HIRValue* n = f.And(f.Truncate(LoadGPR(f, fields::RB(i.code)), kI8), f.LoadConstantInt8(31));
  v = f.RotateLeft(v, n);
  WriteResult(f, fields::RA(i.code), MaskWord(f, RotatedWord(f, v, mb, me), mb, me),
              fields::Rc(i.code));
  return 0;
}

int InstrEmit_rlwimix(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  const uint32_t sh = fields::M_SH(i.code), mb = fields::M_MB(i.code), me = fields::M_ME(i.code);
  const uint32_t ra = fields::RA(i.code);
  HIRValue* v = Low32(f, LoadGPR(f, fields::RS(i.code)));
  if (sh) v = f.RotateLeft(v, f.LoadConstantInt8(int8_t(sh)));
  const uint64_t m = MakeRotateMask64(mb + 32, me + 32);
  HIRValue* w = RotatedWord(f, v, mb, me);
  HIRValue* result = m == ~uint64_t(0)
                         ? w
                         : f.Or(f.And(w, Const64(f, m)), f.And(LoadGPR(f, ra), Const64(f, ~m)));
  WriteResult(f, ra, result, fields::Rc(i.code));
  return 0;
}

int InstrEmit_rld(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  const uint32_t sh = fields::MD_SH(i.code), mb = fields::MD_MB(i.code);
  const uint64_t ones = ~uint64_t(0);
  HIRValue* v = nullptr;
  auto rotated = [&]() {
    HIRValue* s = LoadGPR(f, fields::RS(i.code));
    return sh ? f.RotateLeft(s, f.LoadConstantInt8(int8_t(sh))) : s;
  };
  switch (fields::MD_Select(i.code)) {
    case 0:  // rldicl
      if (sh != 0 && sh == 64 - mb) {
        v = f.ShrByConstant(LoadGPR(f, fields::RS(i.code)), int8_t(mb));
      } else {
        v = rotated();
        if (mb) v = f.And(v, Const64(f, ones >> mb));
      }
      break;
    case 1: {  // rldicr; the field holds the mask end
      const uint32_t me = mb;
      if (me == 63 - sh) {
        v = f.ShlByConstant(LoadGPR(f, fields::RS(i.code)), int8_t(sh));
      } else {
        v = rotated();
        if (me < 63) v = f.And(v, Const64(f, ~(ones >> (me + 1))));
      }
      break;
    }
    case 3: {  // rldimi
      const uint64_t m = MakeRotateMask64(mb, 63 - sh);
      v = rotated();
      if (m != ones) {
        v = f.Or(f.And(v, Const64(f, m)),
                 f.And(LoadGPR(f, fields::RA(i.code)), Const64(f, ~m)));
      }
      break;
    }
    default:
      return InstrEmitUnimplemented("rld");
  }
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}

// -- Shifts -----------------------------------------------------------------------

HIRValue* ShiftAmount(PPCHIRBuilder& f, uint32_t code) {
  return f.Truncate(LoadGPR(f, fields::RB(code)), kI8);
}

int InstrEmit_sldx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* n = f.And(ShiftAmount(f, i.code), f.LoadConstantInt8(127));
  HIRValue* shifted = f.Shl(LoadGPR(f, fields::RS(i.code)), n);
  HIRValue* big = f.IsTrue(f.And(n, f.LoadConstantInt8(64)));
  WriteResult(f, fields::RA(i.code), f.Select(big, f.LoadZeroInt64(), shifted),
              fields::Rc(i.code));
  return 0;
}

int InstrEmit_slwx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* n = f.And(ShiftAmount(f, i.code), f.LoadConstantInt8(63));
  HIRValue* shifted = f.Shl(Low32(f, LoadGPR(f, fields::RS(i.code))), n);
  HIRValue* big = f.IsTrue(f.And(n, f.LoadConstantInt8(32)));
  HIRValue* v = f.ZeroExtend(f.Select(big, f.LoadZero(kI32), shifted), kI64);
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}

int InstrEmit_srdx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* n = ShiftAmount(f, i.code);
  HIRValue* shifted = f.Shr(LoadGPR(f, fields::RS(i.code)), n);
  HIRValue* big = f.IsTrue(f.And(n, f.LoadConstantInt8(64)));
  WriteResult(f, fields::RA(i.code), f.Select(big, f.LoadZeroInt64(), shifted),
              fields::Rc(i.code));
  return 0;
}

int InstrEmit_srwx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* n = ShiftAmount(f, i.code);
  HIRValue* shifted = f.Shr(Low32(f, LoadGPR(f, fields::RS(i.code))), n);
  HIRValue* big = f.IsTrue(f.And(n, f.LoadConstantInt8(32)));
  HIRValue* v = f.ZeroExtend(f.Select(big, f.LoadZero(kI32), shifted), kI64);
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}

HIRValue* IsNegative(PPCHIRBuilder& f, HIRValue* v, int bits) {
  return f.IsTrue(f.ShrByConstant(v, int8_t(bits - 1)));
}

// Algebraic shift by a register amount: the amount is clamped to width - 1,
// which gives all sign bits. CA: a negative source lost a 1 bit, which any
// count of the width or more does.
int EmitShiftAlgebraic(PPCHIRBuilder& f, PPCDecodedInstruction& i, bool word) {
  const int bits = word ? 32 : 64;
  HIRValue* raw = f.And(ShiftAmount(f, i.code), f.LoadConstantInt8(int8_t(2 * bits - 1)));
  HIRValue* n = f.Min(raw, f.LoadConstantInt8(int8_t(bits - 1)));
  HIRValue* s = LoadGPR(f, fields::RS(i.code));
  if (word) s = Low32(f, s);
  HIRValue* v = f.Sha(s, n);
  HIRValue* lost = f.Or(f.CompareNE(f.Shl(v, n), s),
                        f.CompareUGE(raw, f.LoadConstantInt8(int8_t(bits))));
  f.WriteCA(f.And(IsNegative(f, s, bits), lost));
  if (word) v = f.SignExtend(v, kI64);
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}
int InstrEmit_srawx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitShiftAlgebraic(f, i, true);
}
int InstrEmit_sradx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitShiftAlgebraic(f, i, false);
}

int EmitShiftAlgebraicImmediate(PPCHIRBuilder& f, PPCDecodedInstruction& i, uint32_t sh,
                                bool word) {
  const int bits = word ? 32 : 64;
  HIRValue* s = LoadGPR(f, fields::RS(i.code));
  if (word) s = Low32(f, s);
  HIRValue* v = s;
  if (sh == 0) {
    f.WriteCA(f.LoadConstantInt8(0));
  } else {
    v = f.ShaByConstant(s, int8_t(sh));
    HIRValue* low_bits = word ? f.LoadConstantUint32((1u << sh) - 1)
                              : f.LoadConstantUint64((uint64_t(1) << sh) - 1);
    f.WriteCA(f.And(IsNegative(f, s, bits), f.IsTrue(f.And(s, low_bits))));
  }
  if (word) v = f.SignExtend(v, kI64);
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}
int InstrEmit_srawix(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitShiftAlgebraicImmediate(f, i, fields::M_SH(i.code), true);
}
int InstrEmit_sradix(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitShiftAlgebraicImmediate(f, i, fields::MD_SH(i.code), false);
}

// -- Count and extend ---------------------------------------------------------------

int InstrEmit_cntlzdx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = f.ZeroExtend(f.CountLeadingZeros(LoadGPR(f, fields::RS(i.code))), kI64);
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}
int InstrEmit_cntlzwx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v =
      f.ZeroExtend(f.CountLeadingZeros(Low32(f, LoadGPR(f, fields::RS(i.code)))), kI64);
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}

template <HIRTypeCode type>
int EmitExtendSign(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = f.SignExtend(f.Truncate(LoadGPR(f, fields::RS(i.code)), type), kI64);
  WriteResult(f, fields::RA(i.code), v, fields::Rc(i.code));
  return 0;
}

constexpr EmitterBinding kIntegerEmitters[] = {
    {"addx", InstrEmit_addx},
    {"addcx", InstrEmit_addcx},
    {"addex", InstrEmit_addex},
    {"addi", InstrEmit_addi},
    {"addic", InstrEmit_addic},
    {"addicx", InstrEmit_addicx},
    {"addis", InstrEmit_addis},
    {"addmex", InstrEmit_addmex},
    {"addzex", InstrEmit_addzex},
    {"divdx", InstrEmit_divdx},
    {"divdux", InstrEmit_divdux},
    {"divwx", InstrEmit_divwx},
    {"divwux", InstrEmit_divwux},
    {"mulhdx", InstrEmit_mulhdx},
    {"mulhdux", InstrEmit_mulhdux},
    {"mulhwx", InstrEmit_mulhwx},
    {"mulhwux", InstrEmit_mulhwux},
    {"mulldx", InstrEmit_mulldx},
    {"mulli", InstrEmit_mulli},
    {"mullwx", InstrEmit_mullwx},
    {"negx", InstrEmit_negx},
    {"subfx", InstrEmit_subfx},
    {"subfcx", InstrEmit_subfcx},
    {"subficx", InstrEmit_subficx},
    {"subfex", InstrEmit_subfex},
    {"subfmex", InstrEmit_subfmex},
    {"subfzex", InstrEmit_subfzex},
    {"cmp", InstrEmit_cmp},
    {"cmpi", InstrEmit_cmpi},
    {"cmpl", InstrEmit_cmpl},
    {"cmpli", InstrEmit_cmpli},
    {"andx", EmitLogical<Logic::And>},
    {"andcx", EmitLogical<Logic::AndC>},
    {"andix", EmitLogicalImmediate<LogicImm::And, 0, true>},
    {"andisx", EmitLogicalImmediate<LogicImm::And, 16, true>},
    {"cntlzdx", InstrEmit_cntlzdx},
    {"cntlzwx", InstrEmit_cntlzwx},
    {"eqvx", EmitLogical<Logic::Eqv>},
    {"extsbx", EmitExtendSign<kI8>},
    {"extshx", EmitExtendSign<kI16>},
    {"extswx", EmitExtendSign<kI32>},
    {"nandx", EmitLogical<Logic::Nand>},
    {"norx", EmitLogical<Logic::Nor>},
    {"orx", InstrEmit_orx},
    {"orcx", EmitLogical<Logic::OrC>},
    {"ori", InstrEmit_ori},
    {"oris", EmitLogicalImmediate<LogicImm::Or, 16, false>},
    {"xorx", EmitLogical<Logic::Xor>},
    {"xori", EmitLogicalImmediate<LogicImm::Xor, 0, false>},
    {"xoris", EmitLogicalImmediate<LogicImm::Xor, 16, false>},
    {"rld", InstrEmit_rld},
    {"rlwimix", InstrEmit_rlwimix},
    {"rlwinmx", InstrEmit_rlwinmx},
    {"rlwnmx", InstrEmit_rlwnmx},
    {"sldx", InstrEmit_sldx},
    {"slwx", InstrEmit_slwx},
    {"srdx", InstrEmit_srdx},
    {"srwx", InstrEmit_srwx},
    {"sradx", InstrEmit_sradx},
    {"sradix", InstrEmit_sradix},
    {"srawx", InstrEmit_srawx},
    {"srawix", InstrEmit_srawix},
};

}  // namespace

void RegisterIntegerEmitters() { BindEmitters(kIntegerEmitters); }

}  // namespace cvr::cpu::frontend
