#pragma once

#include <cstdint>
#include <string>

#include "calvora/base/vec128.h"

namespace cvr::cpu::test {

// The register files an annotation can name.
enum class RegisterFile { kNone, kGeneral, kFloat, kVector };

struct RegisterName {
  RegisterFile file = RegisterFile::kNone;
  int index = 0;
};

// "r0"-"r31", "f0"-"f31", "v0"-"v127": a letter and a decimal index, nothing
// else. Any other text, including an index past the file, gives kNone.
RegisterName ParseRegisterName(const char* name);

// Value texts of the annotations.
//
// General: base 16 when the text holds an 'h' anywhere, else C prefixes
// (0x hexadecimal, leading 0 octal, else decimal).
uint64_t ParseGeneralValue(const char* text);
// Float: starting "0x" or holding an 'h', the 64 bits of the double in
// hexadecimal; otherwise a decimal floating-point number.
double ParseFloatValue(const char* text);
// Vector: four elements in element order 0 to 3, separated by blanks and
// commas after the first character: four floats when the text starts with
// '(', else four hexadecimal words (normally after '[').
vec128_s ParseVectorValue(const char* text);

// Texts of actual values in the report.
std::string FormatGeneralValue(uint64_t value);
std::string FormatFloatValue(double value);
std::string FormatVectorValue(const vec128_s& value);

}  // namespace cvr::cpu::test
