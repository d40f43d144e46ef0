#pragma once

#include <cstddef>
#include <cstdint>

namespace vlq::utf8 {

constexpr uint32_t kInvalid = 0xFFFF;

// Decodes the sequence at cursor and moves past it. At the end: 0 without
// moving. A malformed or overlong sequence gives kInvalid and leaves the
// cursor where it was.
uint32_t Decode(const char*& cursor, const char* end);
// Decodes at text + index; on kInvalid the index advances by one byte.
uint32_t DecodeAt(const char* text, size_t& index, size_t length);
// Writes the code point and answers the byte count (1-4). Code points above
// 0x10FFFF are written as 0xFFFF.
int Encode(uint32_t code_point, char* out);
void MoveToNextCharacter(const char* text, size_t& index, size_t length);
size_t CountCharacters(const char* text, size_t length);

}  // namespace vlq::utf8
