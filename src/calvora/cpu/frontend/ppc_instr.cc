/*
 * Decodes an instruction word to its record: the top six bits choose a table, a few extended
 * opcode bits choose a slot, and an empty slot falls back to a linear scan by mask. The tables are
 * built once and hold pointers into the record arrays, not copies. An emitter or a count stored
 * through one slot is therefore seen through every other slot of the same record.
 */
#include "calvora/cpu/frontend/ppc_instr.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "calvora/cpu/frontend/ppc_instr_tables.h"

namespace cvr::cpu::frontend {

// With bits 1 to 10 there are 1024 slots, and an opcode of 0x7C000214 lands in slot 0x214 >> 1 =
// 266. Records with opcode 0 land in slot 0, which Answer treats as empty.
const PPCInstructionRecord** BuildOpcodeTable(PPCInstructionRecord* array, size_t count,
                                              int low_bit, int high_bit) {
  const size_t slots = size_t(1) << (high_bit - low_bit + 1);
  auto* table = static_cast<const PPCInstructionRecord**>(
      std::calloc(slots, sizeof(const PPCInstructionRecord*)));
  for (size_t n = 0; n < count; ++n) {
    const uint32_t slot = (array[n].opcode >> low_bit) & uint32_t(slots - 1);
    table[slot] = &array[n];
  }
  return table;
}

const PPCInstructionRecord** BuildOpcode63Table(PPCInstructionRecord* array, size_t count) {
  auto* table = static_cast<const PPCInstructionRecord**>(
      std::calloc(1024, sizeof(const PPCInstructionRecord*)));
  for (size_t n = 0; n < count; ++n) {
    const uint32_t base = (array[n].opcode >> 1) & 0x3FF;
    if (array[n].form == kPPCFormA) {
      // The frC field (bits 6-10) is an operand: every value of it must find the entry.
      for (uint32_t j = 0; j < 32; ++j) table[(base & 0x1F) + 32 * j] = &array[n];
    } else {
      table[base] = &array[n];
    }
  }
  return table;
}

namespace {

struct OpcodeTables {
  const PPCInstructionRecord** primary;
  const PPCInstructionRecord** primary4;
  const PPCInstructionRecord** primary19;
  const PPCInstructionRecord** primary30;
  const PPCInstructionRecord** primary31;
  const PPCInstructionRecord** primary58;
  const PPCInstructionRecord** primary59;
  const PPCInstructionRecord** primary62;
  const PPCInstructionRecord** primary63;
};

bool HasOverflowForm(const PPCInstructionRecord& r) {
  // The multiply-high forms are XO-form too but have no OE bit.
  return r.form == kPPCFormXO && std::strncmp(r.mnemonic, "mulh", 4) != 0;
}

OpcodeTables BuildTables() {
  OpcodeTables t;
  t.primary4 = BuildOpcodeTable(kPrimary4Records, std::size(kPrimary4Records), 0, 11);
  t.primary19 = BuildOpcodeTable(kPrimary19Records, std::size(kPrimary19Records), 1, 10);
  t.primary30 = BuildOpcodeTable(kPrimary30Records, std::size(kPrimary30Records), 0, 0);
  t.primary31 = BuildOpcodeTable(kPrimary31Records, std::size(kPrimary31Records), 1, 10);
  t.primary58 = BuildOpcodeTable(kPrimary58Records, std::size(kPrimary58Records), 0, 1);
  // Five bits are enough here: frC lies above them and never reaches the index, so no slots need
  // filling in as for primary 63.
  t.primary59 = BuildOpcodeTable(kPrimary59Records, std::size(kPrimary59Records), 1, 5);
  t.primary62 = BuildOpcodeTable(kPrimary62Records, std::size(kPrimary62Records), 0, 1);
  t.primary63 = BuildOpcode63Table(kPrimary63Records, std::size(kPrimary63Records));
  t.primary = BuildOpcodeTable(kPrimaryRecords, std::size(kPrimaryRecords), 26, 31);

  // Bit 10 of an XO-form word is OE, not part of the extended opcode: the
  // overflow-enable forms (addo, subfo, ...) must reach the same record.
  for (auto& r : kPrimary31Records) {
    if (!HasOverflowForm(r)) continue;
    // For 0x7C000214 this is 266 | 0x200 = 778, the slot that the same word with OE set looks up.
    // A slot that already has a record keeps it.
    const uint32_t slot = ((r.opcode >> 1) & 0x3FF) | 0x200;
    if (!t.primary31[slot]) t.primary31[slot] = &r;
  }
  // Bit 0 of the 64-bit rotates is Rc: rldicl. and its kin are the same record.
  t.primary30[1] = t.primary30[0];
  return t;
}

const OpcodeTables& Tables() {
  static const OpcodeTables tables = BuildTables();
  return tables;
}

// The tables are built before main runs; Tables() also covers lookups made
// by other static initialisers.
[[maybe_unused]] const bool kTablesBuiltAtStart = (Tables(), true);

// A record found by slot is returned without checking its mask; only the scan compares masks, and
// there the first match wins, so the order of the scan records matters.
const PPCInstructionRecord* Answer(const PPCInstructionRecord* slot, uint32_t code) {
  if (slot && slot->opcode) return slot;
  for (const auto& r : kScanRecords) {
    if ((code & r.mask) == r.opcode) return &r;
  }
  return nullptr;
}

}  // namespace

const PPCInstructionRecord* LookupInstructionRecord(uint32_t code) {
  const OpcodeTables& t = Tables();
  // Below 0x10000000 the primary opcode is 0 to 3, since 4 << 26 is 0x10000000. These have no
  // table of their own.
  if (code < 0x10000000) return Answer(t.primary[code >> 26], code);
  switch (code >> 26) {
    case 4:
      return Answer(t.primary4[code & 0x7FF], code);
    case 19:
      return Answer(t.primary19[(code >> 1) & 0x3FF], code);
    case 30:
      return Answer(t.primary30[code & 1], code);
    case 31:
      return Answer(t.primary31[(code >> 1) & 0x3FF], code);
    case 58:
      return Answer(t.primary58[code & 3], code);
    case 59:
      return Answer(t.primary59[(code >> 1) & 0x1F], code);
    case 62:
      return Answer(t.primary62[code & 3], code);
    case 63:
      return Answer(t.primary63[(code >> 1) & 0x3FF], code);
    default:
      return Answer(t.primary[code >> 26], code);
  }
}

// One call covers every word that decodes to the same record, whatever its operands, and a later
// call replaces the earlier emitter. The store is not atomic, so registration has to be finished
// before other threads translate.
bool RegisterInstructionEmitter(uint32_t code, InstrEmitFn emitter) {
  auto* record = const_cast<PPCInstructionRecord*>(LookupInstructionRecord(code));
  if (!record) return false;
  record->emitter = emitter;
  return true;
}

void CountEmitted(const PPCInstructionRecord* record) {
  auto* r = const_cast<PPCInstructionRecord*>(record);
  // Relaxed order is enough because the count guards no other data; it wraps to 0 after 2^32
  // additions.
  std::atomic_ref<uint32_t>(r->count).fetch_add(1, std::memory_order_relaxed);
}

uint32_t EmittedCount(const PPCInstructionRecord* record) {
  // The cast is needed because the atomic reference is taken to a non-const count; nothing is
  // written.
  auto* r = const_cast<PPCInstructionRecord*>(record);
  return std::atomic_ref<uint32_t>(r->count).load(std::memory_order_relaxed);
}

// Hands out the live arrays, so the address of a record in them can be compared with what
// LookupInstructionRecord answers. The count pointer must not be null.
const PPCRecordArray* GetPPCRecordArrays(size_t* array_count) {
  *array_count = kRecordArrayCount;
  return kRecordArrays;
}

}  // namespace cvr::cpu::frontend
