/*
 * Turns decoded PowerPC instructions into text. DisassemblePPC takes an instruction whose record
 * has already been found and hands it to the formatter that record names, which appends to the
 * caller's buffer; nothing is returned. Each formatter takes its operands from the instruction
 * word, and the relative branches need the instruction's address as well to work out a target. The
 * formatters share one signature, so a record can hold a pointer to any of them.
 */
#pragma once

#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu::frontend {

// Appends the text of one decoded instruction: its record's formatter, or
// "???" when it has none.
void DisassemblePPC(const PPCDecodedInstruction& i, TextBuffer& out);

// The formatters the records name, one per text pattern.
namespace disasm {
void FormatGeneric(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatMnemonicOnly(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFrDFrB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFrDFrAFrB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFrDFrAFrC(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFrDFrAFrBFrC(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatRDRARB(const PPCDecodedInstruction& i, TextBuffer& out);
// Prints rA 0 as a plain 0, since no register is added then: lwzx gives "r3, 0, r5", where lwzux
// gives "r3, r0, r5".
void FormatRDRA0RB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFrDRARB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFrDRA0RB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatRDRASimm(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatRDRA0Simm(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFrDRAD(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFrDRA0D(const PPCDecodedInstruction& i, TextBuffer& out);
// The low two bits of the displacement field belong to the opcode and are dropped: a low half of
// 0006h prints as 4.
void FormatRDRADS(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatRDRA0DS(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatRA(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatRARB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatArithRDRARB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatArithRDRA(const PPCDecodedInstruction& i, TextBuffer& out);
// rA, the destination, is printed first although rS precedes it in the word.
void FormatLogicRARSRB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatLogicImmediate(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatLogicRARS(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVDRA0RB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVD128RA0RB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVD128VB128(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVD128VA128Imm(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVDVAVB(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVD128VA128VB128(const PPCDecodedInstruction& i, TextBuffer& out);
// vD appears twice because it is also a source, as in "v1, v2, v1, v3".
void FormatVMadd128(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVPerm128(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVDVAVBVC(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatSync(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatDcbf(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatDcbz(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatFcmp(const PPCDecodedInstruction& i, TextBuffer& out);
// The target is the address plus the signed displacement, or the displacement alone when AA is
// set: 48000102h prints 00000100.
void FormatBx(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatBcx(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatBcctrx(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatBclrx(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatMfcr(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatMfspr(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatMtspr(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatMftb(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatMfmsr(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatMtmsr(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatCmp(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatCmpi(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatCmpli(const PPCDecodedInstruction& i, TextBuffer& out);
// One record serves the whole rotate group, so the name comes from the word's selector bits;
// 78830014h has no such selector and prints nothing.
void FormatRld(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatRlwImmediate(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatRlwnm(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatSrawi(const PPCDecodedInstruction& i, TextBuffer& out);
// The sixth bit of the shift sits apart from the other five: a field of 1 with that bit set prints
// 33.
void FormatSradi(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVpermwi128(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVrlimi128(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVsldoi128(const PPCDecodedInstruction& i, TextBuffer& out);
// The element number is printed as encoded, without reducing it to the lane count.
void FormatVspltb(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVsplth(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVspltw(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVspltisb(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVspltish(const PPCDecodedInstruction& i, TextBuffer& out);
void FormatVspltisw(const PPCDecodedInstruction& i, TextBuffer& out);
}  // namespace disasm

}  // namespace cvr::cpu::frontend
