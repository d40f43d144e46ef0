#include "calvora/cpu/backend/x64/x64_loop_registers.h"

#include <algorithm>
#include <iterator>

#include "calvora/cpu/hir/instruction.h"
#include "calvora/cpu/hir/value.h"

namespace cvr::cpu::backend::x64 {

using hir::HIRInstruction;
using hir::HIROpcode;

bool IsBackEdge(const HIRInstruction* instr, const hir::HIRBlock* block) {
  return (instr->Is(HIROpcode::BranchTrue) || instr->Is(HIROpcode::BranchFalse)) &&
         instr->src2.label && instr->src2.label->block == block;
}

int LoopRegisters::RegisterOf(uint64_t offset) const {
  for (int n = 0; n < count; ++n) {
    if (offsets[n] == offset) return kHostRegisters[n];
  }
  return -1;
}

namespace {

// Code that stays in the block and keeps to its registers and memory: no
// calls, traps or returns, no device or clock access (whose handlers might
// look at the context), no other branch.
bool StaysInTheLoop(const HIRInstruction* instr) {
  const auto op = static_cast<HIROpcode>(instr->opcode->number);
  switch (op) {
    case HIROpcode::Comment:
    case HIROpcode::Nop:
    case HIROpcode::SourceOffset:
      return true;
    case HIROpcode::LoadClock:
    case HIROpcode::LoadMmio:
    case HIROpcode::StoreMmio:
    case HIROpcode::AtomicExchange:
      return false;
    default:
      return op >= HIROpcode::Assign && op <= HIROpcode::Unpack;
  }
}

struct Field {
  uint64_t offset;
  int stores;
  int accesses;
  bool whole;  // every access is a 64-bit access of the field
};

// The context bytes an instruction reads or writes, as [offset, offset + size).
bool ContextAccess(const HIRInstruction* instr, uint64_t* offset, uint64_t* size, bool* store) {
  if (instr->Is(HIROpcode::LoadContext)) {
    *store = false;
    *size = hir::HIRTypeSize(instr->dest->type);
  } else if (instr->Is(HIROpcode::StoreContext)) {
    *store = true;
    *size = hir::HIRTypeSize(instr->src2.value->type);
  } else {
    return false;
  }
  *offset = instr->src1.offset;
  return true;
}

}  // namespace

LoopRegisters ChooseLoopRegisters(const hir::HIRBlock* block) {
  const HIRInstruction* last = block->instr_head;
  while (last && !IsBackEdge(last, block)) {
    if (!StaysInTheLoop(last)) return {};
    last = last->next;
  }
  if (!last) return {};
  Field fields[32];
  int field_count = 0;
  for (const HIRInstruction* instr = block->instr_head; instr != last; instr = instr->next) {
    uint64_t offset = 0, size = 0;
    bool store = false;
    if (!ContextAccess(instr, &offset, &size, &store)) continue;
    const bool whole = size == 8 && hir::IsIntegerType(store ? instr->src2.value->type
                                                              : instr->dest->type);
    bool known = false;
    for (int n = 0; n < field_count; ++n) {
      Field& f = fields[n];
      if (offset + size <= f.offset || f.offset + 8 <= offset) continue;
      known = known || f.offset == offset;
      f.whole = f.whole && whole && f.offset == offset;
      f.stores += store;
      ++f.accesses;
    }
    if (!known && whole) {
      if (field_count == static_cast<int>(std::size(fields))) return {};
      fields[field_count++] = {offset, store ? 1 : 0, 1, true};
    }
  }
  // A narrower access that came first starts no field but must still
  // disqualify the field it overlaps: look again from the start.
  for (const HIRInstruction* instr = block->instr_head; instr != last; instr = instr->next) {
    uint64_t offset = 0, size = 0;
    bool store = false;
    if (!ContextAccess(instr, &offset, &size, &store)) continue;
    for (int n = 0; n < field_count; ++n) {
      Field& f = fields[n];
      if (offset + size > f.offset && offset < f.offset + 8 && (size != 8 || offset != f.offset)) {
        f.whole = false;
      }
    }
  }
  std::stable_sort(fields, fields + field_count, [](const Field& a, const Field& b) {
    if ((a.stores > 0) != (b.stores > 0)) return a.stores > 0;
    return a.accesses > b.accesses;
  });
  LoopRegisters loop;
  for (int n = 0; n < field_count && loop.count < LoopRegisters::kMaxFields; ++n) {
    if (fields[n].whole) loop.offsets[loop.count++] = fields[n].offset;
  }
  if (loop.count) {
    loop.block = block;
    loop.back_edge = last;
  }
  return loop;
}

}  // namespace cvr::cpu::backend::x64
