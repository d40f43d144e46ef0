/*
 * Turns one decoded PowerPC instruction into a line of assembly text. DisassemblePPC calls the
 * formatter named in the instruction's record, and that formatter takes the operand fields out of
 * the instruction word with the accessors from `fields`. Formatters serve operand shapes rather
 * than single instructions, so the mnemonic usually comes from the record. They need a record that
 * is not null, which the dispatcher checks before the call. Text is only appended, without a
 * newline, so the caller can add to the line before and after.
 */
#include "calvora/cpu/frontend/ppc_disasm.h"

#include <cstdio>

namespace cvr::cpu::frontend {

void DisassemblePPC(const PPCDecodedInstruction& i, TextBuffer& out) {
  // An unknown instruction still yields text, so the caller's line is never left blank by this
  // path.
  if (!i.record || !i.record->formatter) {
    out.AppendPrintf("???");
    return;
  }
  i.record->formatter(i, out);
}

namespace disasm {
namespace {

using namespace fields;

const char* Name(const PPCDecodedInstruction& i) { return i.record->mnemonic; }
// Record forms print the mnemonic in 7 columns followed by ".".
int Width(uint32_t c) { return Rc(c) ? -7 : -8; }
const char* Dot(uint32_t c) { return Rc(c) ? "." : ""; }
const char* Overflow(uint32_t c) { return OE(c) ? "o" : ""; }

// Expects the architectural number. The instruction word stores its two five-bit halves swapped,
// so the raw field for lr would be 0x100, not 8.
const char* SprName(uint32_t spr) {
  switch (spr) {
    case 1: return "xer";
    case 8: return "lr";
    case 9: return "ctr";
    default: return "???";
  }
}

// Branch operand prefixes: the counter and the CR field are shown only when
// BO does not skip them.
const char* CtrText(uint32_t c) { return (c & (1u << 23)) ? "" : "ctr, "; }
// Bits 25 and 23 of the word are the BO bits that skip the condition and the counter. BO 20
// (10100) sets both and shows neither prefix, BO 12 (01100) shows only the CR field, and BO 16
// (10000) shows only the counter. The longest text, "cr7, ", needs 6 of the 8 bytes.
struct CrText {
  char text[8];
  explicit CrText(uint32_t c) {
    text[0] = 0;
    if (!(c & (1u << 25))) std::snprintf(text, sizeof(text), "cr%d, ", int(BranchCRField(c)));
  }
};

// The base register of an indexed or displacement form: "0" when rA is 0,
// where the instruction reads zero instead of r0.
struct BaseText {
  // The text lives inside the object. A temporary BaseText(c) lasts until the end of the full
  // expression, so its text can be passed to AppendPrintf but must not be kept after that
  // statement.
  char text[8];
  explicit BaseText(uint32_t c) {
    if (RA(c)) {
      std::snprintf(text, sizeof(text), "r%d", int(RA(c)));
    } else {
      std::snprintf(text, sizeof(text), "0");
    }
  }
};

}  // namespace

// Shows the mnemonic for an instruction whose operands are not formatted.
void FormatGeneric(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s ???", Name(i));
}

void FormatMnemonicOnly(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s", Name(i));
}

void FormatFrDFrB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // A negative width for %*s pads on the right. With Rc set, "fmr" is padded to 7 columns and the
  // dot fills the eighth; with Rc clear it is padded to 8, so the operands start in the same
  // column either way. The floating-point fields sit where rD and rB do, hence the integer
  // accessors.
  out.AppendPrintf("%*s%s f%d, f%d", Width(c), Name(i), Dot(c), RD(c), RB(c));
}

void FormatFrDFrAFrB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%*s%s f%d, f%d, f%d", Width(c), Name(i), Dot(c), RD(c), RA(c), RB(c));
}

// fmul and fmuls take their second source from frC.
void FormatFrDFrAFrC(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%*s%s f%d, f%d, f%d", Width(c), Name(i), Dot(c), RD(c), RA(c), RC(c));
}

void FormatFrDFrAFrBFrC(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%*s%s f%d, f%d, f%d, f%d", Width(c), Name(i), Dot(c), RD(c), RA(c), RB(c),
                   RC(c));
}

// Prints "r0" when rA is 0, for forms that read the register itself. Forms that read zero there
// need FormatRDRA0RB, which prints "0"; the other formatter pairs with and without the 0 differ in
// the same way.
void FormatRDRARB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s r%d, r%d, r%d", Name(i), RD(c), RA(c), RB(c));
}

void FormatRDRA0RB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s r%d, %s, r%d", Name(i), RD(c), BaseText(c).text, RB(c));
}

void FormatFrDRARB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s f%d, r%d, r%d", Name(i), RD(c), RA(c), RB(c));
}

void FormatFrDRA0RB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s f%d, %s, r%d", Name(i), RD(c), BaseText(c).text, RB(c));
}

void FormatRDRASimm(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s r%d, r%d, %d", Name(i), RD(c), RA(c), SIMM(c));
}

void FormatRDRA0Simm(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s r%d, %s, %d", Name(i), RD(c), BaseText(c).text, SIMM(c));
}

// The displacement is printed as a signed decimal operand after the base, not in the d(rA)
// notation.
void FormatFrDRAD(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s f%d, r%d, %d", Name(i), RD(c), RA(c), SIMM(c));
}

void FormatFrDRA0D(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s f%d, %s, %d", Name(i), RD(c), BaseText(c).text, SIMM(c));
}

void FormatRDRADS(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // The two low bits of a DS-form word belong to the opcode, not to the displacement. For an ldu
  // with displacement 8 those 16 bits hold 9, so SIMM would give the wrong number.
  out.AppendPrintf("%-8s r%d, r%d, %d", Name(i), RD(c), RA(c), DS(c));
}

void FormatRDRA0DS(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s r%d, %s, %d", Name(i), RD(c), BaseText(c).text, DS(c));
}

void FormatRA(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s r%d", Name(i), RA(i.code));
}

void FormatRARB(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s r%d, r%d", Name(i), RA(i.code), RB(i.code));
}

void FormatArithRDRARB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // The "o" comes after the padding, not directly after the mnemonic: add with OE and Rc set
  // prints as "add    o. r3, r4, r5". OE therefore moves the operands one column to the right.
  out.AppendPrintf("%*s%s%s r%d, r%d, r%d", Width(c), Name(i), Overflow(c), Dot(c), RD(c), RA(c),
                   RB(c));
}

void FormatArithRDRA(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%*s%s%s r%d, r%d", Width(c), Name(i), Overflow(c), Dot(c), RD(c), RA(c));
}

void FormatLogicRARSRB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // Logical instructions write rA and read rS, so rA is printed first to keep the destination in
  // front, although rS comes first in the word.
  out.AppendPrintf("%*s%s r%d, r%d, r%d", Width(c), Name(i), Dot(c), RA(c), RS(c), RB(c));
}

void FormatLogicImmediate(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // The low bit of the word is part of the immediate here, so it cannot be tested as Rc, and the
  // dot is a fixed part of the format. The immediate is zero-extended and padded to four digits:
  // FF prints as 00FFh.
  out.AppendPrintf("%-7s. r%d, r%d, %.4Xh", Name(i), RA(c), RS(c), UIMM(c));
}

void FormatLogicRARS(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%*s%s r%d, r%d", Width(c), Name(i), Dot(c), RA(c), RS(c));
}

void FormatVDRA0RB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, %s, r%d", Name(i), RD(c), BaseText(c).text, RB(c));
}

// The 128 forms number their registers up to 127, which does not fit the five bits of RD. Their
// accessors gather the extra bits from elsewhere in the word, so RD, RA and RB must not be used
// for these operands.
void FormatVD128RA0RB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, %s, r%d", Name(i), VD128(c), BaseText(c).text, RB(c));
}

void FormatVD128VB128(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s v%d, v%d", Name(i), VD128(i.code), VB128(i.code));
}

void FormatVD128VA128Imm(const PPCDecodedInstruction& i, TextBuffer& out) {
  // The immediate sits where VA128 would be; the register read is VB128.
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, %.2Xh", Name(i), VD128(c), VB128(c), Bits(c, 16, 5));
}

void FormatVDVAVB(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, v%d", Name(i), RD(c), RA(c), RB(c));
}

void FormatVD128VA128VB128(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, v%d", Name(i), VD128(c), VA128(c), VB128(c));
}

void FormatVMadd128(const PPCDecodedInstruction& i, TextBuffer& out) {
  // The destination is also the addend of these forms.
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, v%d, v%d", Name(i), VD128(c), VA128(c), VD128(c), VB128(c));
}

void FormatVPerm128(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, v%d, v%d", Name(i), VD128(c), VA128(c), VB128(c), VC128(c));
}

void FormatVDVAVBVC(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, v%d, v%d", Name(i), RD(c), RA(c), RB(c), RC(c));
}

void FormatSync(const PPCDecodedInstruction& i, TextBuffer& out) {
  static const char* const kNames[4] = {"hwsync", "lwsync", "sync", "sync"};
  // Bits takes the position of the lowest bit, counted from the least significant end, and then
  // the number of bits. Two bits give 0 to 3, which keeps the index inside the four names.
  const uint32_t l = Bits(i.code, 21, 2);
  out.AppendPrintf("%-8s %.2X", kNames[l], l);
}

void FormatDcbf(const PPCDecodedInstruction& i, TextBuffer& out) {
  static const char* const kNames[4] = {"dcbf", "dcbfl", "dcbf.RESERVED", "dcbflp"};
  const uint32_t c = i.code;
  // The variant is chosen by a two-bit field, so the name comes from the table and the record's
  // mnemonic is not used.
  out.AppendPrintf("%-8s r%d, r%d", kNames[Bits(c, 21, 2)], RA(c), RB(c));
}

void FormatDcbz(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s %s, r%d", Name(i), BaseText(c).text, RB(c));
}

void FormatFcmp(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s cr%d, f%d, f%d", Name(i), CRFD(c), RA(c), RB(c));
}

void FormatBx(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // The offset is signed, and as an unsigned number it wraps modulo 2^32, which makes backward
  // branches work. At address 82000100 an offset of -20h becomes FFFFFFE0, and the sum is
  // 820000E0. With AA set the offset is already the target.
  uint32_t target = uint32_t(LI(c));
  if (!AA(c)) target += i.address;
  out.AppendPrintf("%-8s %.8X", LK(c) ? "bl" : "b", target);
}

void FormatBcx(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  uint32_t target = uint32_t(BD(c));
  if (!AA(c)) target += i.address;
  const CrText cr(c);
  // The mnemonic does not change with LK, so a linking branch is marked by "lr, " in front. The CR
  // field is shown, but not which of its bits is tested or for which value.
  out.AppendPrintf("%-8s %s%s%s%.8X", Name(i), LK(c) ? "lr, " : "", CtrText(c), cr.text, target);
}

void FormatBcctrx(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  const CrText cr(c);
  // There is no counter prefix, because this branch takes its target from ctr and has no valid
  // form that also decrements it.
  out.AppendPrintf("%-8s %s%sctr", Name(i), LK(c) ? "lr, " : "", cr.text);
}

void FormatBclrx(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  const CrText cr(c);
  // The constant is the whole word of an unconditional return without link (BO 20), for which both
  // prefixes are empty. The comparison covers every bit, so the linking form of the same return
  // prints as "bclr".
  out.AppendPrintf("%-8s %s%s", c == 0x4E800020 ? "blr" : "bclr", CtrText(c), cr.text);
}

void FormatMfcr(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s r%d, cr", Name(i), RD(i.code));
}

void FormatMfspr(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s r%d, %s", Name(i), RD(i.code), SprName(SPR(i.code)));
}

void FormatMtspr(const PPCDecodedInstruction& i, TextBuffer& out) {
  // The special register is the destination here, so it comes first, the reverse of FormatMfspr.
  out.AppendPrintf("%-8s %s, r%d", Name(i), SprName(SPR(i.code)), RS(i.code));
}

void FormatMftb(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s r%d, tb", Name(i), RD(i.code));
}

void FormatMfmsr(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s r%d", Name(i), RD(i.code));
}

void FormatMtmsr(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s r%d, %d", Name(i), RS(i.code), Bits(i.code, 16, 1));
}

void FormatCmp(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // CmpL selects the width of the comparison: 00 compares the low 32 bits, 01 all 64.
  out.AppendPrintf("%-8s cr%d, %.2X, r%d, r%d", Name(i), CRFD(c), CmpL(c), RA(c), RB(c));
}

void FormatCmpi(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s cr%d, %.2X, r%d, %d", Name(i), CRFD(c), CmpL(c), RA(c), SIMM(c));
}

void FormatCmpli(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s cr%d, %.2X, r%d, %.2X", Name(i), CRFD(c), CmpL(c), RA(c),
                   uint32_t(SIMM(c)));
}

// Chooses the name from selector bits in the word instead of the record, since these rotates share
// one primary opcode. Selectors 0 to 3 take the shift from the word itself; other values are
// looked up again with the longer MDS selector, whose forms rotate by a register.
void FormatRld(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  const char* name = nullptr;
  uint32_t third = MD_SH(c);
  switch (MD_Select(c)) {
    case 0: name = "rldicl"; break;
    case 1: name = "rldicr"; break;
    case 2: name = MD_MB(c) == 62 ? "sldi" : "rldic"; break;
    case 3: name = "rldimi"; break;
    default:
      switch (MDS_Select(c)) {
        case 8: name = "rldcl"; break;
        case 9: name = "rldcr"; break;
        // An unknown selector appends nothing at all, not even a mnemonic.
        default: return;
      }
      // Now the number of rB rather than a shift amount. It goes through the same format, so it is
      // printed without an "r".
      third = RB(c);
      break;
  }
  out.AppendPrintf("%*s%s r%d, r%d, %d, %d", Width(c), name, Dot(c), RA(c), RS(c), third,
                   MD_MB(c));
}

void FormatRlwImmediate(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%*s%s r%d, r%d, %d, %d, %d", Width(c), Name(i), Dot(c), RA(c), RS(c),
                   M_SH(c), M_MB(c), M_ME(c));
}

void FormatRlwnm(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // The rotate amount comes from a register here, so the third operand has an "r", unlike in
  // FormatRlwImmediate.
  out.AppendPrintf("%*s%s r%d, r%d, r%d, %d, %d", Width(c), Name(i), Dot(c), RA(c), RS(c),
                   RB(c), M_MB(c), M_ME(c));
}

void FormatSrawi(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // The shift amount, 0 to 31, is stored where rB would be, so RB(c) is printed as a plain number.
  out.AppendPrintf("%*s%s r%d, r%d, %d", Width(c), Name(i), Dot(c), RA(c), RS(c), RB(c));
}

void FormatSradi(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // A 64-bit shift needs six bits, which the word does not store together, so MD_SH is used
  // instead of the five-bit field that srawi reads.
  out.AppendPrintf("%*s%s r%d, r%d, %d", Width(c), Name(i), Dot(c), RA(c), RS(c), MD_SH(c));
}

void FormatVpermwi128(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, %.2X", Name(i), VD128(c), VB128(c), VPermControl128(c));
}

void FormatVrlimi128(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, %.2X, %.2X", Name(i), VD128(c), VB128(c), Bits(c, 16, 5),
                   Bits(c, 6, 2));
}

void FormatVsldoi128(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // The last operand is a byte shift in four bits, 0 to 15, enough for any position in a 16-byte
  // vector.
  out.AppendPrintf("%-8s v%d, v%d, v%d, %.2X", Name(i), VD128(c), VA128(c), VB128(c),
                   Bits(c, 6, 4));
}

void FormatVspltb(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // Four bits select one of the 16 bytes of the source vector.
  out.AppendPrintf("%-8s v%d, v%d, %.2X", Name(i), RD(c), RB(c), Bits(c, 16, 4));
}

void FormatVsplth(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  // One bit fewer than for bytes, as a vector has 8 halfwords.
  out.AppendPrintf("%-8s v%d, v%d, %.2X", Name(i), RD(c), RB(c), Bits(c, 16, 3));
}

void FormatVspltw(const PPCDecodedInstruction& i, TextBuffer& out) {
  const uint32_t c = i.code;
  out.AppendPrintf("%-8s v%d, v%d, %.2X", Name(i), RD(c), RB(c), Bits(c, 16, 5));
}

void FormatVspltisb(const PPCDecodedInstruction& i, TextBuffer& out) {
  // The immediate is sign-extended before it is printed as unsigned, and the precision is only a
  // minimum number of digits: 5 prints as 05, but -1 prints as FFFFFFFF. The halfword and word
  // forms differ only in that minimum.
  out.AppendPrintf("%-8s v%d, %.2X", Name(i), RD(i.code), uint32_t(SIMM5(i.code)));
}

void FormatVspltish(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s v%d, %.4X", Name(i), RD(i.code), uint32_t(SIMM5(i.code)));
}

void FormatVspltisw(const PPCDecodedInstruction& i, TextBuffer& out) {
  out.AppendPrintf("%-8s v%d, %.8X", Name(i), RD(i.code), uint32_t(SIMM5(i.code)));
}

}  // namespace disasm
}  // namespace cvr::cpu::frontend
