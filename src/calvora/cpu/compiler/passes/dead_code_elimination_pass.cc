#include "calvora/cpu/compiler/passes/dead_code_elimination_pass.h"

#include <vector>

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

using namespace hir;
using util::Op;

namespace {

// Instructions that must run even when nobody reads their result. A device
// register read is such an effect, though its opcode is not flagged.
bool HasSideEffects(const HIRInstruction* instr) {
  return util::HasFlag(instr, kHIROpcodeVolatile) || instr->opcode == Op(HIROpcode::LoadMmio);
}

// Turns instr into a nop in place and releases its operands; sources left
// without uses die with it. An explicit stack keeps long chains off the
// host stack.
void Kill(HIRInstruction* instr) {
  const auto* nop = Op(HIROpcode::Nop);
  std::vector<HIRInstruction*> pending{instr};
  while (!pending.empty()) {
    HIRInstruction* dead = pending.back();
    pending.pop_back();
    dead->opcode = nop;
    if (dead->dest) {
      dead->dest->def = nullptr;
      dead->dest = nullptr;
    }
    for (int n = 1; n <= 3; ++n) {
      if (!dead->SrcUse(n)) continue;
      HIRValue* value = dead->Src(n).value;
      dead->SetSrc(n, nullptr);
      if (!value || value->use_head || value->IsConstant()) continue;
      HIRInstruction* source = value->def;
      if (!source || source == dead || source->opcode == nop || source->dest != value ||
          HasSideEffects(source)) {
        continue;
      }
      pending.push_back(source);
    }
  }
}

// Points every user of the assign's destination at its operand, then
// removes the assign.
void Dissolve(HIRInstruction* assign) {
  HIRValue* dest = assign->dest;
  HIRValue* source = assign->src1.value;
  if (source && source != dest) {
    while (HIRUse* use = dest->use_head) {
      HIRInstruction* user = use->instr;
      bool changed = false;
      for (int n = 1; n <= 3; ++n) {
        if (user->SrcUse(n) && user->Src(n).value == dest) {
          user->SetSrc(n, source);
          changed = true;
        }
      }
      if (!changed) dest->RemoveUse(use);  // a stray use: drop it
    }
  }
  assign->Remove();
}

}  // namespace

bool DeadCodeEliminationPass::Apply(HIRBuilder* builder) {
  const auto* assign = Op(HIROpcode::Assign);
  const auto* nop = Op(HIROpcode::Nop);
  bool killed_any = false;
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_tail; instr;) {
      HIRInstruction* prev = instr->prev;
      if (instr->opcode == nop) {
        // Already dead (or the frontend's own nop).
      } else if (HasSideEffects(instr) || !instr->dest || instr->dest->use_head) {
        if (instr->opcode == assign && instr->dest) Dissolve(instr);
      } else {
        Kill(instr);
        killed_any = true;
      }
      instr = prev;
    }
  }
  if (!killed_any) return true;

  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr;) {
      HIRInstruction* next = instr->next;
      if (instr->opcode == nop) instr->Remove();
      instr = next;
    }
  }
  return true;
}

}  // namespace cvr::cpu::compiler::passes
