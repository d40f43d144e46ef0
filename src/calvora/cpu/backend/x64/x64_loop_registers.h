#pragma once

// Guest registers that a loop of one block keeps in host registers from one
// turn to the next. Between blocks guest registers live in the context, so
// each turn of such a loop stores the ones it changes and the next turn
// loads them again; stores are what the host does least of per cycle. For
// a block that branches back to its own start, with nothing before that
// branch that calls out or leaves the block another way, up to three 64-bit
// fields stay in rsi, rdi and rbp (which nothing else in generated code
// uses; the thunks keep them for the host): loaded where the block is
// entered, stored right after the branch back, where the loop falls
// through to the rest of the block.

#include <cstdint>

#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/instruction.h"
#include "calvora/cpu/hir/opcodes.h"

namespace cvr::cpu::backend::x64 {

struct LoopRegisters {
  static constexpr int kMaxFields = 3;
  // Host register numbers the fields live in: rsi, rdi, rbp.
  static constexpr int kHostRegisters[kMaxFields] = {6, 7, 5};

  const hir::HIRBlock* block = nullptr;  // null: no loop kept
  const hir::HIRInstruction* back_edge = nullptr;
  int count = 0;
  uint64_t offsets[kMaxFields] = {};

  // The host register of the I64 field at `offset`, or -1.
  int RegisterOf(uint64_t offset) const;
};

// A conditional branch to the start of its own block.
bool IsBackEdge(const hir::HIRInstruction* instr, const hir::HIRBlock* block);

// The fields to keep for the block: the fields it stores first (each saves
// a store per turn), then those it only loads; empty when the block is not
// such a loop or touches no field that qualifies (a field qualifies when
// every access to its bytes is a 64-bit load or store of the whole field).
LoopRegisters ChooseLoopRegisters(const hir::HIRBlock* block);

}  // namespace cvr::cpu::backend::x64
