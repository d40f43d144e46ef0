/*
 * Formats and searches text without using the locale for letter case. FormatString wraps
 * FormatStringV, which measures and writes in one call and repeats it with a larger buffer when
 * the text did not fit.
 */
#include "vlq/util/string_util.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace vlq {

namespace {

// Bytes from 0x80 pass unchanged, so UTF-8 letters outside ASCII match just their own bytes.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

std::string IntToString(int value) { return util::FormatString("%d", value); }

const char* FindTextCaseInsensitive(const char* text, const char* search) {
  if (!text || !search || !*search) return nullptr;
  for (; *text; ++text) {
    size_t i = 0;
    while (search[i] && AsciiUpper(text[i]) == AsciiUpper(search[i])) ++i;
    // Reaching the end of search means a match. If text ends first, its NUL differs from search[i]
    // and stops the inner loop before it reads further.
    if (!search[i]) return text;
  }
  return nullptr;
}

bool IsWordBreakChar(char c) {
  switch (c) {
    case 0: case '\t': case '\n': case '\r': case ' ':
    case '!': case '"': case '#': case '&': case '(': case ')': case '*':
    case '+': case ',': case '-': case '.': case '/': case ':': case ';':
    case '<': case '=': case '>': case '[': case '\\': case ']': case '^':
    case '{': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace vlq

namespace vlq::util {

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  return text;
}

std::string FormatStringV(const char* format, va_list args) {
  if (!format) return std::string();
  std::vector<char> buffer(64);
  for (;;) {
    // Each attempt formats from a fresh copy: one vsnprintf uses a va_list up.
    va_list attempt;
    va_copy(attempt, args);
    int needed = vsnprintf(buffer.data(), buffer.size(), format, attempt);
    va_end(attempt);
    if (needed < 0) return std::string();
    // The count leaves out the final NUL, so 63 characters fit the first buffer, while 64 need a
    // second pass with 66 bytes.
    if (size_t(needed) < buffer.size()) return std::string(buffer.data(), size_t(needed));
    buffer.resize(size_t(needed) + 2);
  }
}

}  // namespace vlq::util
