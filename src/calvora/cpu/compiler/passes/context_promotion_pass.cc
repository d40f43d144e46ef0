/*
 * Walks each block forward to replace context loads with values already known, then backward to
 * drop stores that are overwritten before being read. Both walks use the same bit set with
 * different meanings, so each clears it before starting on a block. Bind must run before Apply,
 * because it sizes the tables and an access outside them is not tracked.
 */
#include "calvora/cpu/compiler/passes/context_promotion_pass.h"

#include <algorithm>

#include <gflags/gflags.h>

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/frontend/guest_context_layout.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"

DEFINE_bool(store_all_context_values, false,
            "Don't strip dead context stores to aid in debugging.");
DECLARE_bool(debug);

namespace cvr::cpu::compiler::passes {

using namespace hir;
using util::Op;

namespace {
// The widest context access (a vector register).
constexpr size_t kMaxAccessWidth = 16;

// A missing value or a type of size zero counts as the full 16 bytes.
size_t AccessWidth(const HIRValue* value) {
  size_t width = value ? HIRTypeSize(value->type) : 0;
  return width ? width : kMaxAccessWidth;
}
}  // namespace

void ContextPromotionPass::BitSet::Resize(size_t bit_count) {
  // Rounds up to whole words, so 65 bits take two. Only added words are zeroed here, hence the
  // separate ClearAll in Bind.
  words_.resize((bit_count + 63) / 64, 0);
  bit_count_ = bit_count;
}

void ContextPromotionPass::BitSet::ClearAll() { std::fill(words_.begin(), words_.end(), 0); }

ContextPromotionPass::ContextPromotionPass() = default;
ContextPromotionPass::~ContextPromotionPass() = default;

bool ContextPromotionPass::Bind(PassRunner* runner) {
  CompilerPass::Bind(runner);
  frontend::GuestContextLayout layout;
  values_.assign(layout.context_size, nullptr);
  known_.Resize(layout.context_size);
  known_.ClearAll();
  return true;
}

bool ContextPromotionPass::Apply(HIRBuilder* builder) {
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    PromoteBlock(block);
  }
  // Removal waits until loads are forwarded: a load turned into an assign no longer reads the
  // context, so it no longer keeps a store alive.
  if (!FLAGS_store_all_context_values && !FLAGS_debug) {
    for (HIRBlock* block = builder->first_block(); block; block = block->next) {
      RemoveDeadStores(block);
    }
  }
  return true;
}

void ContextPromotionPass::ForgetOverlapping(size_t offset, size_t width) {
  // Values are recorded only at their first byte, so one reaching into the range may start up to
  // 15 bytes earlier. For a 4-byte store at 60 the scan starts at 45 and drops an I64 at 56, since
  // 56 + 8 > 60.
  size_t first = offset >= kMaxAccessWidth - 1 ? offset - (kMaxAccessWidth - 1) : 0;
  size_t end = std::min(offset + width, known_.size());
  for (size_t k = first; k < end; ++k) {
    if (known_.Test(k) && k + AccessWidth(values_[k]) > offset) known_.Clear(k);
  }
}

void ContextPromotionPass::PromoteBlock(HIRBlock* block) {
  const auto* load_context = Op(HIROpcode::LoadContext);
  const auto* store_context = Op(HIROpcode::StoreContext);
  const auto* assign = Op(HIROpcode::Assign);
  const size_t size = known_.size();
  known_.ClearAll();
  for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
    if (util::HasFlag(instr, kHIROpcodeVolatile)) {
      known_.ClearAll();
    } else if (instr->opcode == load_context) {
      size_t offset = instr->src1.offset;
      HIRValue* dest = instr->dest;
      if (!dest || offset >= size || offset + AccessWidth(dest) > size) continue;
      HIRValue* known = known_.Test(offset) ? values_[offset] : nullptr;
      // Only a value of the same type (and so the same width) can stand in
      // for the load.
      if (known && known->type == dest->type && known != dest) {
        // The instruction keeps its result, so existing uses stay valid.
        instr->opcode = assign;
        instr->SetSrc1(known);
      } else {
        // A load changes no bytes, so overlapping entries remain true; only the entry at this
        // offset is replaced.
        values_[offset] = dest;
        known_.Set(offset);
      }
    } else if (instr->opcode == store_context) {
      size_t offset = instr->src1.offset;
      HIRValue* value = instr->src2.value;
      if (offset >= size || offset + AccessWidth(value) > size) {
        // The bytes written lie outside the table, so nothing known is relied on afterwards.
        known_.ClearAll();
        continue;
      }
      ForgetOverlapping(offset, AccessWidth(value));
      if (value) {
        values_[offset] = value;
        known_.Set(offset);
      }
    }
  }
}

void ContextPromotionPass::RemoveDeadStores(HIRBlock* block) {
  // Here a set bit means: a later store in the block writes this byte and
  // nothing between reads it.
  const auto* load_context = Op(HIROpcode::LoadContext);
  const auto* store_context = Op(HIROpcode::StoreContext);
  const size_t size = known_.size();
  known_.ClearAll();
  for (HIRInstruction* instr = block->instr_tail; instr;) {
    // Saved first because Remove may unlink the instruction.
    HIRInstruction* prev = instr->prev;
    // A branch inside a block can leave with the context as it stands, so earlier stores must be
    // kept.
    if (util::HasFlag(instr, kHIROpcodeBranch | kHIROpcodeVolatile)) {
      known_.ClearAll();
    } else if (instr->opcode == store_context) {
      size_t offset = instr->src1.offset;
      size_t width = AccessWidth(instr->src2.value);
      if (offset >= size || offset + width > size) {
        known_.ClearAll();
      } else {
        // Every byte must be overwritten: a later one-byte store does not make an eight-byte store
        // dead.
        bool overwritten = true;
        for (size_t k = offset; k < offset + width; ++k) overwritten &= known_.Test(k);
        if (overwritten) {
          instr->Remove();
        } else {
          for (size_t k = offset; k < offset + width; ++k) known_.Set(k);
        }
      }
    } else if (instr->opcode == load_context) {
      // A load that forwarding left in place reads the context, so the
      // bytes it covers must keep their earlier store.
      size_t offset = instr->src1.offset;
      size_t end = std::min(offset + AccessWidth(instr->dest), size);
      for (size_t k = offset; k < end; ++k) known_.Clear(k);
    }
    instr = prev;
  }
}

}  // namespace cvr::cpu::compiler::passes
