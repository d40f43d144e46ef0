#include "calvora/cpu/backend/x64/x64_float_mode.h"

#include "calvora/cpu/hir/instruction.h"
#include "calvora/cpu/hir/opcodes.h"
#include "calvora/cpu/hir/value.h"

namespace cvr::cpu::backend::x64 {

namespace {

using hir::HIROpcode;
using hir::HIRTypeCode;

// How an opcode's need follows from the instruction.
enum class Rule : uint8_t {
  kFree,       // never float arithmetic, or only through host calls
  kIeee,       // always IEEE: control transfers, traps, conversions
  kByType,     // V128 values: non-Java; F32 and F64: IEEE; integers: either
  kByElement,  // V128 lanes typed by the low flags byte: F32 lanes non-Java
  kVector,     // non-Java whatever the types
  kSelect,     // F32 and F64: the condition byte is compared as a float
};

Rule RuleOf(HIROpcode opcode) {
  switch (opcode) {
    case HIROpcode::Comment:
    case HIROpcode::Nop:
    case HIROpcode::SourceOffset:
    case HIROpcode::SetReturnAddress:
    case HIROpcode::Assign:
    case HIROpcode::Cast:
    case HIROpcode::ZeroExtend:
    case HIROpcode::SignExtend:
    case HIROpcode::Truncate:
    case HIROpcode::VectorConvertI2F:  // integers convert exactly or round to normal floats
    case HIROpcode::LoadVectorShl:
    case HIROpcode::LoadVectorShr:
    case HIROpcode::LoadClock:
    case HIROpcode::LoadLocal:
    case HIROpcode::StoreLocal:
    case HIROpcode::LoadContext:
    case HIROpcode::StoreContext:
    case HIROpcode::LoadMmio:
    case HIROpcode::StoreMmio:
    case HIROpcode::Load:
    case HIROpcode::Store:
    case HIROpcode::Memset:
    case HIROpcode::Prefetch:
    case HIROpcode::MemoryBarrier:
    case HIROpcode::VectorMax:
    case HIROpcode::VectorMin:
    case HIROpcode::IsTrue:
    case HIROpcode::IsFalse:
    case HIROpcode::DidSaturate:
    case HIROpcode::AddCarry:
    case HIROpcode::MulHi:
    case HIROpcode::Neg:  // sign bit
    case HIROpcode::Abs:
    case HIROpcode::And:
    case HIROpcode::Or:
    case HIROpcode::Xor:
    case HIROpcode::Not:
    case HIROpcode::Shl:
    case HIROpcode::VectorShl:
    case HIROpcode::Shr:
    case HIROpcode::VectorShr:
    case HIROpcode::Sha:
    case HIROpcode::VectorSha:
    case HIROpcode::RotateLeft:
    case HIROpcode::VectorRotateLeft:
    case HIROpcode::VectorAverage:
    case HIROpcode::ByteSwap:
    case HIROpcode::Cntlz:
    case HIROpcode::Insert:
    case HIROpcode::Extract:
    case HIROpcode::Splat:
    case HIROpcode::Permute:
    case HIROpcode::Swizzle:
    // The clamps of the biased-float packs answer the same for a denormal
    // and for zero; the half-float conversions ignore the mode.
    case HIROpcode::Pack:
    case HIROpcode::Unpack:
    case HIROpcode::AtomicExchange:
      return Rule::kFree;
    case HIROpcode::Max:
    case HIROpcode::Min:
    case HIROpcode::CompareEq:
    case HIROpcode::CompareNe:
    case HIROpcode::CompareSlt:
    case HIROpcode::CompareSle:
    case HIROpcode::CompareSgt:
    case HIROpcode::CompareSge:
    case HIROpcode::CompareUlt:
    case HIROpcode::CompareUle:
    case HIROpcode::CompareUgt:
    case HIROpcode::CompareUge:
    case HIROpcode::Add:
    case HIROpcode::Sub:
    case HIROpcode::Mul:
    case HIROpcode::Div:
    case HIROpcode::MulAdd:
    case HIROpcode::MulSub:
    case HIROpcode::Sqrt:
    case HIROpcode::RSqrt:
    case HIROpcode::Pow2:  // host helpers: the vector ones flush for themselves
    case HIROpcode::Log2:
    case HIROpcode::Round:
      return Rule::kByType;
    case HIROpcode::VectorCompareEq:
    case HIROpcode::VectorCompareSgt:
    case HIROpcode::VectorCompareSge:
    case HIROpcode::VectorCompareUgt:
    case HIROpcode::VectorCompareUge:
    case HIROpcode::VectorAdd:
    case HIROpcode::VectorSub:
      return Rule::kByElement;
    case HIROpcode::VectorConvertF2I:
    case HIROpcode::DotProduct3:
    case HIROpcode::DotProduct4:
      return Rule::kVector;
    case HIROpcode::Select:
      return Rule::kSelect;
    default:
      return Rule::kIeee;
  }
}

// The value in a slot (0 the destination), or null.
const hir::HIRValue* SlotValue(const hir::HIRInstruction* instr, int slot) {
  if (slot == 0) return instr->dest;
  if (instr->opcode->kind(slot) != hir::HIROperandKind::Value) return nullptr;
  return instr->Src(slot).value;
}

}  // namespace

FloatModeNeed FloatModeNeedOf(const hir::HIRInstruction* instr) {
  switch (RuleOf(static_cast<HIROpcode>(instr->opcode->number))) {
    case Rule::kFree:
      return FloatModeNeed::kEither;
    case Rule::kIeee:
      return FloatModeNeed::kIeee;
    case Rule::kVector:
      return FloatModeNeed::kNonJava;
    case Rule::kByElement:
      return static_cast<HIRTypeCode>(instr->flags & 0xFF) == HIRTypeCode::F32
                 ? FloatModeNeed::kNonJava
                 : FloatModeNeed::kEither;
    case Rule::kSelect:
      return instr->dest && hir::IsFloatType(instr->dest->type) ? FloatModeNeed::kIeee
                                                               : FloatModeNeed::kEither;
    case Rule::kByType:
      break;
  }
  bool vector = false;
  for (int slot = 0; slot < 4; ++slot) {
    const hir::HIRValue* value = SlotValue(instr, slot);
    if (!value) continue;
    if (hir::IsFloatType(value->type)) return FloatModeNeed::kIeee;
    vector |= value->type == HIRTypeCode::V128;
  }
  return vector ? FloatModeNeed::kNonJava : FloatModeNeed::kEither;
}

}  // namespace cvr::cpu::backend::x64
