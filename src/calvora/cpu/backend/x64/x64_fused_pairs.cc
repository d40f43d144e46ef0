#include "calvora/cpu/backend/x64/x64_fused_pairs.h"

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_zero_extension.h"
#include "calvora/cpu/hir/value.h"

namespace cvr::cpu::backend::x64 {

using hir::HIRInstruction;
using hir::HIROpcode;
using hir::HIRTypeCode;
using hir::HIRValue;

namespace {

// How far a group may spread: the walks stay short.
constexpr int kMaxDistance = 12;

HIROpcode OpOf(const HIRInstruction* instr) {
  return static_cast<HIROpcode>(instr->opcode->number);
}

// The one instruction that reads the value, or null.
const HIRInstruction* OnlyUser(const HIRValue* value) {
  if (!value || !value->use_head || value->use_head->next) return nullptr;
  return value->use_head->instr;
}

bool IsTest(const HIRInstruction* instr) {
  const HIROpcode op = OpOf(instr);
  return op == HIROpcode::IsTrue || op == HIROpcode::IsFalse ||
         (op >= HIROpcode::CompareEq && op <= HIROpcode::CompareUge);
}

// Code that only works in registers (or reads memory): the context stays
// as it was, whatever is folded across it.
bool LeavesContextAlone(const HIRInstruction* instr) {
  switch (OpOf(instr)) {
    case HIROpcode::Comment:
    case HIROpcode::SourceOffset:
    case HIROpcode::Assign:
    case HIROpcode::Cast:
    case HIROpcode::ZeroExtend:
    case HIROpcode::SignExtend:
    case HIROpcode::Truncate:
    case HIROpcode::LoadContext:
    case HIROpcode::Load:
    case HIROpcode::Add:
    case HIROpcode::Sub:
    case HIROpcode::And:
    case HIROpcode::Or:
    case HIROpcode::Xor:
    case HIROpcode::Not:
    case HIROpcode::Neg:
    case HIROpcode::Shl:
    case HIROpcode::Shr:
    case HIROpcode::Sha:
    case HIROpcode::RotateLeft:
    case HIROpcode::ByteSwap:
    case HIROpcode::Select:
    case HIROpcode::Mul:
      return true;
    default:
      return IsTest(instr);
  }
}

// Every instruction after `first` and before `last` (same block) leaves the
// context alone; false when `last` is not close behind.
bool ContextUntouchedBetween(const HIRInstruction* first, const HIRInstruction* last) {
  int distance = 0;
  for (const HIRInstruction* at = first->next; at; at = at->next) {
    if (at == last) return true;
    if (++distance > kMaxDistance || !LeavesContextAlone(at)) return false;
  }
  return false;
}

bool IsFoldableOp(HIROpcode op) {
  return op == HIROpcode::Add || op == HIROpcode::Sub || op == HIROpcode::And ||
         op == HIROpcode::Or || op == HIROpcode::Xor;
}

bool FitsImm32(const HIRValue* value) {
  const int64_t v = value->constant.i64;
  return value->type != HIRTypeCode::I64 || (v >= INT32_MIN && v <= INT32_MAX);
}

// Whether the value comes from a context load (through a truncation).
bool FromContextLoad(const HIRValue* value) {
  const HIRInstruction* def = value->def;
  if (def && def->Is(HIROpcode::Truncate) && def->src1.value) def = def->src1.value->def;
  return def && def->Is(HIROpcode::LoadContext);
}

// The group a load_context starts: the instruction that reads the field
// from memory (the extension, the operation, or the store of an operation
// on the field), and for the last shape the operation.
struct LoadGroup {
  const HIRInstruction* reader = nullptr;
  const HIRInstruction* op = nullptr;
};

// The instruction after `op` stores its result.
bool StoresRightAfter(const HIRInstruction* op) {
  const HIRInstruction* next = op->next;
  return next && next->Is(HIROpcode::StoreContext) && next->src2.value == op->dest;
}

LoadGroup GroupOfLoad(const X64Emitter& e, const HIRInstruction* load) {
  if (!load->Is(HIROpcode::LoadContext) || !load->dest) return {};
  const HIRValue* loaded = load->dest;
  if (!hir::IsIntegerType(loaded->type) || HIRTypeSize(loaded->type) < 4) return {};
  const HIRInstruction* user = OnlyUser(loaded);
  if (!user) return {};
  const HIRValue* operand = loaded;
  if (user->Is(HIROpcode::Truncate) && loaded->type == HIRTypeCode::I64 &&
      user->dest->type == HIRTypeCode::I32) {
    operand = user->dest;
    user = OnlyUser(operand);
    if (!user) return {};
  }
  const HIROpcode op = OpOf(user);
  const HIRValue* dest = user->dest;
  // A field a loop keeps is read from its register, which no store delays.
  const bool unwritten =
      e.LoopRegisterOf(load->src1.offset) >= 0 || !e.ContextFieldWritten(load->src1.offset);
  if (op == HIROpcode::SignExtend || op == HIROpcode::ZeroExtend) {
    if (!unwritten || operand->type != HIRTypeCode::I32 || dest->type != HIRTypeCode::I64) {
      return {};
    }
    return ContextUntouchedBetween(load, user) ? LoadGroup{user, nullptr} : LoadGroup{};
  }
  if (!IsFoldableOp(op) || dest->type != operand->type) return {};
  const bool first = user->src1.value == operand;
  const HIRValue* other = first ? user->src2.value : user->src1.value;
  if (!other) return {};
  // On the field itself: the sum goes straight back where it came from.
  // When a loop keeps the field, the sum may have later uses too: the store
  // right after the operation copies the register into the sum's.
  const HIRInstruction* store = OnlyUser(dest);
  if (!store && e.LoopRegisterOf(load->src1.offset) >= 0 && StoresRightAfter(user)) {
    store = user->next;
  }
  if (operand == loaded && store && store->Is(HIROpcode::StoreContext) &&
      store->src2.value == dest && store->src1.offset == load->src1.offset &&
      (first || op != HIROpcode::Sub) &&
      (other->IsConstant() ? FitsImm32(other) : store == user->next) &&
      ContextUntouchedBetween(load, user) && ContextUntouchedBetween(user, store)) {
    return {store, user};
  }
  // In place: the destination holds the other operand. That one is loaded
  // into its register, even when it is read from the context too (the
  // operation takes one field from memory).
  if (!unwritten || other->IsConstant() || FromContextLoad(other) || !InSameGpr(dest, other) ||
      (first && op == HIROpcode::Sub)) {
    return {};
  }
  return ContextUntouchedBetween(load, user) ? LoadGroup{user, nullptr} : LoadGroup{};
}

// Tests whose sequence can set a byte in memory: integer compares, the
// ordered float compares (equality needs two flags), truth tests of
// scalars.
bool SetsOneCondition(const HIRInstruction* test) {
  const HIROpcode op = OpOf(test);
  const HIRValue* tested = test->src1.value;
  if (!tested || !test->dest) return false;
  if (op == HIROpcode::IsTrue || op == HIROpcode::IsFalse) {
    return tested->type != HIRTypeCode::V128;
  }
  if (op < HIROpcode::CompareEq || op > HIROpcode::CompareUge) return false;
  return hir::IsIntegerType(tested->type) ||
         (op != HIROpcode::CompareEq && op != HIROpcode::CompareNe);
}

// The store that takes the only result of a compare or truth test, or null.
const HIRInstruction* StoreOfResult(const HIRInstruction* test) {
  if (!SetsOneCondition(test)) return nullptr;
  const HIRInstruction* store = OnlyUser(test->dest);
  if (!store || !store->Is(HIROpcode::StoreContext) || store->src2.value != test->dest) {
    return nullptr;
  }
  // Between them: other tests, and stores that do not reach the byte.
  const uint64_t byte = store->src1.offset;
  int distance = 0;
  for (const HIRInstruction* at = test->next; at; at = at->next) {
    if (at == store) return store;
    if (++distance > kMaxDistance) return nullptr;
    if (IsTest(at) || at->Is(HIROpcode::Comment)) continue;
    if (!at->Is(HIROpcode::StoreContext)) return nullptr;
    const uint64_t offset = at->src1.offset;
    if (byte >= offset && byte < offset + HIRTypeSize(at->src2.value->type)) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool NotFeedsCarryOfAdd(const HIRInstruction* not_instr) {
  const HIRValue* n = not_instr->dest;
  const HIRInstruction* compare = not_instr->next;
  if (!not_instr->Is(HIROpcode::Not) || !n || n->type != HIRTypeCode::I32 || !compare ||
      !compare->Is(HIROpcode::CompareUgt) || compare->src2.value != n ||
      compare->src1.value == n || !not_instr->src1.value || not_instr->src1.value->IsConstant()) {
    return false;
  }
  // The compare is the only use, and the `not` works in a's register, which
  // then still holds a for the compare's add.
  return OnlyUser(n) == compare && InSameGpr(n, not_instr->src1.value);
}

bool ExtensionIsStoredFromItsSource(const X64Emitter& e, const HIRInstruction* extend) {
  if (!extend->Is(HIROpcode::ZeroExtend) || !extend->dest ||
      extend->dest->type != HIRTypeCode::I64) {
    return false;
  }
  const HIRInstruction* store = extend->next;
  return store && store->Is(HIROpcode::StoreContext) && store->src2.value == extend->dest &&
         OnlyUser(extend->dest) == store && HoldsZeroExtended(e, extend->src1.value) &&
         e.LoopRegisterOf(store->src1.offset) < 0;
}

const HIRValue* ExtendedValueStored(const X64Emitter& e, const HIRInstruction* store) {
  const HIRValue* value = store->src2.value;
  const HIRInstruction* extend = value ? value->def : nullptr;
  if (!extend || !store->Is(HIROpcode::StoreContext) ||
      !ExtensionIsStoredFromItsSource(e, extend)) {
    return nullptr;
  }
  return extend->src1.value;
}

bool StoresTestResult(const HIRInstruction* store) {
  const HIRValue* value = store->src2.value;
  return value && value->def && store->Is(HIROpcode::StoreContext) &&
         StoreOfResult(value->def) == store;
}

int64_t ContextByteOfTestResult(const HIRInstruction* test) {
  const HIRInstruction* store = StoreOfResult(test);
  return store ? static_cast<int64_t>(store->src1.offset) : -1;
}

bool ContextLoadIsFolded(const X64Emitter& e, const HIRInstruction* load) {
  return GroupOfLoad(e, load).reader;
}

const HIRInstruction* FoldedContextLoad(const X64Emitter& e, const HIRValue* operand,
                                        const HIRInstruction* user) {
  const HIRInstruction* def = operand ? operand->def : nullptr;
  if (def && def->Is(HIROpcode::Truncate) && def->src1.value) def = def->src1.value->def;
  if (!def || !def->Is(HIROpcode::LoadContext)) return nullptr;
  const LoadGroup group = GroupOfLoad(e, def);
  if (user->Is(HIROpcode::Truncate)) return group.reader ? def : nullptr;
  return group.reader == user ? def : nullptr;
}

namespace {

// The operand of the operation that the folded load gives (1 or 2), or 0.
int LoadedSlot(const X64Emitter& e, const HIRInstruction* op) {
  if (!IsFoldableOp(OpOf(op))) return 0;
  for (int n = 1; n <= 2; ++n) {
    const HIRValue* v = op->Src(n).value;
    if (v && v->def && GroupOfLoad(e, v->def).op == op) return n;
  }
  return 0;
}

}  // namespace

bool OperatesInContext(const X64Emitter& e, const HIRInstruction* op) {
  return LoadedSlot(e, op) != 0;
}

bool WritesNoRegister(const X64Emitter& e, const HIRInstruction* instr) {
  if (instr->Is(HIROpcode::LoadContext)) return ContextLoadIsFolded(e, instr);
  if (instr->Is(HIROpcode::Truncate)) return FoldedContextLoad(e, instr->src1.value, instr);
  return OperatesInContext(e, instr);
}

ContextOperation ContextOperationOf(const X64Emitter& e, const HIRInstruction* store) {
  const HIRValue* value = store->src2.value;
  const HIRInstruction* op = value ? value->def : nullptr;
  if (!op || !store->Is(HIROpcode::StoreContext)) return {};
  const int slot = LoadedSlot(e, op);
  if (!slot) return {};
  return {op, op->Src(3 - slot).value, OnlyUser(op->dest) != store};
}

}  // namespace cvr::cpu::backend::x64
