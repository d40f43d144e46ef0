#pragma once

// Guest registers that a loop keeps in host registers from one turn to the
// next. Between blocks guest registers live in the context, so each turn of
// such a loop stores the ones it changes and the next turn loads them
// again; stores are what the host does least of per cycle, and a float or
// vector reloaded after its store waits for it. A loop here is a chain of
// blocks, each falling through to the next, whose last branches back to the
// first; it may leave the chain only by conditional branches (side exits),
// and no block but the first may be entered from elsewhere (none has a
// label). With nothing in it that calls out or leaves it another way,
// 64-bit integer fields stay in rsi, rdi and rbp (which nothing else in
// generated code uses; the thunks keep them for the host), and, when
// nothing in the loop calls the host on its common path or puts a constant
// there, in r11 and float and vector fields in xmm3-xmm5 (where operand
// loading puts constants otherwise); a host call, which may change those,
// finds them in the context. The fields are loaded where the first block is
// entered, and stored right after the branch back, where the loop falls
// through, and on the way out of every side exit. A loop whose float
// arithmetic is all vector float arithmetic turns in non-Java mode, set
// once on the way in and cleared on every way out, rather than switching
// MXCSR twice a turn (x64_float_mode.h).

#include <cstdint>

#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/instruction.h"
#include "calvora/cpu/hir/opcodes.h"

namespace cvr::cpu::backend::x64 {

struct LoopRegisters {
  static constexpr int kMaxFields = 7;
  static constexpr int kMaxBlocks = 8;

  struct Field {
    uint64_t offset;
    hir::HIRTypeCode type;  // I64, F64 or V128: every access is of this type
    int host;               // host register number, general or XMM by the type
  };

  const hir::HIRBlock* block = nullptr;  // the first block; null: no loop kept
  const hir::HIRInstruction* back_edge = nullptr;
  int count = 0;
  Field fields[kMaxFields] = {};
  bool non_java = false;  // the turns run in non-Java mode

  // The field kept at `offset`, or null.
  const Field* Find(uint64_t offset) const;
};

// A conditional branch to the start of `block`.
bool IsBackEdge(const hir::HIRInstruction* instr, const hir::HIRBlock* block);

// A conditional branch to a label: in a loop, one that is not its branch
// back leaves it.
bool IsSideExit(const hir::HIRInstruction* instr);

// The fields to keep for the loop that starts at `head`: the fields it
// stores first (each saves a store per turn), then those it only loads,
// while registers last; empty when no such loop of at most kMaxBlocks
// blocks starts there or it touches no field that qualifies (a field
// qualifies when every access to its bytes is a load or store of the whole
// field as I64, F64 or V128). `fma` tells whether multiply-adds are
// the host's instructions (else they may call the host).
LoopRegisters ChooseLoopRegisters(const hir::HIRBlock* head, bool fma);

}  // namespace cvr::cpu::backend::x64
