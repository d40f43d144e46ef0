// Load, store, reservation, cache and synchronisation emitters. Guest memory
// is big-endian: every value wider than a byte is swapped between memory and
// register except in the byte-reversed forms.
#include <cstdint>

#include "calvora/cpu/frontend/ppc_emit.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"

namespace cvr::cpu::frontend {
namespace {

using hir::HIROpcode;
using hir::HIRRoundingMode;
using hir::HIRTypeCode;
using hir::HIRValue;

// Translates PowerPC memory instructions into HIR, mostly through two templates whose arguments
// describe an instruction. EmitLoad and EmitStore form an effective address, move an integer of
// the access width, convert it between memory and register form, and for update forms write the
// address back to RA last. Floating-point accesses also travel as integers, because the byte swap
// works on raw bits before or after the conversion. Reservations go to service builtins, while
// barriers, cache hints and dcbz have small emitters of their own.
enum class Addr { Idx, Disp, DispDS, Upd, UpdDS, UpdIdx };

constexpr bool IsUpdate(Addr a) { return a == Addr::Upd || a == Addr::UpdDS || a == Addr::UpdIdx; }

// The update forms are kept apart because RA is a real base register there, while the architecture
// reads RA 0 as the value zero in the other forms.
HIRValue* EffectiveAddress(PPCHIRBuilder& f, uint32_t code, Addr addr) {
  const uint32_t ra = fields::RA(code);
  switch (addr) {
    case Addr::Idx: return IndexedEA(f, ra, fields::RB(code));
    case Addr::Disp: return DisplacedEA(f, ra, fields::SIMM(code));
    // In DS-form instructions the two low bits of the displacement field belong to the opcode, so
    // SIMM would yield a wrong offset.
    case Addr::DispDS: return DisplacedEA(f, ra, fields::DS(code));
    case Addr::Upd: return UpdateEA(f, ra, fields::SIMM(code));
    case Addr::UpdDS: return UpdateEA(f, ra, fields::DS(code));
    case Addr::UpdIdx:
      return EffectiveAddress32(f, f.Add(LoadGPR(f, ra), LoadGPR(f, fields::RB(code))));
  }
  return nullptr;
}

// The single load's widening is exact; the convert keeps NaN bits too.
HIRValue* SingleBitsToDouble(PPCHIRBuilder& f, HIRValue* w) {
  // The cast reinterprets the word as a float and does not convert its integer value: 0x3FC00000
  // becomes 1.5.
  return f.Convert(f.Cast(w, kF32), kF64, HIRRoundingMode::Nearest);
}

// The architecture's double-to-single store conversion: bits are selected,
// not rounded (values in the single denormal range are shifted into place).
// A conversion toward zero asks the backend for exactly that.
HIRValue* DoubleToSingleBits(PPCHIRBuilder& f, HIRValue* d) {
  // Toward zero drops the extra fraction bits: a value three quarters of the way from 1.0 to the
  // next single stores 0x3F800000, where rounding to nearest would store 0x3F800001.
  return f.Cast(f.Convert(d, kF32, HIRRoundingMode::ToZero), kI32);
}

// The path must fit the access type. Whole goes to a GPR unwidened and so needs kI64, and Single
// and Double are bit casts that need kI32 and kI64.
enum class LoadPath { Zero, Sign, Whole, Single, Double };

template <Addr addr, HIRTypeCode type, LoadPath path, bool swap = true>
int EmitLoad(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* ea = EffectiveAddress(f, i.code, addr);
  HIRValue* v = f.Load(ea, type);
  // The swap has to come before widening. On a little-endian host the bytes 12 34 load as 0x3412
  // and swap to 0x1234, whereas swapping the widened value would move them to the top of the
  // register and extend the wrong sign bit.
  if (swap && type != kI8) v = f.ByteSwap(v);
  switch (path) {
    case LoadPath::Zero: v = f.ZeroExtend(v, kI64); break;
    case LoadPath::Sign: v = f.SignExtend(v, kI64); break;
    case LoadPath::Whole: break;
    case LoadPath::Single: v = SingleBitsToDouble(f, v); break;
    case LoadPath::Double: v = f.Cast(v, kF64); break;
  }
  if (path == LoadPath::Single || path == LoadPath::Double) {
    f.WriteFPR(fields::RD(i.code), v);
  } else {
    f.WriteGPR(fields::RD(i.code), v);
  }
  // The address is written after the loaded value, so if RD and RA name the same GPR the address
  // is what stays.
  if (IsUpdate(addr)) f.WriteGPR(fields::RA(i.code), ea);
  return 0;
}

// Both Single and FloatWord store four bytes of an FPR, but Single converts the double to single
// format while FloatWord takes the low word unchanged.
enum class StorePath { Integer, Single, Double, FloatWord };

template <Addr addr, HIRTypeCode type, StorePath path, bool swap = true>
int EmitStore(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* ea = EffectiveAddress(f, i.code, addr);
  HIRValue* v = nullptr;
  const uint32_t rs = fields::RS(i.code);
  switch (path) {
    case StorePath::Integer:
      v = LoadGPR(f, rs);
      // Narrowing comes before the swap, so that the low bytes are the ones stored: sth of
      // 0x12345678 keeps 0x5678 and writes 56 78.
      if (type != kI64) v = f.Truncate(v, type);
      break;
    case StorePath::Single:
      v = DoubleToSingleBits(f, f.LoadContext(ppc_context::FPR(rs), kF64));
      break;
    case StorePath::Double: v = f.Cast(f.LoadContext(ppc_context::FPR(rs), kF64), kI64); break;
    case StorePath::FloatWord:
      // No numeric conversion takes place: this is the word that fctiw and fctiwz leave in the low
      // half of the register.
      v = f.Truncate(f.Cast(f.LoadContext(ppc_context::FPR(rs), kF64), kI64), kI32);
      break;
  }
  if (swap && type != kI8) v = f.ByteSwap(v);
  f.Store(ea, v);
  // The stored value was read before RA changes, which stack frames depend on: stwu r1,-16(r1)
  // with r1 = 0x1000 stores 0x1000 at 0xFF0 and then sets r1 to 0xFF0.
  if (IsUpdate(addr)) f.WriteGPR(fields::RA(i.code), ea);
  return 0;
}

// The reservation pair runs in builtins (ppc_reservation.h), which take the
// instruction word from the context and read and write the registers there.
template <HIRTypeCode type, bool store_conditional>
int EmitReservation(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  // The builtins come from the service, so without one the instruction is reported as
  // unimplemented.
  if (!f.service()) return InstrEmitUnimplemented(i.record->mnemonic);
  const uint32_t width = type == kI64 ? 8 : 4;
  // The instruction word is stored before the call because it is how the builtin learns which
  // registers to use. The context has one slot for it, so each reservation instruction sets it
  // anew.
  f.StoreContext(ppc_context::kBuiltinWord, f.LoadConstantUint64(i.code));
  f.CallExtern(store_conditional ? f.service()->store_conditional(width)
                                 : f.service()->load_and_reserve(width));
  return 0;
}

// sync and eieio share the same barrier, though the architecture asks less of eieio.
int EmitBarrier(PPCHIRBuilder& f, PPCDecodedInstruction&) {
  f.MemoryBarrier();
  return 0;
}

// Cache hints and isync have no effect of their own here, but they still leave a Nop in the HIR.
int EmitNop(PPCHIRBuilder& f, PPCDecodedInstruction&) {
  f.AppendInstruction(HIROpcode::Nop, 0);
  return 0;
}

int InstrEmit_dcbz(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  HIRValue* ea = IndexedEA(f, fields::RA(i.code), fields::RB(i.code));
  // An RD field of 1 marks the form that clears a 128-byte line, and other values clear 32 bytes.
  const int64_t size = fields::RD(i.code) == 1 ? 128 : 32;
  // size is a power of two, so -size is the mask that aligns the address down: 0x1234 becomes
  // 0x1220 for 32 bytes and 0x1200 for 128. The whole line is cleared, including bytes below the
  // given address.
  f.Memset(f.And(ea, f.LoadConstantInt64(-size)), f.LoadConstantInt8(0),
           f.LoadConstantInt64(size));
  return 0;
}

// The multiple-register and string instructions are bound to stubs under these names.
constexpr char kLmw[] = "lmw";
constexpr char kStmw[] = "stmw";
constexpr char kLswi[] = "lswi";
constexpr char kLswx[] = "lswx";
constexpr char kStswi[] = "stswi";
constexpr char kStswx[] = "stswx";

using LP = LoadPath;
using SP = StorePath;

// A row gives the address form, the width in memory and the path. The last argument is false for
// the byte-reversed forms, which skip the swap. Floating-point rows use kI32 or kI64 because
// ByteSwap is applied to the integer bits.
constexpr EmitterBinding kMemoryEmitters[] = {
    {"lbz", EmitLoad<Addr::Disp, kI8, LP::Zero>},
    {"lbzu", EmitLoad<Addr::Upd, kI8, LP::Zero>},
    {"lbzux", EmitLoad<Addr::UpdIdx, kI8, LP::Zero>},
    {"lbzx", EmitLoad<Addr::Idx, kI8, LP::Zero>},
    {"lha", EmitLoad<Addr::Disp, kI16, LP::Sign>},
    {"lhau", EmitLoad<Addr::Upd, kI16, LP::Sign>},
    {"lhaux", EmitLoad<Addr::UpdIdx, kI16, LP::Sign>},
    {"lhax", EmitLoad<Addr::Idx, kI16, LP::Sign>},
    {"lhz", EmitLoad<Addr::Disp, kI16, LP::Zero>},
    {"lhzu", EmitLoad<Addr::Upd, kI16, LP::Zero>},
    {"lhzux", EmitLoad<Addr::UpdIdx, kI16, LP::Zero>},
    {"lhzx", EmitLoad<Addr::Idx, kI16, LP::Zero>},
    {"lwa", EmitLoad<Addr::DispDS, kI32, LP::Sign>},
    {"lwaux", EmitLoad<Addr::UpdIdx, kI32, LP::Sign>},
    {"lwax", EmitLoad<Addr::Idx, kI32, LP::Sign>},
    {"lwz", EmitLoad<Addr::Disp, kI32, LP::Zero>},
    {"lwzu", EmitLoad<Addr::Upd, kI32, LP::Zero>},
    {"lwzux", EmitLoad<Addr::UpdIdx, kI32, LP::Zero>},
    {"lwzx", EmitLoad<Addr::Idx, kI32, LP::Zero>},
    {"ld", EmitLoad<Addr::DispDS, kI64, LP::Whole>},
    {"ldu", EmitLoad<Addr::UpdDS, kI64, LP::Whole>},
    {"ldux", EmitLoad<Addr::UpdIdx, kI64, LP::Whole>},
    {"ldx", EmitLoad<Addr::Idx, kI64, LP::Whole>},
    {"lhbrx", EmitLoad<Addr::Idx, kI16, LP::Zero, false>},
    {"lwbrx", EmitLoad<Addr::Idx, kI32, LP::Zero, false>},
    {"ldbrx", EmitLoad<Addr::Idx, kI64, LP::Whole, false>},
    {"stb", EmitStore<Addr::Disp, kI8, SP::Integer>},
    {"stbu", EmitStore<Addr::Upd, kI8, SP::Integer>},
    {"stbux", EmitStore<Addr::UpdIdx, kI8, SP::Integer>},
    {"stbx", EmitStore<Addr::Idx, kI8, SP::Integer>},
    {"sth", EmitStore<Addr::Disp, kI16, SP::Integer>},
    {"sthu", EmitStore<Addr::Upd, kI16, SP::Integer>},
    {"sthux", EmitStore<Addr::UpdIdx, kI16, SP::Integer>},
    {"sthx", EmitStore<Addr::Idx, kI16, SP::Integer>},
    {"stw", EmitStore<Addr::Disp, kI32, SP::Integer>},
    {"stwu", EmitStore<Addr::Upd, kI32, SP::Integer>},
    {"stwux", EmitStore<Addr::UpdIdx, kI32, SP::Integer>},
    {"stwx", EmitStore<Addr::Idx, kI32, SP::Integer>},
    {"std", EmitStore<Addr::DispDS, kI64, SP::Integer>},
    {"stdu", EmitStore<Addr::UpdDS, kI64, SP::Integer>},
    {"stdux", EmitStore<Addr::UpdIdx, kI64, SP::Integer>},
    {"stdx", EmitStore<Addr::Idx, kI64, SP::Integer>},
    {"sthbrx", EmitStore<Addr::Idx, kI16, SP::Integer, false>},
    {"stwbrx", EmitStore<Addr::Idx, kI32, SP::Integer, false>},
    {"stdbrx", EmitStore<Addr::Idx, kI64, SP::Integer, false>},
    {"lfd", EmitLoad<Addr::Disp, kI64, LP::Double>},
    {"lfdu", EmitLoad<Addr::Upd, kI64, LP::Double>},
    {"lfdux", EmitLoad<Addr::UpdIdx, kI64, LP::Double>},
    {"lfdx", EmitLoad<Addr::Idx, kI64, LP::Double>},
    {"lfs", EmitLoad<Addr::Disp, kI32, LP::Single>},
    {"lfsu", EmitLoad<Addr::Upd, kI32, LP::Single>},
    {"lfsux", EmitLoad<Addr::UpdIdx, kI32, LP::Single>},
    {"lfsx", EmitLoad<Addr::Idx, kI32, LP::Single>},
    {"stfd", EmitStore<Addr::Disp, kI64, SP::Double>},
    {"stfdu", EmitStore<Addr::Upd, kI64, SP::Double>},
    {"stfdux", EmitStore<Addr::UpdIdx, kI64, SP::Double>},
    {"stfdx", EmitStore<Addr::Idx, kI64, SP::Double>},
    {"stfiwx", EmitStore<Addr::Idx, kI32, SP::FloatWord>},
    {"stfs", EmitStore<Addr::Disp, kI32, SP::Single>},
    {"stfsu", EmitStore<Addr::Upd, kI32, SP::Single>},
    {"stfsux", EmitStore<Addr::UpdIdx, kI32, SP::Single>},
    {"stfsx", EmitStore<Addr::Idx, kI32, SP::Single>},
    {"lwarx", EmitReservation<kI32, false>},
    {"ldarx", EmitReservation<kI64, false>},
    {"stwcx", EmitReservation<kI32, true>},
    {"stdcx", EmitReservation<kI64, true>},
    {"dcbz", InstrEmit_dcbz},
    {"sync", EmitBarrier},
    {"eieio", EmitBarrier},
    {"dcbf", EmitNop},
    {"dcbst", EmitNop},
    {"dcbt", EmitNop},
    {"dcbtst", EmitNop},
    {"icbi", EmitNop},
    {"isync", EmitNop},
    {"lmw", InstrEmitStub<kLmw>},
    {"stmw", InstrEmitStub<kStmw>},
    {"lswi", InstrEmitStub<kLswi>},
    {"lswx", InstrEmitStub<kLswx>},
    {"stswi", InstrEmitStub<kStswi>},
    {"stswx", InstrEmitStub<kStswx>},
};

}  // namespace

void RegisterMemoryEmitters() { BindEmitters(kMemoryEmitters); }

}  // namespace cvr::cpu::frontend
