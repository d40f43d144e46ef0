/*
 * Holds the opcode table and the name and width lookups for value types. The table is expanded
 * from the same list as the HIROpcode enumeration, so a row's position equals its opcode number
 * and OpcodeDescriptor can index it directly.
 */
#include "calvora/cpu/hir/opcodes.h"

#include <cstring>

namespace cvr::cpu::hir {

const HIROpcodeDescriptor kHIROpcodeTable[kHIROpcodeCount] = {
#define X(id, name, flags, signature) \
  {flags, signature, name, static_cast<uint32_t>(HIROpcode::id)},
#include "calvora/cpu/hir/opcode_list.inc"
#undef X
};

const HIROpcodeDescriptor* FindOpcodeByName(const char* name) {
  if (!name) return nullptr;
  for (const HIROpcodeDescriptor& d : kHIROpcodeTable) {
    if (std::strcmp(d.name, name) == 0) return &d;
  }
  return nullptr;
}

const char* HIRTypeName(HIRTypeCode type) {
  static const char* const kNames[kHIRTypeCount] = {"i8", "i16", "i32", "i64",
                                                    "f32", "f64", "v128"};
  uint32_t t = static_cast<uint32_t>(type);
  // The range check keeps a corrupt or future type number from reading past the array.
  return t < kHIRTypeCount ? kNames[t] : "?";
}

size_t HIRTypeSize(HIRTypeCode type) {
  static const size_t kSizes[kHIRTypeCount] = {1, 2, 4, 8, 4, 8, 16};
  uint32_t t = static_cast<uint32_t>(type);
  return t < kHIRTypeCount ? kSizes[t] : 0;
}

}  // namespace cvr::cpu::hir
