// The opcode methods: each appends its instruction, or answers an existing
// value or a new constant when the operands allow. A fold must give what
// the backend's code for the unfolded instruction would compute.

#include <cfloat>
#include <cmath>

#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::hir {

namespace {

// Turns builder calls into HIR: a call appends an instruction, or answers an operand or a new
// constant when the result is already known. Methods with a result go through AppendUnary,
// AppendBinary or AppendTernary, or build the destination themselves when an operand is not a
// value. Control methods append and then call EndBlock; the conditional ones first settle a
// constant condition, apart from ReturnTrue. Folding works on a stack copy, because an operand may
// be shared with other instructions, and CopyValue then gives the builder its own value. A fold
// that answers false falls back to the append. Operand types are not compared here, so callers
// must pass matching ones.
uint16_t TypeFlags(HIRTypeCode type) { return static_cast<uint16_t>(type); }

// All bits of the constant's width clear (a float -0.0 is not).
bool IsAllBitsZero(const HIRValue* v) {
  // A value known only at run time never counts as zero, so callers keep the instruction.
  if (!v->IsConstant()) return false;
  switch (v->type) {
    // Floats are compared by their bits: -0.0f is 0x80000000, and an And with it still lets the
    // sign bit through, so it must not pass as zero.
    case HIRTypeCode::F32: return v->constant.u32 == 0;
    case HIRTypeCode::F64: return v->constant.u64 == 0;
    default: return v->IsConstantZero();
  }
}

// x + z == x for every x: integer zero, float -0.0 (+0.0 + -0.0 is +0.0),
// and -0.0 in every lane of a vector.
bool IsAdditiveIdentity(const HIRValue* v) {
  if (!v->IsConstant()) return false;
  switch (v->type) {
    // +0.0 is no identity: -0.0 + +0.0 gives +0.0, so answering the other operand would flip the
    // sign of a zero.
    case HIRTypeCode::F32: return v->constant.u32 == 0x80000000u;
    case HIRTypeCode::F64: return v->constant.u64 == 0x8000000000000000ull;
    // Vector lanes get the float rule, so a vector of all zero bits is not an identity. A single
    // lane with other bits rules out the whole vector.
    case HIRTypeCode::V128:
      for (uint32_t lane : v->constant.v128.u32) {
        if (lane != 0x80000000u) return false;
      }
      return true;
    default: return v->IsConstantZero();
  }
}

// a * b computed without rounding, so fused and separate multiply-add agree
// once the product is folded.
template <typename T>
bool ProductIsExact(T a, T b, T p) {
  // Catches overflow to infinity and NaN, including zero times infinity, before the tests below
  // rely on p being a number.
  if (!std::isfinite(p)) return false;
  // A zero product is exact only if a factor is zero. With floats, 1e-30f * 1e-30f underflows to
  // 0, while a fused multiply-add would still see the tiny product.
  if (p == 0) return a == 0 || b == 0;
  const T min_normal = sizeof(T) == 4 ? T(FLT_MIN) : T(DBL_MIN);
  // A subnormal product has fewer significant bits, and its error can be too small for the fma
  // below to show, so it counts as inexact.
  if (std::fabs(p) < min_normal) return false;
  // The fma rounds only once, so it yields the rounding error of p: 1.5f * 2.0f = 3.0f leaves 0
  // and passes, while 0.1f * 0.1f leaves a remainder and fails.
  return std::fma(a, b, -p) == 0;
}

// Multiplies two constants into *out, which starts as a copy of a and so takes its type. F32 and
// F64 must first pass the exactness test; other types go straight to MulConstant, which may also
// decline. On false, the caller must ignore *out. b is read through the union member that matches
// a's type, so both must have the same type.
bool FoldProduct(const HIRValue* a, const HIRValue* b, HIRValue* out) {
  *out = *a;
  if (a->type == HIRTypeCode::F32 &&
      !ProductIsExact(a->constant.f32, b->constant.f32, a->constant.f32 * b->constant.f32)) {
    return false;
  }
  if (a->type == HIRTypeCode::F64 &&
      !ProductIsExact(a->constant.f64, b->constant.f64, a->constant.f64 * b->constant.f64)) {
    return false;
  }
  return out->MulConstant(b);
}

}  // namespace

// -- Shapes ------------------------------------------------------------------

HIRValue* HIRBuilder::AppendUnary(HIROpcode opcode, uint16_t flags, HIRTypeCode dest_type,
                                  HIRValue* a) {
  // The caller chooses the result type, since it can differ from the operand's, as for IsTrue,
  // which turns a value of another type into an I8.
  HIRValue* dest = NewValue(dest_type);
  HIRInstruction* i = AppendInstruction(opcode, flags, dest);
  i->SetSrc1(a);
  return dest;
}

// Appends a two-operand instruction without looking for a fold: a method that can simplify must do
// so before it gets here. Operand order is kept, which matters for Sub, shifts and the NaN rule of
// Max and Min.
HIRValue* HIRBuilder::AppendBinary(HIROpcode opcode, uint16_t flags, HIRTypeCode dest_type,
                                   HIRValue* a, HIRValue* b) {
  HIRValue* dest = NewValue(dest_type);
  HIRInstruction* i = AppendInstruction(opcode, flags, dest);
  i->SetSrc1(a);
  // SetSrc2 enters the instruction in b's use list as well, so passing the same value twice gives
  // it two uses.
  i->SetSrc2(b);
  return dest;
}

HIRValue* HIRBuilder::AppendTernary(HIROpcode opcode, uint16_t flags, HIRTypeCode dest_type,
                                    HIRValue* a, HIRValue* b, HIRValue* c) {
  HIRValue* dest = NewValue(dest_type);
  HIRInstruction* i = AppendInstruction(opcode, flags, dest);
  i->SetSrc1(a);
  i->SetSrc2(b);
  i->SetSrc3(c);
  return dest;
}

// -- Control -----------------------------------------------------------------

void HIRBuilder::Trap(uint16_t trap_type) {
  // The append comes before EndBlock, so the trap is the last instruction of its block and
  // whatever is appended next goes into a new one.
  AppendInstruction(HIROpcode::Trap, trap_type);
  EndBlock();
}

// A constant condition is settled now: true becomes a plain Trap(0), which ends the block, and
// false appends nothing and leaves the block open. A caller can't count on a new block having
// begun after this call.
void HIRBuilder::TrapTrue(HIRValue* cond) {
  if (cond->IsConstant()) {
    if (cond->IsConstantTrue()) Trap(0);
    return;
  }
  AppendInstruction(HIROpcode::TrapTrue, 0)->SetSrc1(cond);
  EndBlock();
}

void HIRBuilder::DebugBreak() {
  AppendInstruction(HIROpcode::DebugBreak, 0);
  EndBlock();
}

// Folds like TrapTrue: constant true becomes DebugBreak, constant false leaves no trace.
void HIRBuilder::DebugBreakTrue(HIRValue* cond) {
  if (cond->IsConstant()) {
    if (cond->IsConstantTrue()) DebugBreak();
    return;
  }
  AppendInstruction(HIROpcode::DebugBreakTrue, 0)->SetSrc1(cond);
  EndBlock();
}

void HIRBuilder::Call(cvr::cpu::Function* function, uint16_t flags) {
  // The function is a symbol and not an HIRValue, so it is written straight into the operand and
  // no use list knows of it. Null is stored as it comes.
  AppendInstruction(HIROpcode::Call, flags)->src1.symbol = function;
  EndBlock();
}

// With a constant true condition this becomes Call with the same flags, so a tail flag is not
// lost.
void HIRBuilder::CallTrue(HIRValue* cond, cvr::cpu::Function* function, uint16_t flags) {
  if (cond->IsConstant()) {
    if (cond->IsConstantTrue()) Call(function, flags);
    return;
  }
  HIRInstruction* i = AppendInstruction(HIROpcode::CallTrue, flags);
  i->SetSrc1(cond);
  // The condition occupies src1, so the function sits in src2 here, while Call and CallExtern keep
  // it in src1.
  i->src2.symbol = function;
  EndBlock();
}

void HIRBuilder::CallIndirect(HIRValue* target, uint16_t flags) {
  AppendInstruction(HIROpcode::CallIndirect, flags)->SetSrc1(target);
  EndBlock();
}

// The target is src2 here but src1 in the CallIndirect that a constant true condition turns into.
// Code that looks for the target must check the opcode first.
void HIRBuilder::CallIndirectTrue(HIRValue* cond, HIRValue* target, uint16_t flags) {
  if (cond->IsConstant()) {
    if (cond->IsConstantTrue()) CallIndirect(target, flags);
    return;
  }
  HIRInstruction* i = AppendInstruction(HIROpcode::CallIndirectTrue, flags);
  i->SetSrc1(cond);
  i->SetSrc2(target);
  EndBlock();
}

void HIRBuilder::CallExtern(cvr::cpu::Function* function) {
  AppendInstruction(HIROpcode::CallExtern, 0)->src1.symbol = function;
  EndBlock();
}

void HIRBuilder::Return() {
  AppendInstruction(HIROpcode::Return, 0);
  EndBlock();
}

// Ends the block even when the condition is a constant false, unlike the conditional traps, calls
// and branches.
void HIRBuilder::ReturnTrue(HIRValue* cond) {
  // Not folded: the backend has a sequence for a constant condition.
  AppendInstruction(HIROpcode::ReturnTrue, 0)->SetSrc1(cond);
  EndBlock();
}

void HIRBuilder::Branch(HIRLabel* label, uint16_t flags) {
  // Only the label pointer is stored, so a forward branch may name a label that is placed later.
  // No edge between blocks is linked by this.
  AppendInstruction(HIROpcode::Branch, flags)->src1.label = label;
  EndBlock();
}

// Branches to a block rather than a label. The block's first label is reused, and one is made only
// if it has none, so repeated branches to a block don't pile up labels. kHIRBranchToBlock marks
// the instruction as this kind.
void HIRBuilder::BranchToBlock(HIRBlock* block) {
  HIRLabel* label = block->label_head;
  if (!label) {
    label = CreateLabel();
    PlaceLabel(label, block);
  }
  Branch(label, kHIRBranchToBlock);
}

// A constant true condition leaves a plain Branch with the same flags. A constant false one
// appends nothing, and the code after it continues in the same block.
void HIRBuilder::BranchTrue(HIRValue* cond, HIRLabel* label, uint16_t flags) {
  if (cond->IsConstant()) {
    if (cond->IsConstantTrue()) Branch(label, flags);
    return;
  }
  HIRInstruction* i = AppendInstruction(HIROpcode::BranchTrue, flags);
  i->SetSrc1(cond);
  i->src2.label = label;
  EndBlock();
}

void HIRBuilder::BranchFalse(HIRValue* cond, HIRLabel* label, uint16_t flags) {
  if (cond->IsConstant()) {
    // Mirror of BranchTrue: here constant false takes the branch and constant true drops it.
    if (cond->IsConstantFalse()) Branch(label, flags);
    return;
  }
  HIRInstruction* i = AppendInstruction(HIROpcode::BranchFalse, flags);
  i->SetSrc1(cond);
  i->src2.label = label;
  EndBlock();
}

// -- Without a result ------------------------------------------------------------

void HIRBuilder::SetReturnAddress(HIRValue* value) {
  AppendInstruction(HIROpcode::SetReturnAddress, 0)->SetSrc1(value);
}

void HIRBuilder::StoreContext(size_t offset, HIRValue* value) {
  HIRInstruction* i = AppendInstruction(HIROpcode::StoreContext, 0);
  // The offset is a plain number in src1, in the same place as in LoadContext; only the stored
  // value enters a use list.
  i->src1.offset = offset;
  i->SetSrc2(value);
}

void HIRBuilder::Store(HIRValue* address, HIRValue* value, uint16_t flags) {
  HIRInstruction* i = AppendInstruction(HIROpcode::Store, flags);
  i->SetSrc1(address);
  i->SetSrc2(value);
}

// The local is itself an HIRValue, as AllocLocal returns it, so it goes through SetSrc1 and its
// use list counts stores as well as loads.
void HIRBuilder::StoreLocal(HIRValue* local, HIRValue* value) {
  HIRInstruction* i = AppendInstruction(HIROpcode::StoreLocal, 0);
  i->SetSrc1(local);
  i->SetSrc2(value);
}

void HIRBuilder::Memset(HIRValue* address, HIRValue* value, HIRValue* length) {
  HIRInstruction* i = AppendInstruction(HIROpcode::Memset, 0);
  i->SetSrc1(address);
  i->SetSrc2(value);
  i->SetSrc3(length);
}

void HIRBuilder::Prefetch(HIRValue* address, size_t length) {
  HIRInstruction* i = AppendInstruction(HIROpcode::Prefetch, 0);
  i->SetSrc1(address);
  // The length is a number fixed when the code is built, not a value, so it is kept in the
  // operand's offset field. Memset, by contrast, takes its length as a value.
  i->src2.offset = length;
}

void HIRBuilder::MemoryBarrier() { AppendInstruction(HIROpcode::MemoryBarrier, 0); }

// -- Constants -----------------------------------------------------------------

HIRValue* HIRBuilder::LoadZero(HIRTypeCode type) { return NewConstant(type); }

// Each of these methods makes a value and fills it through the SetConstant overload for its C++
// type, without appending an instruction. The HIR type has no sign, so the int8_t and uint8_t
// versions both give I8. Every call makes a new value, and two equal constants are therefore
// different pointers.
#define CVR_HIR_CONSTANT(method, ctype, hirtype) \
  HIRValue* HIRBuilder::method(ctype value) {    \
    HIRValue* v = NewValue(hirtype);             \
    v->SetConstant(value);                       \
    return v;                                    \
  }
CVR_HIR_CONSTANT(LoadConstantInt8, int8_t, HIRTypeCode::I8)
CVR_HIR_CONSTANT(LoadConstantUint8, uint8_t, HIRTypeCode::I8)
CVR_HIR_CONSTANT(LoadConstantInt16, int16_t, HIRTypeCode::I16)
CVR_HIR_CONSTANT(LoadConstantUint16, uint16_t, HIRTypeCode::I16)
CVR_HIR_CONSTANT(LoadConstantInt32, int32_t, HIRTypeCode::I32)
CVR_HIR_CONSTANT(LoadConstantUint32, uint32_t, HIRTypeCode::I32)
CVR_HIR_CONSTANT(LoadConstantInt64, int64_t, HIRTypeCode::I64)
CVR_HIR_CONSTANT(LoadConstantUint64, uint64_t, HIRTypeCode::I64)
CVR_HIR_CONSTANT(LoadConstantFloat32, float, HIRTypeCode::F32)
CVR_HIR_CONSTANT(LoadConstantFloat64, double, HIRTypeCode::F64)
CVR_HIR_CONSTANT(LoadConstantVec128, const vec128_s&, HIRTypeCode::V128)
#undef CVR_HIR_CONSTANT

// -- Conversions -------------------------------------------------------------------
// None of these reaches the backend with a constant operand: its sequences
// read the source from a register.

HIRValue* HIRBuilder::Assign(HIRValue* a) {
  if (a->IsConstant()) return a;
  // A non-constant gets a new value with its own defining instruction, not an alias of a.
  return AppendUnary(HIROpcode::Assign, 0, a->type, a);
}

// Gives a the other type. CastConstant reports no failure, so a constant is always folded and only
// run-time values reach the append.
HIRValue* HIRBuilder::Cast(HIRValue* a, HIRTypeCode type) {
  if (a->type == type) return a;
  if (a->IsConstant()) {
    // The change is made on a copy, since other instructions may hold a. The copy dies on return,
    // so CopyValue has to produce the value that is handed out.
    HIRValue folded = *a;
    folded.CastConstant(type);
    return CopyValue(&folded);
  }
  return AppendUnary(HIROpcode::Cast, 0, type, a);
}

// Shared path of ZeroExtend, SignExtend and Truncate; the member pointer names the HIRValue method
// that folds for that opcode. An equal type answers a itself. If the fold declines, its copy is
// dropped and the instruction is appended with the untouched a.
HIRValue* HIRBuilder::ConvertOrFold(HIROpcode opcode, uint16_t flags, HIRValue* a,
                                    HIRTypeCode type, bool (HIRValue::*fold)(HIRTypeCode)) {
  if (a->type == type) return a;
  if (a->IsConstant()) {
    HIRValue folded = *a;
    if ((folded.*fold)(type)) return CopyValue(&folded);
  }
  return AppendUnary(opcode, flags, type, a);
}

HIRValue* HIRBuilder::ZeroExtend(HIRValue* a, HIRTypeCode type) {
  return ConvertOrFold(HIROpcode::ZeroExtend, 0, a, type, &HIRValue::ZeroExtendConstant);
}

HIRValue* HIRBuilder::SignExtend(HIRValue* a, HIRTypeCode type) {
  return ConvertOrFold(HIROpcode::SignExtend, 0, a, type, &HIRValue::SignExtendConstant);
}

HIRValue* HIRBuilder::Truncate(HIRValue* a, HIRTypeCode type) {
  return ConvertOrFold(HIROpcode::Truncate, 0, a, type, &HIRValue::TruncateConstant);
}

// Stays apart from ConvertOrFold because its fold also needs the rounding mode. The same mode goes
// into the flags, so that the appended form rounds as the fold would.
HIRValue* HIRBuilder::Convert(HIRValue* a, HIRTypeCode type, HIRRoundingMode round_mode) {
  if (a->type == type) return a;
  if (a->IsConstant()) {
    HIRValue folded = *a;
    if (folded.ConvertConstant(type, round_mode)) return CopyValue(&folded);
  }
  return AppendUnary(HIROpcode::Convert, static_cast<uint16_t>(round_mode), type, a);
}

// The type stays that of a: this rounds within the type and has no equal-type shortcut.
HIRValue* HIRBuilder::Round(HIRValue* a, HIRRoundingMode mode) {
  if (a->IsConstant()) {
    HIRValue folded = *a;
    if (folded.RoundConstant(mode)) return CopyValue(&folded);
  }
  return AppendUnary(HIROpcode::Round, static_cast<uint16_t>(mode), a->type, a);
}

// The result keeps a's type although its lanes change meaning. The arithmetic flags fill the flags
// word alone, as no part type is passed.
HIRValue* HIRBuilder::VectorConvertI2F(HIRValue* a, uint16_t arithmetic_flags) {
  return AppendUnary(HIROpcode::VectorConvertI2F, arithmetic_flags, a->type, a);
}

HIRValue* HIRBuilder::VectorConvertF2I(HIRValue* a, uint16_t arithmetic_flags) {
  return AppendUnary(HIROpcode::VectorConvertF2I, arithmetic_flags, a->type, a);
}

// -- Loads ---------------------------------------------------------------------------

HIRValue* HIRBuilder::LoadVectorShl(HIRValue* shift) {
  return AppendUnary(HIROpcode::LoadVectorShl, 0, HIRTypeCode::V128, shift);
}

HIRValue* HIRBuilder::LoadVectorShr(HIRValue* shift) {
  return AppendUnary(HIROpcode::LoadVectorShr, 0, HIRTypeCode::V128, shift);
}

// There is no source operand, so AppendUnary doesn't fit. Each call appends its own read, and two
// reads are never merged.
HIRValue* HIRBuilder::LoadClock() {
  HIRValue* dest = NewValue(HIRTypeCode::I64);
  AppendInstruction(HIROpcode::LoadClock, 0, dest);
  return dest;
}

HIRValue* HIRBuilder::LoadLocal(HIRValue* local) {
  // The result type comes from the local, so a load can't disagree with the type it was allocated
  // with.
  return AppendUnary(HIROpcode::LoadLocal, 0, local->type, local);
}

// The caller must give the type, because an offset carries none. Earlier loads or stores of the
// same offset are not looked up.
HIRValue* HIRBuilder::LoadContext(size_t offset, HIRTypeCode type) {
  HIRValue* dest = NewValue(type);
  AppendInstruction(HIROpcode::LoadContext, 0, dest)->src1.offset = offset;
  return dest;
}

HIRValue* HIRBuilder::Load(HIRValue* address, HIRTypeCode type, uint16_t flags) {
  return AppendUnary(HIROpcode::Load, flags, type, address);
}

// -- Selection and comparison -----------------------------------------------------------

HIRValue* HIRBuilder::Max(HIRValue* a, HIRValue* b) {
  // Vectors are left to the instruction, since the switch has no case that compares lane by lane.
  // The fold answers a or b itself and creates no new value.
  if (a->IsConstant() && b->IsConstant() && a->type != HIRTypeCode::V128) {
    // vmaxss/vmaxsd answer the second operand on NaN and on two zeros.
    switch (a->type) {
      // The strict > matters: with a NaN on either side it is false and b is answered. With >=, a
      // = -0.0 and b = +0.0 would give a, where the instruction gives b.
      case HIRTypeCode::F32: return a->constant.f32 > b->constant.f32 ? a : b;
      case HIRTypeCode::F64: return a->constant.f64 > b->constant.f64 ? a : b;
      default: return a->IntegerValue() >= b->IntegerValue() ? a : b;
    }
  }
  return AppendBinary(HIROpcode::Max, 0, a->type, a, b);
}

HIRValue* HIRBuilder::Min(HIRValue* a, HIRValue* b) {
  if (a->IsConstant() && b->IsConstant() && a->type != HIRTypeCode::V128) {
    switch (a->type) {
      // The same rule as in Max: NaN and two zeros make < false and answer b.
      case HIRTypeCode::F32: return a->constant.f32 < b->constant.f32 ? a : b;
      case HIRTypeCode::F64: return a->constant.f64 < b->constant.f64 ? a : b;
      default: return a->IntegerValue() < b->IntegerValue() ? a : b;
    }
  }
  return AppendBinary(HIROpcode::Min, 0, a->type, a, b);
}

HIRValue* HIRBuilder::VectorMax(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                                uint16_t arithmetic_flags) {
  // The part type goes in the high byte and the arithmetic flags in the low byte, the reverse of
  // VectorAdd. With part type 2 and flags 1 this gives 0x0201, where VectorAdd gives 0x0102, so
  // readers of the flags must know the opcode.
  uint16_t flags = static_cast<uint16_t>(TypeFlags(part_type) << 8 | arithmetic_flags);
  return AppendBinary(HIROpcode::VectorMax, flags, a->type, a, b);
}

HIRValue* HIRBuilder::VectorMin(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                                uint16_t arithmetic_flags) {
  uint16_t flags = static_cast<uint16_t>(TypeFlags(part_type) << 8 | arithmetic_flags);
  return AppendBinary(HIROpcode::VectorMin, flags, a->type, a, b);
}

// A scalar condition picks a when true, while a vector mask picks b where its bits are set, so the
// two forms read their operands in opposite senses.
HIRValue* HIRBuilder::Select(HIRValue* cond, HIRValue* a, HIRValue* b) {
  if (cond->IsConstant()) {
    if (cond->type != HIRTypeCode::V128) return cond->IsConstantTrue() ? a : b;
    // A vector mask takes b where its bits are set and a where clear.
    if (cond->IsConstantZero()) return a;
    // A constant mask with mixed bits needs parts of both inputs and goes on to the append.
    if (cond->IsConstantAllBitsOne()) return b;
  }
  return AppendTernary(HIROpcode::Select, 0, a->type, cond, a, b);
}

// Tests bits, not numeric value: a constant -0.0 has its sign bit set and folds to 1, though it
// compares equal to zero. The result is I8 whatever the type of a.
HIRValue* HIRBuilder::IsTrue(HIRValue* a) {
  // The backend's is_true/is_false test every bit of the value.
  if (a->IsConstant()) return LoadConstantInt8(a->IsConstantAnyBitSet() ? 1 : 0);
  return AppendUnary(HIROpcode::IsTrue, 0, HIRTypeCode::I8, a);
}

HIRValue* HIRBuilder::IsFalse(HIRValue* a) {
  if (a->IsConstant()) return LoadConstantInt8(a->IsConstantAnyBitSet() ? 0 : 1);
  return AppendUnary(HIROpcode::IsFalse, 0, HIRTypeCode::I8, a);
}

HIRValue* HIRBuilder::Compare(HIROpcode opcode, HIRValue* a, HIRValue* b) {
  // Two constants fold; V128 compares answer 0 (the compare opcodes have no
  // vector form).
  if (a->IsConstant() && b->IsConstant()) {
    // The opcode's descriptor tells CompareConstants which relation to test, so one method serves
    // the compare opcodes.
    return LoadConstantInt8(a->CompareConstants(OpcodeDescriptor(opcode), b) ? 1 : 0);
  }
  // With a single constant the operands keep their order, even when the constant is on the left.
  return AppendBinary(opcode, 0, HIRTypeCode::I8, a, b);
}

HIRValue* HIRBuilder::DidSaturate(HIRValue* a) {
  return AppendUnary(HIROpcode::DidSaturate, 0, HIRTypeCode::I8, a);
}

// The result has a's type and not the I8 of Compare: the outcome is a vector. Constants are not
// folded.
HIRValue* HIRBuilder::VectorCompare(HIROpcode opcode, HIRValue* a, HIRValue* b,
                                    HIRTypeCode part_type) {
  return AppendBinary(opcode, TypeFlags(part_type), a->type, a, b);
}

// -- Arithmetic --------------------------------------------------------------------------

HIRValue* HIRBuilder::Add(HIRValue* a, HIRValue* b) {
  // The identity tests come first because they need only one constant. Integer x + 0 and float x +
  // -0.0 answer x, while float x + +0.0 is appended, as it turns -0.0 into +0.0.
  if (IsAdditiveIdentity(a)) return b;
  if (IsAdditiveIdentity(b)) return a;
  if (a->IsConstant() && b->IsConstant()) {
    HIRValue folded = *a;
    // AddConstant may decline, in which case two constants are appended like any other operands.
    if (folded.AddConstant(b)) return CopyValue(&folded);
  }
  return AppendBinary(HIROpcode::Add, 0, a->type, a, b);
}

// Only the sum comes back, and nothing is folded, not even for a constant zero carry.
HIRValue* HIRBuilder::AddWithCarry(HIRValue* a, HIRValue* b, HIRValue* carry) {
  return AppendTernary(HIROpcode::AddCarry, 0, a->type, a, b, carry);
}

HIRValue* HIRBuilder::VectorAdd(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                                uint16_t arithmetic_flags) {
  // The part type is in the low byte and the arithmetic flags in the high byte; VectorSub and
  // VectorAverage use the same layout.
  uint16_t flags = static_cast<uint16_t>(TypeFlags(part_type) | arithmetic_flags << 8);
  return AppendBinary(HIROpcode::VectorAdd, flags, a->type, a, b);
}

// Appended as given, even for two constants or a zero. MulSub therefore still ends in a Sub
// instruction after folding its product, while MulAdd can end in a single constant.
HIRValue* HIRBuilder::Sub(HIRValue* a, HIRValue* b) {
  return AppendBinary(HIROpcode::Sub, 0, a->type, a, b);
}

HIRValue* HIRBuilder::VectorSub(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                                uint16_t arithmetic_flags) {
  uint16_t flags = static_cast<uint16_t>(TypeFlags(part_type) | arithmetic_flags << 8);
  return AppendBinary(HIROpcode::VectorSub, flags, a->type, a, b);
}

HIRValue* HIRBuilder::Mul(HIRValue* a, HIRValue* b) {
  return AppendBinary(HIROpcode::Mul, 0, a->type, a, b);
}

HIRValue* HIRBuilder::MulHi(HIRValue* a, HIRValue* b, uint16_t flags) {
  return AppendBinary(HIROpcode::MulHi, flags, a->type, a, b);
}

// A constant zero divisor gets no special treatment here; the result is whatever the backend's
// division gives.
HIRValue* HIRBuilder::Div(HIRValue* a, HIRValue* b, uint16_t flags) {
  return AppendBinary(HIROpcode::Div, flags, a->type, a, b);
}

HIRValue* HIRBuilder::MulAdd(HIRValue* a, HIRValue* b, HIRValue* c) {
  // The product folds only when it is exact: the host may or may not fuse
  // the multiply with the add, and vectors are never folded.
  if (a->IsConstant() && b->IsConstant()) {
    HIRValue product;
    // Add gets a further chance to fold. With a = 1.5 and b = 2.0 the product is 3.0 and an Add
    // with c remains; with a = -0.0 and b = 1.0 it is -0.0, the identity, and c itself is
    // answered.
    if (FoldProduct(a, b, &product)) return Add(CopyValue(&product), c);
  }
  return AppendTernary(HIROpcode::MulAdd, 0, a->type, a, b, c);
}

// Follows the rule of MulAdd: an inexact product keeps the three operands together, so rounding is
// left to the backend's sequence.
HIRValue* HIRBuilder::MulSub(HIRValue* a, HIRValue* b, HIRValue* c) {
  if (a->IsConstant() && b->IsConstant()) {
    HIRValue product;
    if (FoldProduct(a, b, &product)) return Sub(CopyValue(&product), c);
  }
  return AppendTernary(HIROpcode::MulSub, 0, a->type, a, b, c);
}

// None of the unary operations from here to Log2 folds a constant. The result keeps a's type, so
// the same methods take scalars and vectors.
HIRValue* HIRBuilder::Neg(HIRValue* a) { return AppendUnary(HIROpcode::Neg, 0, a->type, a); }
HIRValue* HIRBuilder::Abs(HIRValue* a) { return AppendUnary(HIROpcode::Abs, 0, a->type, a); }
HIRValue* HIRBuilder::Sqrt(HIRValue* a) { return AppendUnary(HIROpcode::Sqrt, 0, a->type, a); }
HIRValue* HIRBuilder::RSqrt(HIRValue* a) { return AppendUnary(HIROpcode::RSqrt, 0, a->type, a); }
HIRValue* HIRBuilder::Pow2(HIRValue* a) { return AppendUnary(HIROpcode::Pow2, 0, a->type, a); }
HIRValue* HIRBuilder::Log2(HIRValue* a) { return AppendUnary(HIROpcode::Log2, 0, a->type, a); }

// The operands are vectors but the result is a single F32, so the type can't be taken from a.
HIRValue* HIRBuilder::DotProduct3(HIRValue* a, HIRValue* b) {
  return AppendBinary(HIROpcode::DotProduct3, 0, HIRTypeCode::F32, a, b);
}

HIRValue* HIRBuilder::DotProduct4(HIRValue* a, HIRValue* b) {
  return AppendBinary(HIROpcode::DotProduct4, 0, HIRTypeCode::F32, a, b);
}

// -- Logic and shifts ---------------------------------------------------------------------

HIRValue* HIRBuilder::And(HIRValue* a, HIRValue* b) {
  // a == b compares pointers: it finds the same value passed twice, not two constants with equal
  // bits. A zero operand is itself the answer, so no new constant is made.
  if (a == b || IsAllBitsZero(a)) return a;
  if (IsAllBitsZero(b)) return b;
  return AppendBinary(HIROpcode::And, 0, a->type, a, b);
}

HIRValue* HIRBuilder::Or(HIRValue* a, HIRValue* b) {
  if (a == b) return a;
  // Zero bits add nothing to an Or, so the other operand is the answer, the reverse of And.
  if (IsAllBitsZero(a)) return b;
  if (IsAllBitsZero(b)) return a;
  return AppendBinary(HIROpcode::Or, 0, a->type, a, b);
}

HIRValue* HIRBuilder::Xor(HIRValue* a, HIRValue* b) {
  // The same value on both sides gives zero whatever it holds at run time, so code that clears a
  // register this way leaves a constant. A zero operand is not looked for.
  if (a == b) return LoadZero(a->type);
  return AppendBinary(HIROpcode::Xor, 0, a->type, a, b);
}

HIRValue* HIRBuilder::Not(HIRValue* a) {
  if (a->IsConstant()) {
    HIRValue folded = *a;
    if (folded.NotConstant()) return CopyValue(&folded);
  }
  return AppendUnary(HIROpcode::Not, 0, a->type, a);
}

namespace {
// The integer test keeps a float or vector constant from being taken for a shift count.
bool IsZeroAmount(const HIRValue* amount) {
  return amount->IsConstant() && IsIntegerType(amount->type) && amount->IsConstantZero();
}
}  // namespace

// Common path of the scalar shifts and RotateLeft. Amount zero answers a; any other amount is
// passed as I8, and a constant one goes through the Truncate fold. Amounts beyond the operand's
// width are neither masked nor rejected here.
HIRValue* HIRBuilder::AppendShift(HIROpcode opcode, HIRValue* a, HIRValue* amount) {
  if (IsZeroAmount(amount)) return a;
  // The zero test above has already run on the full width. A constant I32 amount of 0x100 is not
  // zero there, narrows to 0 here, and the instruction is still appended.
  if (amount->type != HIRTypeCode::I8) amount = Truncate(amount, HIRTypeCode::I8);
  return AppendBinary(opcode, 0, a->type, a, amount);
}

HIRValue* HIRBuilder::Shl(HIRValue* a, HIRValue* amount) {
  return AppendShift(HIROpcode::Shl, a, amount);
}

HIRValue* HIRBuilder::Shr(HIRValue* a, HIRValue* amount) {
  return AppendShift(HIROpcode::Shr, a, amount);
}

HIRValue* HIRBuilder::Sha(HIRValue* a, HIRValue* amount) {
  return AppendShift(HIROpcode::Sha, a, amount);
}

HIRValue* HIRBuilder::RotateLeft(HIRValue* a, HIRValue* amount) {
  return AppendShift(HIROpcode::RotateLeft, a, amount);
}

// Testing n first avoids making a constant that AppendShift would only discard. A negative n is
// passed on as it is.
HIRValue* HIRBuilder::ShlByConstant(HIRValue* a, int8_t n) {
  return n == 0 ? a : Shl(a, LoadConstantInt8(n));
}

HIRValue* HIRBuilder::ShrByConstant(HIRValue* a, int8_t n) {
  return n == 0 ? a : Shr(a, LoadConstantInt8(n));
}

HIRValue* HIRBuilder::ShaByConstant(HIRValue* a, int8_t n) {
  return n == 0 ? a : Sha(a, LoadConstantInt8(n));
}

// Doesn't go through AppendShift: b keeps its own type, and a zero amount is not dropped.
HIRValue* HIRBuilder::VectorShl(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
  return AppendBinary(HIROpcode::VectorShl, TypeFlags(part_type), a->type, a, b);
}

HIRValue* HIRBuilder::VectorShr(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
  return AppendBinary(HIROpcode::VectorShr, TypeFlags(part_type), a->type, a, b);
}

HIRValue* HIRBuilder::VectorSha(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
  return AppendBinary(HIROpcode::VectorSha, TypeFlags(part_type), a->type, a, b);
}

HIRValue* HIRBuilder::VectorRotateLeft(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
  return AppendBinary(HIROpcode::VectorRotateLeft, TypeFlags(part_type), a->type, a, b);
}

HIRValue* HIRBuilder::VectorAverage(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                                    uint16_t arithmetic_flags) {
  uint16_t flags = static_cast<uint16_t>(TypeFlags(part_type) | arithmetic_flags << 8);
  return AppendBinary(HIROpcode::VectorAverage, flags, a->type, a, b);
}

HIRValue* HIRBuilder::ByteSwap(HIRValue* a) {
  // A single byte has no order to reverse.
  if (a->type == HIRTypeCode::I8) return a;
  return AppendUnary(HIROpcode::ByteSwap, 0, a->type, a);
}

HIRValue* HIRBuilder::CountLeadingZeros(HIRValue* a) {
  // Of the constants only zero is folded, and the answer is the full width: 4 bytes * 8 = 32 for
  // I32. The largest integer answer, 64 for I64, still fits the I8 result.
  if (IsIntegerType(a->type) && a->IsConstantZero()) {
    return LoadConstantInt8(static_cast<int8_t>(HIRTypeSize(a->type) * 8));
  }
  return AppendUnary(HIROpcode::Cntlz, 0, HIRTypeCode::I8, a);
}

// -- Vector elements ------------------------------------------------------------------------

HIRValue* HIRBuilder::Insert(HIRValue* vector, HIRValue* index, HIRValue* value) {
  // The result is a new value, and the old vector stays valid for its other users.
  return AppendTernary(HIROpcode::Insert, 0, vector->type, vector, index, value);
}

HIRValue* HIRBuilder::Extract(HIRValue* vector, HIRValue* index, HIRTypeCode type) {
  // The index operand is always I8 in the appended instruction; a constant index of another type
  // goes through the Truncate fold.
  if (index->type != HIRTypeCode::I8) index = Truncate(index, HIRTypeCode::I8);
  return AppendBinary(HIROpcode::Extract, 0, type, vector, index);
}

HIRValue* HIRBuilder::ExtractByConstant(HIRValue* vector, uint8_t n, HIRTypeCode type) {
  return Extract(vector, LoadConstantUint8(n), type);
}

HIRValue* HIRBuilder::Splat(HIRValue* a) {
  return AppendUnary(HIROpcode::Splat, 0, HIRTypeCode::V128, a);
}

// The control comes first in the operands, but the result type is taken from a, as the control may
// have another type.
HIRValue* HIRBuilder::Permute(HIRValue* control, HIRValue* a, HIRValue* b,
                              HIRTypeCode part_type) {
  return AppendTernary(HIROpcode::Permute, TypeFlags(part_type), a->type, control, a, b);
}

HIRValue* HIRBuilder::Swizzle(HIRValue* a, HIRTypeCode part_type, uint32_t mask) {
  // 0xE4 is 11 10 01 00 in binary: read from the low end, the two-bit fields select 0, 1, 2, 3, so
  // each lane would take itself. Assign then stands in for the shuffle.
  if (mask == 0xE4) return Assign(a);
  HIRValue* dest = NewValue(a->type);
  HIRInstruction* i = AppendInstruction(HIROpcode::Swizzle, TypeFlags(part_type), dest);
  i->SetSrc1(a);
  // The mask is a number, not a value, so it is stored in the offset field and the dump prints it
  // as one: 0x1B appears as +27.
  i->src2.offset = mask;
  return dest;
}

HIRValue* HIRBuilder::Pack(HIRValue* a, HIRValue* b, uint16_t pack_flags) {
  return AppendBinary(HIROpcode::Pack, pack_flags, HIRTypeCode::V128, a, b);
}

// Supplies a zero vector as second source, so a Pack instruction has two operands even when the
// caller has one.
HIRValue* HIRBuilder::PackWithZero(HIRValue* a, uint16_t pack_flags) {
  return Pack(a, LoadZeroVec128(), pack_flags);
}

HIRValue* HIRBuilder::Unpack(HIRValue* a, uint16_t pack_flags) {
  return AppendUnary(HIROpcode::Unpack, pack_flags, HIRTypeCode::V128, a);
}

// The result type follows the stored value; the address type says nothing about the width of the
// exchange.
HIRValue* HIRBuilder::AtomicExchange(HIRValue* address, HIRValue* value) {
  return AppendBinary(HIROpcode::AtomicExchange, 0, value->type, address, value);
}

}  // namespace cvr::cpu::hir
