#pragma once

#include <cstddef>
#include <cstdint>

namespace cvr {
class TextBuffer;
}

namespace cvr::cpu::frontend {

class PPCHIRBuilder;
struct PPCInstructionRecord;

enum PPCInstructionForm : uint32_t {
  kPPCFormI = 0,
  kPPCFormB = 1,
  kPPCFormSC = 2,
  kPPCFormD = 3,
  kPPCFormDS = 4,
  kPPCFormX = 5,
  kPPCFormXL = 6,
  kPPCFormXFX = 7,
  kPPCFormXFL = 8,
  kPPCFormXS = 9,
  kPPCFormXO = 10,
  kPPCFormA = 11,
  kPPCFormM = 12,
  kPPCFormMD = 13,
  kPPCFormVA = 15,
  kPPCFormVX = 16,
  kPPCFormVXR = 17,
  kPPCFormVX128 = 18,
  kPPCFormVX128_1 = 19,
  kPPCFormVX128_2 = 20,
  kPPCFormVX128_3 = 21,
  kPPCFormVX128_4 = 22,
  kPPCFormVX128_5 = 23,
  kPPCFormVX128_P = 24,
  kPPCFormVX128_R = 25,
  kPPCFormXDSS = 26,
};

enum PPCInstructionKind : uint32_t {
  kPPCKindGeneral = 1,
  kPPCKindBranch = 2,
  kPPCKindConditional = 4,
  kPPCKindAlways = 8,
  kPPCKindBranchConditional = kPPCKindBranch | kPPCKindConditional,  // 6
  kPPCKindBranchAlways = kPPCKindBranch | kPPCKindAlways,            // 10
  kPPCKindSystemCall = 16,
};

// One guest instruction as formatters and emitters see it. The word is in
// host order (already byte-swapped from guest memory).
struct PPCDecodedInstruction {
  const PPCInstructionRecord* record;
  uint32_t address;
  uint32_t code;
};

using PPCFormatFn = void (*)(const PPCDecodedInstruction& i, TextBuffer& out);
// Answers 0 when the instruction was emitted, non-zero when the form is not handled.
using InstrEmitFn = int (*)(PPCHIRBuilder& f, PPCDecodedInstruction& i);

struct PPCInstructionRecord {
  uint32_t opcode;  // fixed bits with every operand field zero
  uint32_t mask;    // identifying bits; scan entries only
  uint32_t form;    // PPCInstructionForm
  uint32_t kind;    // PPCInstructionKind
  uint32_t flags;
  PPCFormatFn formatter;
  char mnemonic[16];
  uint32_t count;  // times emitted; see CountEmitted
  InstrEmitFn emitter;
};

// An instruction word as guest memory holds it (big-endian), in host order.
inline uint32_t LoadInstructionWord(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The record for an instruction word in host order, or null when no record
// describes it.
const PPCInstructionRecord* LookupInstructionRecord(uint32_t code);

// Binds an emitter to the record that `code` decodes to; a word without a
// record is skipped silently. Answers whether a record was found.
bool RegisterInstructionEmitter(uint32_t code, InstrEmitFn emitter);

// Adds one to the record's emitted count; safe from several translating threads.
void CountEmitted(const PPCInstructionRecord* record);
uint32_t EmittedCount(const PPCInstructionRecord* record);

// Every record array in table order, for tests and tools that enumerate the
// records. Empty entries (opcode 0) of the primary array are included.
struct PPCRecordArray {
  const char* name;
  PPCInstructionRecord* records;
  size_t count;
};
const PPCRecordArray* GetPPCRecordArrays(size_t* array_count);

// Builds a zero-filled table of 2^(high-low+1) record pointers; each entry of
// the array goes into the slot given by bits low..high of its opcode, later
// entries replacing earlier ones.
const PPCInstructionRecord** BuildOpcodeTable(PPCInstructionRecord* array, size_t count,
                                              int low_bit, int high_bit);
// The primary 63 table: 1024 slots from bits 1-10; an A-form entry fills the
// 32 slots that every frC value reaches.
const PPCInstructionRecord** BuildOpcode63Table(PPCInstructionRecord* array, size_t count);

// Instruction fields, bit 0 the least significant bit of the word.
namespace fields {
inline uint32_t Bits(uint32_t code, int low, int count) { return (code >> low) & ((1u << count) - 1); }
inline uint32_t Opcd(uint32_t c) { return Bits(c, 26, 6); }
inline uint32_t RD(uint32_t c) { return Bits(c, 21, 5); }
inline uint32_t RS(uint32_t c) { return Bits(c, 21, 5); }
inline uint32_t RA(uint32_t c) { return Bits(c, 16, 5); }
inline uint32_t RB(uint32_t c) { return Bits(c, 11, 5); }
inline uint32_t RC(uint32_t c) { return Bits(c, 6, 5); }
inline uint32_t BO(uint32_t c) { return Bits(c, 21, 5); }
inline uint32_t BI(uint32_t c) { return Bits(c, 16, 5); }
inline uint32_t CRFD(uint32_t c) { return Bits(c, 23, 3); }
inline uint32_t CmpL(uint32_t c) { return Bits(c, 21, 1); }
inline uint32_t BranchCRField(uint32_t c) { return Bits(c, 18, 3); }
inline uint32_t Rc(uint32_t c) { return c & 1; }
inline uint32_t LK(uint32_t c) { return c & 1; }
inline uint32_t AA(uint32_t c) { return (c >> 1) & 1; }
inline uint32_t OE(uint32_t c) { return (c >> 10) & 1; }
inline int32_t SIMM(uint32_t c) { return int16_t(c & 0xFFFF); }
inline uint32_t UIMM(uint32_t c) { return c & 0xFFFF; }
inline int32_t DS(uint32_t c) { return int16_t(c & 0xFFFC); }
inline int32_t LI(uint32_t c) { return int32_t((c & 0x03FFFFFC) << 6) >> 6; }
inline int32_t BD(uint32_t c) { return int16_t(c & 0xFFFC); }
inline uint32_t SPR(uint32_t c) { return Bits(c, 16, 5) | (Bits(c, 11, 5) << 5); }
inline uint32_t M_SH(uint32_t c) { return Bits(c, 11, 5); }
inline uint32_t M_MB(uint32_t c) { return Bits(c, 6, 5); }
inline uint32_t M_ME(uint32_t c) { return Bits(c, 1, 5); }
inline uint32_t MD_Select(uint32_t c) { return Bits(c, 2, 3); }
inline uint32_t MDS_Select(uint32_t c) { return Bits(c, 1, 4); }
inline uint32_t MD_SH(uint32_t c) { return Bits(c, 11, 5) | (Bits(c, 1, 1) << 5); }
inline uint32_t MD_MB(uint32_t c) { return Bits(c, 6, 5) | (Bits(c, 5, 1) << 5); }
inline uint32_t VD128(uint32_t c) { return Bits(c, 21, 5) | (Bits(c, 2, 2) << 5); }
inline uint32_t VA128(uint32_t c) { return Bits(c, 16, 5) | (Bits(c, 5, 1) << 5) | (Bits(c, 10, 1) << 6); }
inline uint32_t VB128(uint32_t c) { return Bits(c, 11, 5) | (Bits(c, 0, 2) << 5); }
inline uint32_t VC128(uint32_t c) { return Bits(c, 6, 3); }
inline uint32_t VPermControl128(uint32_t c) { return Bits(c, 16, 5) | (Bits(c, 6, 3) << 5); }
inline int32_t SIMM5(uint32_t c) { return int32_t(Bits(c, 16, 5) << 27) >> 27; }
}  // namespace fields

}  // namespace cvr::cpu::frontend
