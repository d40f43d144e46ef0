#pragma once

#include <cstddef>
#include <cstdint>

namespace vlq::utf8 {

// What decoding gives for bytes that are not UTF-8 (U+FFFD, as the base
// library's conversion has it).
constexpr uint32_t kInvalid = 0xFFFD;

// Decodes the sequence at cursor and moves past it. At the end: 0 without
// moving. Only the shortest form of a code point up to U+10FFFF that is no
// surrogate is UTF-8: anything else (a stray continuation byte, a cut or
// overlong sequence, a lead byte 0xF5 or above, a surrogate, a value past
// U+10FFFF) gives kInvalid and leaves the cursor where it was.
uint32_t Decode(const char*& cursor, const char* end);
// Decodes at text + index; bytes that are not UTF-8 give kInvalid and the
// index advances by one byte. (A U+FFFD written in the text advances by its
// three.)
uint32_t DecodeAt(const char* text, size_t& index, size_t length);
// Writes the code point and answers the byte count (1-4). Code points above
// 0x10FFFF are written as 0xFFFF.
int Encode(uint32_t code_point, char* out);
void MoveToNextCharacter(const char* text, size_t& index, size_t length);
size_t CountCharacters(const char* text, size_t length);

}  // namespace vlq::utf8
