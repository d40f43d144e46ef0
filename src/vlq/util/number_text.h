#pragma once

#include <cstddef>

// Text-to-number reads of the toolkit. They accept decimal numbers only
// ("nan", "inf" and hexadecimal are not numbers) and never depend on the
// locale.
namespace vlq::util {

// The length of the decimal floating-point number at the start of text
// (sign, digits with an optional point, optional exponent), 0 when none.
size_t ScanDecimalNumber(const char* text);

// The leading decimal integer after white space, as atoi reads it, saturated
// at the int range; 0 when there is none.
int ParseInt(const char* text);

// The leading decimal number after white space, as atof reads it; 0 when
// there is none.
double ParseDouble(const char* text);

// Truncates toward zero and clamps to the int range; NaN gives 0.
int ClampToInt(double value);

// An optional '-', an optional '.', then a decimal digit.
bool StartsLikeNumber(const char* text);

bool IsDecimalDigit(char c);
bool IsHexDigit(char c);
int HexDigitValue(char c);  // -1 for a byte that is no hexadecimal digit.
bool IsBlank(char c);       // TAB or space.

}  // namespace vlq::util
