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

// Value texts of the annotations. Each parser takes the whole text or
// nothing: it answers false, and leaves *value alone, for a text with
// characters that are not part of the value, a number too large for its
// element, or a vector of other than four elements. A value may be followed
// by a comment: a blank, then '#' and anything after it.
//
// General: base 16 when the value holds an 'h' anywhere (it may end in that
// h), else C prefixes (0x hexadecimal, leading 0 octal, else decimal); a
// negative number is taken as its two's complement and must fit signed 64
// bits.
bool ParseGeneralValue(const char* text, uint64_t* value);
// Float: starting "0x" or holding an 'h', the 64 bits of the double in
// hexadecimal; otherwise a decimal floating-point number (out of the double
// range it is refused; too small, it is rounded; a hexadecimal float is
// refused).
bool ParseFloatValue(const char* text, double* value);
// Vector: four elements in element order 0 to 3, separated by blanks and
// commas: "(" four floats ")", or "[" four hexadecimal words "]".
bool ParseVectorValue(const char* text, vec128_s* value);

// Whether a register annotation's name and value text can be used.
enum class RegisterTextStatus { kValid, kUnknownName, kBadValue };
RegisterTextStatus CheckRegisterText(const char* name, const char* value);

// Texts of actual values in the report.
std::string FormatGeneralValue(uint64_t value);
std::string FormatFloatValue(double value);
std::string FormatVectorValue(const vec128_s& value);

}  // namespace cvr::cpu::test
