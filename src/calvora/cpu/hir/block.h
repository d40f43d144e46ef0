#pragma once

#include <cstdint>

namespace cvr {
class ChunkArena;
}

namespace cvr::cpu::hir {

struct HIRBlock;
struct HIRInstruction;

struct HIRLabel {
  HIRBlock* block;  // null until placed
  HIRLabel* next;
  HIRLabel* prev;
  uint32_t id;
  char* name;  // NUL-terminated in the arena, or null
  uintptr_t tag;
};

// A control-flow edge; flags are HIREdgeFlags.
struct HIREdge {
  HIREdge* outgoing_next;  // in the source's outgoing list
  HIREdge* outgoing_prev;
  HIREdge* incoming_next;  // in the destination's incoming list
  HIREdge* incoming_prev;
  HIRBlock* src;
  HIRBlock* dest;
  uint32_t flags;
};

struct HIRBlock {
  ChunkArena* arena;  // the builder's; operand uses come from it
  HIRBlock* next;
  HIRBlock* prev;
  HIREdge* incoming_edge_head;
  HIREdge* outgoing_edge_head;
  HIRLabel* label_head;
  HIRLabel* label_tail;
  HIRInstruction* instr_head;
  HIRInstruction* instr_tail;
  int16_t ordinal;  // -1 until numbered

  void AppendLabel(HIRLabel* label);
  void AppendInstruction(HIRInstruction* instr);
};

}  // namespace cvr::cpu::hir
