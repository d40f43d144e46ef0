/*
 * Finds how far a number reaches first and converts it second: ParseDouble hands the C library
 * just the bytes that ScanDecimalNumber accepted, while ParseInt adds up its digits itself. The
 * character tests compare ASCII ranges and keep no state. The state the parsers share between
 * calls is one C locale object, made on first use and kept for the life of the process.
 */
#include "vlq/util/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <climits>
#include <cmath>
#include <string>

namespace vlq::util {

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipSpace(const char* text) {
  while (IsCSpace(*text)) ++text;
  return text;
}

// A static local is initialised once, even with several threads. newlocale can return null, which
// ParseDouble checks for.
locale_t CLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

}  // namespace

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsLikeNumber(const char* text) {
  if (*text == '-') ++text;
  if (*text == '.') ++text;
  return IsDecimalDigit(*text);
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }

size_t ScanDecimalNumber(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  size_t digits = 0;
  while (IsDecimalDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (IsDecimalDigit(*p)) ++p, ++digits;
  }
  // Text such as "-" or "." has no digit and is no number, whatever was skipped so far.
  if (digits == 0) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    // An exponent counts once a digit follows: "2e+3" gives length 4, but "2e+" gives 1 and leaves
    // the "e+" unread.
    if (IsDecimalDigit(*e)) {
      while (IsDecimalDigit(*e)) ++e;
      p = e;
    }
  }
  return size_t(p - text);
}

int ParseInt(const char* text) {
  if (!text) return 0;
  const char* p = SkipSpace(text);
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  long long value = 0;
  for (; IsDecimalDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // The cap at INT_MAX + 1 keeps the next multiplication inside long long however many digits
    // follow, and still lets a negated value reach INT_MIN.
    if (value > 1LL + INT_MAX) value = 1LL + INT_MAX;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

double ParseDouble(const char* text) {
  if (!text) return 0;
  const char* p = SkipSpace(text);
  size_t length = ScanDecimalNumber(p);
  if (length == 0) return 0;
  // A checked decimal text reads the same through the C locale's strtod.
  std::string number(p, length);
  locale_t c_locale = CLocale();
  if (c_locale == locale_t(0)) return strtod(number.c_str(), nullptr);
  return strtod_l(number.c_str(), nullptr, c_locale);
}

int ClampToInt(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return int(value);
}

}  // namespace vlq::util
