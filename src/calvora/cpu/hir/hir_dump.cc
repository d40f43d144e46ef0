/*
 * Renders a function's HIR as readable text without changing it. Dump writes the attributes and
 * locals, then walks the block list and gives each block its header, labels, incoming and outgoing
 * edges, and instructions in list order. The signature in an opcode's descriptor decides whether a
 * destination is printed and which member of the untagged operand union is read. Missing values,
 * labels and symbols print as placeholders.
 */
#include <cinttypes>

#include "calvora/cpu/backend/target_description.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu::hir {

namespace {

void DumpLabelName(TextBuffer* text, const HIRLabel* label) {
  if (label->name) text->AppendPrintf("%s", label->name);
  else text->AppendPrintf("label%u", label->id);
}

// A block as edge lines name it: its first label, else its ordinal.
void DumpBlockName(TextBuffer* text, const HIRBlock* block) {
  // Only the first label is used even when a block carries several. An entry block with no label
  // appears here by its ordinal, although its own header reads <entry>.
  if (block->label_head) DumpLabelName(text, block->label_head);
  else text->AppendPrintf("<block%d>", block->ordinal);
}

void DumpEdge(TextBuffer* text, const char* direction, const HIREdge* edge,
              const HIRBlock* other) {
  text->AppendPrintf("  ; %s: ", direction);
  DumpBlockName(text, other);
  text->AppendPrintf(", dom:%d, uncond:%d\n", (edge->flags & kHIREdgeDominates) ? 1 : 0,
                     (edge->flags & kHIREdgeUnconditional) ? 1 : 0);
}

}  // namespace

void HIRBuilder::DumpValue(TextBuffer* text, const HIRValue* value) {
  if (!value) {
    text->AppendPrintf("<null>");
    return;
  }
  if (value->IsConstant()) {
    const HIRConstant& c = value->constant;
    switch (value->type) {
      // Narrow integers are sign-extended to 32 bits before printing, so an I8 of -1 shows as
      // FFFFFFFF rather than FF.
      case HIRTypeCode::I8: text->AppendPrintf("%X", static_cast<uint32_t>(int32_t(c.i8))); break;
      case HIRTypeCode::I16: text->AppendPrintf("%X", static_cast<uint32_t>(int32_t(c.i16))); break;
      case HIRTypeCode::I32: text->AppendPrintf("%X", c.u32); break;
      case HIRTypeCode::I64: text->AppendPrintf("%llX", static_cast<unsigned long long>(c.u64)); break;
      // %F prints six decimals, so 1.5 shows as 1.500000 and 1e-9 as 0.000000; the exact bits
      // can't be recovered from the dump.
      case HIRTypeCode::F32: text->AppendPrintf("%F", static_cast<double>(c.f32)); break;
      case HIRTypeCode::F64: text->AppendPrintf("%F", c.f64); break;
      case HIRTypeCode::V128:
        text->AppendPrintf("(%F,%F,%F,%F)", static_cast<double>(c.v128.f32[0]),
                           static_cast<double>(c.v128.f32[1]), static_cast<double>(c.v128.f32[2]),
                           static_cast<double>(c.v128.f32[3]));
        break;
      default: text->AppendPrintf("?"); break;
    }
  } else {
    text->AppendPrintf("v%d.%s", static_cast<int>(value->ordinal), HIRTypeName(value->type));
  }
  // -1 means no register is assigned. The suffix can follow a constant as well as a numbered
  // value; with a set named r and index 3, value 5 of type I32 prints as v5.i32<r3>.
  if (value->reg_index != -1) {
    text->AppendPrintf("<%s%d>", value->reg_set ? value->reg_set->name : "?", value->reg_index);
  }
}

void HIRBuilder::DumpOperand(TextBuffer* text, HIROperandKind kind, const HIROperand& operand) {
  switch (kind) {
    case HIROperandKind::Label:
      if (operand.label) DumpLabelName(text, operand.label);
      else text->AppendPrintf("<null>");
      break;
    case HIROperandKind::Offset:
      // The slot is unsigned but is printed as signed, so 0xFFFFFFFFFFFFFFF8 comes out as +-8.
      text->AppendPrintf("+%lld", static_cast<long long>(operand.offset));
      break;
    case HIROperandKind::Symbol:
      if (operand.symbol && !operand.symbol->name().empty()) {
        text->AppendPrintf("%s", operand.symbol->name().c_str());
      } else {
        text->AppendPrintf("<fn>");
      }
      break;
    case HIROperandKind::Value:
      DumpValue(text, operand.value);
      break;
    case HIROperandKind::None:
      break;
  }
}

void HIRBuilder::Dump(TextBuffer* text) const {
  if (attributes_) text->AppendPrintf("; attributes = %.8X\n", attributes_);
  for (const HIRValue* local : locals_) {
    text->AppendPrintf("  ; local ");
    DumpValue(text, local);
    text->AppendPrintf("\n");
  }
  int index = 0;
  for (const HIRBlock* block = first_block_; block; block = block->next, ++index) {
    if (index == 0) text->AppendPrintf("<entry>:\n");
    else if (!block->label_head) text->AppendPrintf("<block%d>:\n", index);
    for (const HIRLabel* label = block->label_head; label; label = label->next) {
      DumpLabelName(text, label);
      text->AppendPrintf(":\n");
    }
    for (const HIREdge* e = block->incoming_edge_head; e; e = e->incoming_next) {
      DumpEdge(text, "in", e, e->src);
    }
    for (const HIREdge* e = block->outgoing_edge_head; e; e = e->outgoing_next) {
      DumpEdge(text, "out", e, e->dest);
    }
    for (const HIRInstruction* i = block->instr_head; i; i = i->next) {
      const HIROpcodeDescriptor* op = i->opcode;
      if (op->flags & kHIROpcodeHidden) continue;
      // A comment keeps a text pointer in operand 1, so it is handled before the signature-driven
      // loop below, which has no case for text.
      if (i->Is(HIROpcode::Comment)) {
        text->AppendPrintf("  ; %s\n", i->src1.text ? i->src1.text : "");
        continue;
      }
      text->AppendPrintf("  ");
      // The signature decides this, not the pointer: an opcode that declares a result but has a
      // null dest still prints "<null> = ".
      if (op->has_dest()) {
        DumpValue(text, i->dest);
        text->AppendPrintf(" = ");
      }
      if (i->flags) text->AppendPrintf("%s.%d", op->name, i->flags);
      else text->AppendPrintf("%s", op->name);
      for (int n = 1; n <= 3; ++n) {
        HIROperandKind kind = op->kind(n);
        if (kind == HIROperandKind::None) continue;
        // Operands are packed from slot 1, so the first gets a space and later ones a comma, as in
        // v3.i32 = add v1.i32, v2.i32.
        text->AppendPrintf(n == 1 ? " " : ", ");
        DumpOperand(text, kind, i->Src(n));
      }
      text->AppendPrintf("\n");
    }
  }
}

}  // namespace cvr::cpu::hir
