#pragma once

#include <cstdarg>
#include <string>

namespace vlq {

// The decimal text of value.
std::string IntToString(int value);

// The first place in text where search matches, ignoring ASCII case; null
// when there is none or search is empty.
const char* FindTextCaseInsensitive(const char* text, const char* search);

// True for the bytes that end a word (blanks, line ends and punctuation);
// false for letters, digits and every byte from 0x80.
bool IsWordBreakChar(char c);

}  // namespace vlq

namespace vlq::util {

// printf-style formatting into a string of any length; a null format or a
// formatting error gives "".
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);

}  // namespace vlq::util
