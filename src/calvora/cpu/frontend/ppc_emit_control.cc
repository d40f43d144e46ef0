// Branch, condition-register, trap, system-call and special-register
// emitters. Every branch ends in EmitBranchTo, which picks a label inside
// the function, a call of another function or an indirect call.
#include <cstdint>

#include "calvora/cpu/frontend/ppc_emit.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_cpu.h"

namespace cvr::cpu::frontend {
namespace {

using hir::HIRLabel;
using hir::HIRTypeCode;
using hir::HIRValue;

// Translates PowerPC control instructions into HIR through the builder. The branch emitters reduce
// an instruction to a target value, a link flag and an optional condition with a sense, and leave
// the choice of HIR to EmitBranchTo. State passes between instructions through the guest context,
// where each condition-register bit has a byte of its own beside LR, CTR, CA and the lock state.
// HIR is appended in call order, so a register that an instruction both reads and replaces must be
// loaded before it is written. An emitter returns 0 when its HIR is complete, or the result of
// InstrEmitUnimplemented for a form it does not model.
constexpr uint16_t kCallTail = 2;
constexpr uint16_t kCallReturnCheck = 4;

// XER holds only CA here, at its architectural bit.
constexpr int kXerCaBit = 29;

// These are the numbers as fields::SPR yields them. InstrEmit_mftb compares the raw instruction
// field instead, where the two five-bit halves are exchanged.
constexpr uint32_t kSprXer = 1;
constexpr uint32_t kSprLr = 8;
constexpr uint32_t kSprCtr = 9;
constexpr uint32_t kSprVrsave = 256;
constexpr uint32_t kSprTbl = 268;
constexpr uint32_t kSprTbu = 269;

// address is that of the branch itself, and a null cond means an unconditional branch. target is
// either a constant, which can be resolved now, or a value known only at run time.
int EmitBranchTo(PPCHIRBuilder& f, uint32_t address, HIRValue* target, bool lk, HIRValue* cond,
                 bool when_true, bool lr_branch) {
  uint16_t flags = kCallTail;
  // LR is written ahead of the branch and outside its condition, so a linking branch that is not
  // taken still changes LR. A bl at 0x82000100 leaves 0x82000104. A linking call comes back, so it
  // loses the tail flag.
  if (lk) {
    HIRValue* ret = f.LoadConstantUint64(uint64_t(address) + 4);
    f.SetReturnAddress(ret);
    f.WriteLR(ret);
    flags = 0;
  }
  // Folding the sense into the condition here lets the paths below deal with the taken-when-true
  // case alone.
  if (cond && !when_true) cond = f.IsFalse(cond);
  if (!target->IsConstant()) {
    // A plain bclr is normally a function return, so its flags become 2 | 4 = 6. Linking forms and
    // branches through CTR do not get the return check.
    if (!lk && lr_branch) flags |= kCallReturnCheck;
    if (cond) {
      f.CallIndirectTrue(cond, target, flags);
    } else {
      f.CallIndirect(target, flags);
    }
    return 0;
  }
  const uint32_t t = uint32_t(target->UnsignedValue());
  // A linking branch to the function's own start is recursion and has to be a real call, while the
  // same branch without the link is a loop and may jump to the label. A linking branch to another
  // label inside the function stays a jump, with LR already set.
  if (!(t == f.start_address() && lk)) {
    if (HIRLabel* label = f.LabelForAddress(t)) {
      if (cond) {
        f.BranchTrue(cond, label);
      } else {
        f.Branch(label);
      }
      return 0;
    }
  }
  // Without a service there is no module lookup, and the target takes the same indirect path as an
  // address that no module owns.
  Function* function = f.service() ? f.service()->cpu()->RegisterInOwningModule(t) : nullptr;
  if (!function) {
    // No module owns the target: an indirect call of the address fails
    // cleanly if it is ever reached.
    HIRValue* address_value = f.LoadConstantUint64(t);
    if (cond) {
      f.CallIndirectTrue(cond, address_value, flags);
    } else {
      f.CallIndirect(address_value, flags);
    }
    return 0;
  }
  if (cond) {
    f.CallTrue(cond, function, flags);
  } else {
    f.Call(function, flags);
  }
  return 0;
}

int InstrEmit_bx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  uint32_t target = uint32_t(fields::LI(i.code));
  // The displacement is relative to the branch itself and the sum wraps at 32 bits: at 0x82000100
  // a displacement of -0x10 is added as 0xFFFFFFF0 and gives 0x820000F0. With AA set the field is
  // the address.
  if (!fields::AA(i.code)) target += i.address;
  return EmitBranchTo(f, i.address, f.LoadConstantUint32(target), fields::LK(i.code), nullptr,
                      true, false);
}

// The CTR and CR conditions of bc and bclr; null when the branch always goes.
// Sets when_true to the sense the condition is to be taken in.
HIRValue* BranchCondition(PPCHIRBuilder& f, uint32_t code, bool decrement_ctr, bool* when_true) {
  // In BO, 0x10 ignores the CR bit, 0x8 is the CR value wanted, 0x4 leaves CTR alone and 0x2 asks
  // for CTR to be zero. So BO 16 decrements and branches while CTR is nonzero, BO 12 branches when
  // the CR bit is set, and BO 20 goes unconditionally.
  const uint32_t bo = fields::BO(code);
  *when_true = true;
  HIRValue* ctr_ok = nullptr;
  if (decrement_ctr && !(bo & 0x4)) {
    // The decremented CTR is written back whether or not the branch is taken, and the test uses
    // the new value.
    HIRValue* ctr = f.Sub(f.LoadContext(ppc_context::kCTR, kI64), f.LoadConstantInt64(1));
    f.WriteCTR(ctr);
    // In 32-bit mode the test sees the low word alone: 0x100000001 counts down to 0x100000000 and
    // is zero here. A CTR of 0 wraps to all ones and counts as nonzero.
    HIRValue* low = f.Truncate(ctr, kI32);
    ctr_ok = (bo & 0x2) ? f.IsFalse(low) : f.IsTrue(low);
  }
  HIRValue* cr_bit = nullptr;
  // BI counts CR bits from 0 to 31 and so indexes their bytes directly: BI 2 is the equal bit of
  // field 0.
  if (!(bo & 0x10)) cr_bit = f.LoadContext(ppc_context::kCR + fields::BI(code), kI8);
  const bool cr_sense = (bo & 0x8) != 0;
  // when_true would apply to the combined value, so with two conditions the CR sense is applied to
  // the CR bit itself and when_true stays true. BO 0 yields "CTR nonzero and CR bit clear".
  if (ctr_ok && cr_bit) return f.And(ctr_ok, cr_sense ? cr_bit : f.IsFalse(cr_bit));
  if (ctr_ok) return ctr_ok;
  // With the CR bit alone the inversion is left to EmitBranchTo: BO 4 returns the raw bit with
  // when_true false.
  if (cr_bit) *when_true = cr_sense;
  return cr_bit;
}

int InstrEmit_bcx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  bool when_true = true;
  HIRValue* cond = BranchCondition(f, i.code, true, &when_true);
  uint32_t target = uint32_t(fields::BD(i.code));
  if (!fields::AA(i.code)) target += i.address;
  return EmitBranchTo(f, i.address, f.LoadConstantUint32(target), fields::LK(i.code), cond,
                      when_true, false);
}

// LR and CTR name a word address: their two low bits are not part of it,
// and in 32-bit mode neither are their high 32 bits.
HIRValue* BranchRegisterTarget(PPCHIRBuilder& f, size_t offset) {
  return f.And(f.LoadContext(offset, kI64), f.LoadConstantUint64(0xFFFFFFFCu));
}

int InstrEmit_bcctrx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  bool when_true = true;
  // CTR is the target here, so it is not decremented even if BO has 0x4 clear.
  HIRValue* cond = BranchCondition(f, i.code, false, &when_true);
  HIRValue* target = BranchRegisterTarget(f, ppc_context::kCTR);
  return EmitBranchTo(f, i.address, target, fields::LK(i.code), cond, when_true, false);
}

int InstrEmit_bclrx(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  // LR is loaded before EmitBranchTo can replace it, so a linking bclr goes to the old LR and not
  // to its own return address.
  HIRValue* target = BranchRegisterTarget(f, ppc_context::kLR);
  bool when_true = true;
  HIRValue* cond = BranchCondition(f, i.code, true, &when_true);
  return EmitBranchTo(f, i.address, target, fields::LK(i.code), cond, when_true, true);
}

// -- Condition-register logic ------------------------------------------------------

enum class CrOp { And, AndC, Eqv, Nand, Nor, Or, OrC, Xor };

// RA, RB and RD hold CR bit numbers here, not registers. Both sources are loaded before the store,
// so the destination may be one of them: crxor 6,6,6 clears bit 6 and creqv 6,6,6 sets it.
template <CrOp op>
int EmitCrLogical(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* a = f.LoadContext(ppc_context::kCR + fields::RA(i.code), kI8);
  HIRValue* b = f.LoadContext(ppc_context::kCR + fields::RB(i.code), kI8);
  HIRValue* v = nullptr;
  // The bytes are 0 or 1; IsFalse is the complement of such a bit.
  switch (op) {
    case CrOp::And: v = f.And(a, b); break;
    case CrOp::AndC: v = f.And(a, f.IsFalse(b)); break;
    case CrOp::Eqv: v = f.CompareEQ(a, b); break;
    case CrOp::Nand: v = f.IsFalse(f.And(a, b)); break;
    case CrOp::Nor: v = f.IsFalse(f.Or(a, b)); break;
    case CrOp::Or: v = f.Or(a, b); break;
    case CrOp::OrC: v = f.Or(a, f.IsFalse(b)); break;
    case CrOp::Xor: v = f.Xor(a, b); break;
  }
  f.StoreContext(ppc_context::kCR + fields::RD(i.code), v);
  return 0;
}

// A template argument cannot be a string literal, so the name for InstrEmitStub needs an array of
// its own.
constexpr char kMcrf[] = "mcrf";

int InstrEmit_sc(PPCHIRBuilder& f, PPCDecodedInstruction&) {
  f.CallExtern(f.function());
  return 0;
}

// -- Traps --------------------------------------------------------------------------

void EmitTrapCompare(PPCHIRBuilder& f, HIRValue* a, HIRValue* b, uint32_t to) {
  // A TO field of zero never traps. Leaving early also keeps TrapTrue from getting a null
  // condition, since no test below would set one.
  if (to == 0) return;
  HIRValue* cond = nullptr;
  auto add = [&](HIRValue* c) { cond = cond ? f.Or(cond, c) : c; };
  // Each TO bit adds one test and any match traps. TO 6 is "equal or unsigned below": a = 3 with b
  // = 5 traps, a = 6 with b = 5 does not.
  if (to & 16) add(f.CompareSLT(a, b));
  if (to & 8) add(f.CompareSGT(a, b));
  if (to & 4) add(f.CompareEQ(a, b));
  if (to & 2) add(f.CompareULT(a, b));
  if (to & 1) add(f.CompareUGT(a, b));
  f.TrapTrue(cond);
}

// Sign extension lets 64-bit compares serve the word traps, as it keeps both orders: 0x80000000
// becomes 0xFFFFFFFF80000000, which is negative when signed and still above 0x7FFFFFFF when
// unsigned.
HIRValue* SignedWord(PPCHIRBuilder& f, uint32_t reg) {
  return f.SignExtend(f.Truncate(LoadGPR(f, reg), kI32), kI64);
}

int InstrEmit_td(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  EmitTrapCompare(f, LoadGPR(f, fields::RA(i.code)), LoadGPR(f, fields::RB(i.code)),
                  fields::RD(i.code));
  return 0;
}
int InstrEmit_tdi(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  EmitTrapCompare(f, LoadGPR(f, fields::RA(i.code)), f.LoadConstantInt64(fields::SIMM(i.code)),
                  fields::RD(i.code));
  return 0;
}
int InstrEmit_tw(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  EmitTrapCompare(f, SignedWord(f, fields::RA(i.code)), SignedWord(f, fields::RB(i.code)),
                  fields::RD(i.code));
  return 0;
}
int InstrEmit_twi(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  // twi 31,r0,n traps unconditionally and its immediate is kept as the trap code, so n = 20 gives
  // Trap(20). The code is the raw low half of the instruction, without sign extension. With
  // another register, TO 31 goes through the compares and the immediate is just an operand.
  if (fields::RA(i.code) == 0 && fields::RD(i.code) == 31) {
    f.Trap(uint16_t(i.code & 0xFFFF));
    return 0;
  }
  EmitTrapCompare(f, SignedWord(f, fields::RA(i.code)), f.LoadConstantInt64(fields::SIMM(i.code)),
                  fields::RD(i.code));
  return 0;
}

// -- Condition and special registers ---------------------------------------------

uint32_t FieldMask(uint32_t code) { return fields::Bits(code, 12, 8); }
// This bit tells mfocrf and mtocrf, which name a single field, from mfcr and mtcrf.
bool OneFieldForm(uint32_t code) { return fields::Bits(code, 20, 1) != 0; }
// The field a one-field mask selects, or -1 when it does not have exactly one bit.
int SelectedField(uint32_t fxm) {
  // Clearing the lowest set bit leaves something only when there were two or more. Zero is refused
  // first because __builtin_ctz is undefined for it.
  if (fxm == 0 || (fxm & (fxm - 1))) return -1;
  // The mask's high bit stands for field 0: 0x80 gives 7 - 7 = 0 and 0x01 gives 7.
  return 7 - __builtin_ctz(fxm);
}

int InstrEmit_mfcr(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = nullptr;
  if (!OneFieldForm(i.code)) {
    for (uint32_t field = 0; field < 8; ++field) {
      HIRValue* bits = f.ReadCR(field);
      // The fields are merged without a shift, which relies on ReadCR returning each one at its
      // own place in the 32-bit CR image.
      v = v ? f.Or(v, bits) : bits;
    }
  } else {
    const int field = SelectedField(FieldMask(i.code));
    // A mask with no bit or several bits still defines the register, as zero.
    v = field < 0 ? f.LoadZeroInt64() : f.ReadCR(uint32_t(field));
  }
  f.WriteGPR(fields::RD(i.code), v);
  return 0;
}

int InstrEmit_mtcrf(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = LoadGPR(f, fields::RS(i.code));
  const uint32_t fxm = FieldMask(i.code);
  if (!OneFieldForm(i.code)) {
    for (uint32_t k = 0; k < 8; ++k) {
      // Mask bit k selects field 7 - k, so 0x38 writes fields 4, 3 and 2. v is passed whole and
      // unshifted, and an empty mask changes nothing.
      if (fxm & (1u << k)) f.WriteCR(7 - k, v);
    }
    return 0;
  }
  const int field = SelectedField(fxm);
  if (field >= 0) {
    f.WriteCR(uint32_t(field), v);
  } else {
    // In the one-field form a mask without exactly one bit clears the whole CR.
    HIRValue* zero = f.LoadZeroInt64();
    for (uint32_t k = 0; k < 8; ++k) f.WriteCR(k, zero);
  }
  return 0;
}

int InstrEmit_mfspr(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = nullptr;
  switch (fields::SPR(i.code)) {
    case kSprXer:
      // CA is widened before the shift, as a byte has no bit 29. A set carry reads as 0x20000000,
      // and the other XER bits read as zero.
      v = f.ShlByConstant(f.ZeroExtend(f.LoadContext(ppc_context::kCA, kI8), kI64), kXerCaBit);
      break;
    case kSprLr: v = f.LoadContext(ppc_context::kLR, kI64); break;
    case kSprCtr: v = f.LoadContext(ppc_context::kCTR, kI64); break;
    // VRSAVE is not kept: it reads as zero, and mtspr drops what is written to it.
    case kSprVrsave: v = f.LoadZeroInt64(); break;
    case kSprTbl: v = f.LoadClock(); break;
    case kSprTbu: v = f.ShrByConstant(f.LoadClock(), 32); break;
    default: return InstrEmitUnimplemented("mfspr");
  }
  f.WriteGPR(fields::RD(i.code), v);
  return 0;
}

int InstrEmit_mftb(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = f.LoadClock();
  // 0x188 is 268, the lower time base, with its five-bit halves exchanged: 268 is 8 * 32 + 12 and
  // 12 * 32 + 8 is 0x188. That form gets the full 64-bit clock, and other values get its upper
  // half.
  if (fields::Bits(i.code, 11, 10) != 0x188) v = f.ShrByConstant(v, 32);
  f.WriteGPR(fields::RD(i.code), v);
  return 0;
}

int InstrEmit_mtspr(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* v = LoadGPR(f, fields::RS(i.code));
  switch (fields::SPR(i.code)) {
    case kSprXer:
      // The shift also brings down the two bits above CA, so the mask is needed: 0xE0000000 >> 29
      // is 7, and 7 & 1 stores a carry of 1.
      f.WriteCA(f.And(f.Truncate(f.ShrByConstant(v, kXerCaBit), kI8), f.LoadConstantInt8(1)));
      break;
    case kSprLr: f.WriteLR(v); break;
    case kSprCtr: f.WriteCTR(v); break;
    case kSprVrsave: break;
    default: return InstrEmitUnimplemented("mtspr");
  }
  return 0;
}

int InstrEmit_mfmsr(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  // The call is emitted before the load so that the register receives the lock state as it stands
  // after the check.
  f.CallExtern(f.service()->check_global_lock());
  f.WriteGPR(fields::RD(i.code), f.LoadContext(ppc_context::kGlobalLockState, kI64));
  return 0;
}

// Only the form that changes the interrupt enable (L set) is modelled: r13 as
// the source enters the global lock, any other register leaves it.
int EmitMoveToMsr(PPCHIRBuilder& f, PPCDecodedInstruction& i, const char* mnemonic) {
  if (!fields::Bits(i.code, 16, 1)) return InstrEmitUnimplemented(mnemonic);
  const uint32_t rs = fields::RS(i.code);
  // The new state is stored ahead of the call, so the lock routine runs with it in place. Which
  // routine is called depends on the register number at translation time, not on the value.
  f.StoreContext(ppc_context::kGlobalLockState, LoadGPR(f, rs));
  f.CallExtern(rs == 13 ? f.service()->enter_global_lock() : f.service()->leave_global_lock());
  return 0;
}
int InstrEmit_mtmsr(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitMoveToMsr(f, i, "mtmsr");
}
int InstrEmit_mtmsrd(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  return EmitMoveToMsr(f, i, "mtmsrd");
}

// A trailing x stands for the variants told apart by instruction bits: bx covers b, ba, bl and bla
// through AA and LK.
constexpr EmitterBinding kControlEmitters[] = {
    {"bx", InstrEmit_bx},
    {"bcx", InstrEmit_bcx},
    {"bcctrx", InstrEmit_bcctrx},
    {"bclrx", InstrEmit_bclrx},
    {"crand", EmitCrLogical<CrOp::And>},
    {"crandc", EmitCrLogical<CrOp::AndC>},
    {"creqv", EmitCrLogical<CrOp::Eqv>},
    {"crnand", EmitCrLogical<CrOp::Nand>},
    {"crnor", EmitCrLogical<CrOp::Nor>},
    {"cror", EmitCrLogical<CrOp::Or>},
    {"crorc", EmitCrLogical<CrOp::OrC>},
    {"crxor", EmitCrLogical<CrOp::Xor>},
    {"mcrf", InstrEmitStub<kMcrf>},
    {"sc", InstrEmit_sc},
    {"td", InstrEmit_td},
    {"tdi", InstrEmit_tdi},
    {"tw", InstrEmit_tw},
    {"twi", InstrEmit_twi},
    {"mfcr", InstrEmit_mfcr},
    {"mfspr", InstrEmit_mfspr},
    {"mftb", InstrEmit_mftb},
    {"mtcrf", InstrEmit_mtcrf},
    {"mtspr", InstrEmit_mtspr},
    {"mfmsr", InstrEmit_mfmsr},
    {"mtmsr", InstrEmit_mtmsr},
    {"mtmsrd", InstrEmit_mtmsrd},
};

}  // namespace

// The table is local to this file, so its emitters are reachable by mnemonic after this has run.
void RegisterControlEmitters() { BindEmitters(kControlEmitters); }

}  // namespace cvr::cpu::frontend
