/*
 * Converts between UTF-8 bytes and code points and walks text that may be malformed. Decode does
 * the strict check and signals failure by leaving its cursor in place; DecodeAt turns that into a
 * one-byte step, which lets CountCharacters always advance. MoveToNextCharacter looks at byte
 * classes alone and does not decode.
 */
#include "vlq/util/utf8.h"

namespace vlq::utf8 {

namespace {
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

uint32_t Decode(const char*& cursor, const char* end) {
  if (cursor >= end) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(cursor);
  const unsigned char* stop = reinterpret_cast<const unsigned char*>(end);
  unsigned char lead = *p;
  if (lead < 0x80) {
    ++cursor;
    return lead;
  }
  // Lead bytes 0xC0 and 0xC1 pass here and are refused later, as their values fall below the
  // minimum.
  if (IsContinuation(lead) || lead > 0xF4) return kInvalid;
  int extra;
  uint32_t value, minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, minimum = 0x800;
  } else {
    extra = 3, value = lead & 0x07, minimum = 0x10000;
  }
  for (int i = 1; i <= extra; ++i) {
    // The bound is tested before the byte is read, so a sequence cut off by end fails without
    // reading past it.
    if (p + i >= stop || !IsContinuation(p[i])) return kInvalid;
    // For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives 0xE9.
    value = value << 6 | (p[i] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
  cursor += 1 + extra;
  return value;
}

uint32_t DecodeAt(const char* text, size_t& index, size_t length) {
  const char* cursor = text + index;
  uint32_t code_point = Decode(cursor, text + length);
  // Only the cursor tells bytes that are no UTF-8 from a written U+FFFD.
  if (cursor == text + index && index < length) ++index;
  else index = size_t(cursor - text);
  return code_point;
}

// The caller provides room for up to four bytes; no NUL is appended.
int Encode(uint32_t code_point, char* out) {
  unsigned char* o = reinterpret_cast<unsigned char*>(out);
  if (code_point < 0x80) {
    o[0] = uint8_t(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    o[0] = uint8_t(0xC0 | code_point >> 6);
    o[1] = uint8_t(0x80 | (code_point & 0x3F));
    return 2;
  }
  // Replacing the value before the next test sends it down the three-byte path, giving EF BF BF.
  if (code_point > 0x10FFFF) code_point = 0xFFFF;
  if (code_point < 0x10000) {
    o[0] = uint8_t(0xE0 | code_point >> 12);
    o[1] = uint8_t(0x80 | (code_point >> 6 & 0x3F));
    o[2] = uint8_t(0x80 | (code_point & 0x3F));
    return 3;
  }
  o[0] = uint8_t(0xF0 | code_point >> 18);
  o[1] = uint8_t(0x80 | (code_point >> 12 & 0x3F));
  o[2] = uint8_t(0x80 | (code_point >> 6 & 0x3F));
  o[3] = uint8_t(0x80 | (code_point & 0x3F));
  return 4;
}

void MoveToNextCharacter(const char* text, size_t& index, size_t length) {
  if (index >= length) return;
  ++index;
  // At most three continuation bytes are skipped, the most a valid sequence has, so a long run of
  // stray ones takes several calls.
  for (int i = 0; i < 3 && index < length &&
                  IsContinuation(static_cast<unsigned char>(text[index]));
       ++i)
    ++index;
}

size_t CountCharacters(const char* text, size_t length) {
  size_t count = 0, index = 0;
  while (index < length) {
    // Zero here means a NUL byte, which ends the count early even when length goes on.
    if (DecodeAt(text, index, length) == 0) break;
    ++count;
  }
  return count;
}

}  // namespace vlq::utf8
