#pragma once

// Groups of nearby HIR instructions that the backend emits as one host
// sequence: the first ones emit nothing and the last does the work of all.
// Every sequence of a group asks the same question here, so they agree.

#include <cstdint>

#include "calvora/cpu/hir/instruction.h"

namespace cvr::cpu::backend::x64 {

class X64Emitter;

// The carry out of a 32-bit add as the frontend writes it:
//   n = not a; c = compare_ugt b, n
// (the sum carries exactly when b > ~a). When the I32 `not` works in a's
// register, has no other use and the compare follows it, the compare adds
// b to that register on the host and takes the carry flag; the `not` emits
// nothing.
bool NotFeedsCarryOfAdd(const hir::HIRInstruction* not_instr);

// A compare or truth test whose result is only stored into the context,
// with nothing but other compares and stores of other bytes in between,
// sets that byte with the host's set-on-condition itself: the store of
// the result answers true here and emits nothing.
bool StoresTestResult(const hir::HIRInstruction* store);
// The context offset the test sets directly, or -1.
int64_t ContextByteOfTestResult(const hir::HIRInstruction* test);

// A zero extension to I64 of a value that its register already holds
// zero-extended, with the store of the result right after it as its one
// use: the store writes the source's whole register, the extension emits
// nothing. The stored value's source, or null.
const hir::HIRValue* ExtendedValueStored(const X64Emitter& e, const hir::HIRInstruction* store);
bool ExtensionIsStoredFromItsSource(const X64Emitter& e, const hir::HIRInstruction* extend);

// Loads of the context that an instruction takes as a memory operand:
//   load_context o; [truncate to I32;] sign_extend or zero_extend to I64
//   load_context o; [truncate to I32;] add/sub/and/or/xor in place
//     (the other operand in the destination's register; a sub's loaded
//     operand second)
//   load_context o; add/sub/and/or/xor; store_context o: the operation on
//     the context field itself
// Each value on the way has that one use, and nothing in between writes the
// context. The load (and the truncation) emit nothing. A field that a loop
// keeps in a register (x64_loop_registers.h) is read and changed there, and
// the result of the last shape may have later uses when the store follows
// the operation: the store copies the field's register into the result's. The
// first two shapes only read other fields that the function never writes:
// a field stored shortly before reaches a plain load with no delay on the
// host, but a load within another instruction waits for the store.
bool ContextLoadIsFolded(const X64Emitter& e, const hir::HIRInstruction* load);
// The folded load behind `operand` when `user` takes it from memory, or
// null (for truncations: the load behind their operand).
const hir::HIRInstruction* FoldedContextLoad(const X64Emitter& e, const hir::HIRValue* operand,
                                             const hir::HIRInstruction* user);
// The operation of a load-operate-store group: it emits nothing, and the
// store operates on the context field.
bool OperatesInContext(const X64Emitter& e, const hir::HIRInstruction* op);
// A folded load, a truncation of one or an operation done in the context:
// its destination register is not written by its own code (the store of a
// kept field's operation with later uses writes it).
bool WritesNoRegister(const X64Emitter& e, const hir::HIRInstruction* instr);
// What the store that ends such a group does to the field: the operation
// and its operand other than the field (null op for any other store).
struct ContextOperation {
  const hir::HIRInstruction* op = nullptr;
  const hir::HIRValue* other = nullptr;
  bool copies = false;  // the result has later uses: a kept field's register
                        // is copied into the result's
};
ContextOperation ContextOperationOf(const X64Emitter& e, const hir::HIRInstruction* store);

}  // namespace cvr::cpu::backend::x64
