#include "calvora/cpu/backend/x64/x64_loop_registers.h"

#include <algorithm>
#include <iterator>

#include "calvora/cpu/backend/x64/x64_float_mode.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/hir/value.h"

namespace cvr::cpu::backend::x64 {

using hir::HIRInstruction;
using hir::HIROpcode;
using hir::HIRTypeCode;

bool IsBackEdge(const HIRInstruction* instr, const hir::HIRBlock* block) {
  return (instr->Is(HIROpcode::BranchTrue) || instr->Is(HIROpcode::BranchFalse)) &&
         instr->src2.label && instr->src2.label->block == block;
}

const LoopRegisters::Field* LoopRegisters::Find(uint64_t offset) const {
  for (int n = 0; n < count; ++n) {
    if (fields[n].offset == offset) return &fields[n];
  }
  return nullptr;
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

// Sequences that call a host helper on their common path, which may change
// r11 and xmm0-xmm5: fields kept there would wait in the context around
// every call (X64Emitter::CallKeepingLoopFields), so such loops keep none
// there. Calls on rare paths (out of line) do not count.
bool CallsTheHost(const HIRInstruction* instr, bool fma) {
  switch (static_cast<HIROpcode>(instr->opcode->number)) {
    case HIROpcode::Pow2:
    case HIROpcode::Log2:
      return true;
    case HIROpcode::MulAdd:
    case HIROpcode::MulSub:
      return !fma;
    case HIROpcode::Shl:
    case HIROpcode::Shr:
      return instr->dest && instr->dest->type == HIRTypeCode::V128;
    default:
      return false;
  }
}

struct Candidate {
  uint64_t offset;
  uint64_t size;
  HIRTypeCode type;
  int stores;
  int accesses;
  bool whole;  // every access is of the whole field at its type
};

// The context bytes an instruction reads or writes, as [offset, offset + size).
bool ContextAccess(const HIRInstruction* instr, uint64_t* offset, HIRTypeCode* type,
                   bool* store) {
  if (instr->Is(HIROpcode::LoadContext)) {
    *store = false;
    *type = instr->dest->type;
  } else if (instr->Is(HIROpcode::StoreContext)) {
    *store = true;
    *type = instr->src2.value->type;
  } else {
    return false;
  }
  *offset = instr->src1.offset;
  return true;
}

// fn for each instruction from the head to the branch back, in order.
template <typename Fn>
void ForEachInLoop(const hir::HIRBlock* head, const HIRInstruction* back_edge, Fn fn) {
  for (const hir::HIRBlock* block = head; block; block = block->next) {
    for (const HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      if (instr == back_edge) return;
      fn(instr);
    }
  }
}

bool Keepable(HIRTypeCode type) {
  return type == HIRTypeCode::I64 || type == HIRTypeCode::F64 || type == HIRTypeCode::V128;
}

}  // namespace

bool IsSideExit(const HIRInstruction* instr) {
  return (instr->Is(HIROpcode::BranchTrue) || instr->Is(HIROpcode::BranchFalse)) &&
         instr->src2.label;
}

LoopRegisters ChooseLoopRegisters(const hir::HIRBlock* head, bool fma) {
  // The chain from the head to the block that branches back to it. A later
  // block with a label may be entered from elsewhere, where the fields are
  // in the context: no such chain is kept.
  const HIRInstruction* last = nullptr;
  bool host_calls = false;
  uint32_t scratch_used = 0;
  bool vector_float = false, ieee = false;
  int blocks = 0;
  for (const hir::HIRBlock* block = head; block && !last; block = block->next) {
    if (++blocks > LoopRegisters::kMaxBlocks || (block != head && block->label_head)) return {};
    const HIRInstruction* instr = block->instr_head;
    for (; instr && !IsBackEdge(instr, head); instr = instr->next) {
      // A side exit ends its block; the next block is the next of the chain.
      if (!IsSideExit(instr) && !StaysInTheLoop(instr)) return {};
      host_calls = host_calls || CallsTheHost(instr, fma);
      scratch_used |= ConstantScratchOf(instr);
      const FloatModeNeed need = FloatModeNeedOf(instr);
      vector_float = vector_float || (need == FloatModeNeed::kNonJava);
      ieee = ieee || (need == FloatModeNeed::kIeee && !IsSideExit(instr));
    }
    last = instr;
  }
  if (!last) return {};
  Candidate candidates[32];
  int count = 0;
  bool full = false;
  ForEachInLoop(head, last, [&](const HIRInstruction* instr) {
    uint64_t offset = 0;
    HIRTypeCode type = HIRTypeCode::I8;
    bool store = false;
    if (full || !ContextAccess(instr, &offset, &type, &store)) return;
    bool known = false;
    for (int n = 0; n < count; ++n) {
      const Candidate& c = candidates[n];
      if (c.offset == offset && c.type == type) {
        known = true;
        candidates[n].stores += store;
        ++candidates[n].accesses;
      }
    }
    if (!known && Keepable(type)) {
      if (count == static_cast<int>(std::size(candidates))) {
        full = true;
        return;
      }
      candidates[count++] = {offset, hir::HIRTypeSize(type), type, store ? 1 : 0, 1, true};
    }
  });
  if (full) return {};
  // Any other access to a candidate's bytes (another width or type, or a
  // shifted offset) keeps it in the context.
  ForEachInLoop(head, last, [&](const HIRInstruction* instr) {
    uint64_t offset = 0;
    HIRTypeCode type = HIRTypeCode::I8;
    bool store = false;
    if (!ContextAccess(instr, &offset, &type, &store)) return;
    const uint64_t size = hir::HIRTypeSize(type);
    for (int n = 0; n < count; ++n) {
      Candidate& c = candidates[n];
      const bool overlaps = offset < c.offset + c.size && c.offset < offset + size;
      if (overlaps && (offset != c.offset || type != c.type)) c.whole = false;
    }
  });
  std::stable_sort(candidates, candidates + count, [](const Candidate& a, const Candidate& b) {
    if ((a.stores > 0) != (b.stores > 0)) return a.stores > 0;
    return a.accesses > b.accesses;
  });
  // rsi, rdi, rbp always; r11 and xmm3-xmm5 unless something uses them.
  int gprs[4] = {6, 7, 5, 11};
  const int gpr_count = host_calls || (scratch_used & kConstantScratchR11) ? 3 : 4;
  int xmms[3];
  int xmm_count = 0;
  for (int x = 3; x <= 5 && !host_calls; ++x) {
    if (!(scratch_used & (1u << x))) xmms[xmm_count++] = x;
  }
  int next_gpr = 0, next_xmm = 0;
  LoopRegisters loop;
  for (int n = 0; n < count; ++n) {
    const Candidate& c = candidates[n];
    if (!c.whole) continue;
    int host = -1;
    if (c.type == HIRTypeCode::I64) {
      if (next_gpr < gpr_count) host = gprs[next_gpr++];
    } else if (next_xmm < xmm_count) {
      host = xmms[next_xmm++];
    }
    if (host >= 0) loop.fields[loop.count++] = {c.offset, c.type, host};
  }
  if (loop.count) {
    loop.block = head;
    loop.back_edge = last;
    loop.non_java = vector_float && !ieee;
  }
  return loop;
}

}  // namespace cvr::cpu::backend::x64
