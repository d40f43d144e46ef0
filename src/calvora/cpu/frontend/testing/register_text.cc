/*
 * Turns register names and value texts into typed values and sets or compares the registers of a
 * GuestContext with them. A name is resolved first, to a register file and an index within its
 * range; the file then picks the parser for the value. Value texts lose their comment and trailing
 * blanks before they are parsed. CheckRegisterText, AssignRegisterText and MatchRegisterText share
 * this path, so they agree on which texts are valid. Results are stored only after a complete
 * parse, so a refused text changes no register.
 */
#include "calvora/cpu/frontend/testing/register_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/cpu/guest_context.h"

namespace cvr::cpu::test {
namespace {

// Returns p itself when there is nothing to skip; ParseVectorValue uses that to notice a missing
// separator.
const char* SkipSeparators(const char* p) {
  while (*p == ' ' || *p == ',' || *p == '\t') ++p;
  return p;
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0) return std::string();
  // n leaves out the terminator, so a text of exactly 512 characters has lost its last one here
  // and takes the second pass.
  if (static_cast<size_t>(n) < sizeof(buffer)) return std::string(buffer, n);
  std::string text(static_cast<size_t>(n), '\0');
  // The first vsnprintf has used up args, so it must be started anew.
  va_start(args, format);
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// out must have room for kRegisterTextSize characters. A longer text is cut to leave space for the
// terminator.
void CopyOut(const std::string& text, char* out) {
  size_t n = std::min(text.size(), GuestContext::kRegisterTextSize - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

RegisterName ParseRegisterName(const char* name) {
  // Stays kNone with index 0 on every early return; file and index are filled in together once the
  // whole name has passed.
  RegisterName result;
  RegisterFile file;
  int limit;
  switch (name[0]) {
    case 'r':
      file = RegisterFile::kGeneral;
      limit = 32;
      break;
    case 'f':
      file = RegisterFile::kFloat;
      limit = 32;
      break;
    case 'v':
      file = RegisterFile::kVector;
      limit = 128;
      break;
    default:
      return result;
  }
  const char* digits = name + 1;
  if (*digits == '\0') return result;
  int index = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9') return result;
    index = index * 10 + (*p - '0');
    // Checked after each digit, so index cannot overflow however long the name is: "r4294967299"
    // is refused at 42.
    if (index >= limit) return result;
  }
  result.file = file;
  result.index = index;
  return result;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value part of a text: up to a comment (a blank, then '#'), without
// the blanks before it.
std::string ValuePart(const char* text) {
  std::string value(text);
  // Starts at 1 because a comment needs a blank before it. A text that begins with '#' is kept
  // whole and left for the parsers to refuse.
  for (size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '#' && IsBlank(value[i - 1])) {
      value.erase(i);
      break;
    }
  }
  size_t end = value.find_last_not_of(" \t");
  value.erase(end == std::string::npos ? 0 : end + 1);
  return value;
}

// strtoull over the whole of text, which may end in `suffix` (may be null).
// A negative number is its 64-bit two's complement, so it must fit signed
// 64 bits: strtoull alone would negate any magnitude below 2^64.
bool ParseWholeUnsigned(const char* text, int base, const char* suffix, uint64_t* value) {
  // The strto functions set errno on a range error but do not clear it, so an old ERANGE would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  const char* first = text + std::strspn(text, " \t");
  // "-1" becomes 2^64 - 1 by way of strtoll. strtoull would read "-18446744073709551615" as 1,
  // where strtoll reports ERANGE.
  unsigned long long parsed = *first == '-' ? static_cast<unsigned long long>(
                                                  std::strtoll(text, &end, base))
                                            : std::strtoull(text, &end, base);
  if (end == text || errno == ERANGE) return false;
  if (*end != '\0' && (suffix == nullptr || std::strcmp(end, suffix) != 0)) return false;
  *value = parsed;
  return true;
}

bool ParseHexBits(const std::string& text, uint64_t* bits) {
  // 'h' is no hexadecimal digit, so the number stops at it: "10h" is 0x10, while "1h0" leaves
  // "h0", which is not the suffix. Without an h, base 0 reads "010" as 8 and refuses "09" at the
  // 9.
  bool has_h = text.find('h') != std::string::npos;
  return ParseWholeUnsigned(text.c_str(), has_h ? 16 : 0, has_h ? "h" : nullptr, bits);
}

// One vector element at p; *end is set past it.
bool ParseElement(const char* p, bool floats, uint32_t* bits, const char** end) {
  char* stop = nullptr;
  errno = 0;
  if (floats) {
    float value = std::strtof(p, &stop);
    // ERANGE also reports numbers too small for a float, which are accepted as rounded; only
    // overflow, such as 1e39, is refused.
    if (stop == p || (errno == ERANGE && std::isinf(value))) return false;
    std::memcpy(bits, &value, sizeof(value));
  } else {
    unsigned long long value = std::strtoull(p, &stop, 16);
    // The wider type keeps the excess visible: 100000000 in hexadecimal is 2^32 and is refused,
    // not cut to 0.
    if (stop == p || errno == ERANGE || value > 0xFFFFFFFFull) return false;
    *bits = static_cast<uint32_t>(value);
  }
  *end = stop;
  return true;
}

}  // namespace

bool ParseGeneralValue(const char* text, uint64_t* value) {
  // The comment must go first, or an 'h' in it would switch the value to base 16.
  return ParseHexBits(ValuePart(text), value);
}

bool ParseFloatValue(const char* text, double* value) {
  std::string part = ValuePart(text);
  if (part.find('h') != std::string::npos || part.starts_with("0x")) {
    uint64_t bits;
    if (!ParseHexBits(part, &bits)) return false;
    // Copying the bits keeps the sign of -0.0 and the payload of a NaN.
    std::memcpy(value, &bits, sizeof(bits));
    return true;
  }
  // strtod would also read a hexadecimal float ("0X3FF0...", "-0x1p3"):
  // no form of this text, and surely meant as bits.
  if (part.find_first_of("xX") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  double parsed = std::strtod(part.c_str(), &end);
  if (end == part.c_str() || *end != '\0') return false;
  // Too large a number overflows to infinity; too small a one is rounded,
  // which is what its text asks for.
  if (errno == ERANGE && std::isinf(parsed)) return false;
  *value = parsed;
  return true;
}

bool ParseVectorValue(const char* text, vec128_s* value) {
  std::string part = ValuePart(text);
  if (part.empty() || (part[0] != '[' && part[0] != '(')) return false;
  bool floats = part[0] == '(';
  char close = floats ? ')' : ']';
  // Filled element by element, apart from *value, so a text that fails at the third element leaves
  // the caller's vector as it was.
  vec128_s parsed = {};
  const char* p = part.c_str() + 1;
  for (int i = 0; i < 4; ++i) {
    const char* start = SkipSeparators(p);
    // Elements stand apart: "1-2" is no pair.
    if (i > 0 && start == p) return false;
    if (!ParseElement(start, floats, &parsed.u32[i], &p)) return false;
  }
  p = SkipSeparators(p);
  // A fifth element fails here: in "[1, 2, 3, 4, 5]" p stands on the 5, not on the bracket.
  // Nothing may follow the bracket either.
  if (*p != close || p[1] != '\0') return false;
  *value = parsed;
  return true;
}

namespace {

// A register's value in the form of its file.
struct RegisterValue {
  uint64_t general = 0;
  double fp = 0;
  vec128_s vector = {};
};

// Fills only the member that belongs to file. kNone gives false, which lets MatchRegisterText call
// this before it looks at the file.
bool ParseRegisterValue(RegisterFile file, const char* text, RegisterValue* value) {
  switch (file) {
    case RegisterFile::kGeneral:
      return ParseGeneralValue(text, &value->general);
    case RegisterFile::kFloat:
      return ParseFloatValue(text, &value->fp);
    case RegisterFile::kVector:
      return ParseVectorValue(text, &value->vector);
    case RegisterFile::kNone:
      break;
  }
  return false;
}

}  // namespace

RegisterTextStatus CheckRegisterText(const char* name, const char* value) {
  RegisterName reg = ParseRegisterName(name);
  if (reg.file == RegisterFile::kNone) return RegisterTextStatus::kUnknownName;
  RegisterValue parsed;
  return ParseRegisterValue(reg.file, value, &parsed) ? RegisterTextStatus::kValid
                                                       : RegisterTextStatus::kBadValue;
}

std::string FormatGeneralValue(uint64_t value) {
  // Sixteen digits without a prefix. Read back as a general value, a text with leading zeros would
  // count as octal.
  return Printf("%016llX", static_cast<unsigned long long>(value));
}

// Six decimals can hide a difference: the double just above 1.0 also prints as 1.000000.
std::string FormatFloatValue(double value) { return Printf("%f", value); }

std::string FormatVectorValue(const vec128_s& value) {
  return Printf("[%.8X, %.8X, %.8X, %.8X]", value.u32[0], value.u32[1], value.u32[2],
                value.u32[3]);
}

}  // namespace cvr::cpu::test

namespace cvr::cpu {

using test::RegisterFile;

bool GuestContext::AssignRegisterText(GuestContext* context, const char* name,
                                      const char* value) {
  test::RegisterName reg = test::ParseRegisterName(name);
  if (reg.file == RegisterFile::kNone) {
    std::printf("Unrecognized register name: %s\n", name);
    LogPrintf(LogLevel::Error, "Unrecognized register name: %s", name);
    return false;
  }
  test::RegisterValue parsed;
  // A bad value is refused without a message, unlike an unknown name; CheckRegisterText tells the
  // two apart.
  if (!test::ParseRegisterValue(reg.file, value, &parsed)) return false;
  switch (reg.file) {
    case RegisterFile::kGeneral:
      // The index needs no check in this switch, since ParseRegisterName gives only indexes within
      // the file.
      context->r[reg.index] = parsed.general;
      break;
    case RegisterFile::kFloat:
      context->f[reg.index] = parsed.fp;
      break;
    case RegisterFile::kVector:
      context->v[reg.index] = parsed.vector;
      break;
    case RegisterFile::kNone:
      break;
  }
  return true;
}

bool GuestContext::MatchRegisterText(GuestContext* context, const char* name,
                                     const char* expected, char* actual_text) {
  test::RegisterName reg = test::ParseRegisterName(name);
  // Cleared first, so the text stays empty on a match and for an unknown name.
  actual_text[0] = '\0';
  test::RegisterValue parsed;
  bool valid = test::ParseRegisterValue(reg.file, expected, &parsed);
  switch (reg.file) {
    case RegisterFile::kGeneral: {
      uint64_t actual = context->r[reg.index];
      // An expected text that does not parse counts as a mismatch and still reports the register's
      // actual value.
      if (valid && actual == parsed.general) return true;
      test::CopyOut(test::FormatGeneralValue(actual), actual_text);
      return false;
    }
    case RegisterFile::kFloat: {
      // Compared as numbers, not bits: a register holding 0.0 matches the pattern of -0.0.
      double actual = context->f[reg.index];
      // A NaN compares unequal to everything, so it never matches.
      if (valid && actual == parsed.fp) return true;
      test::CopyOut(test::FormatFloatValue(actual), actual_text);
      return false;
    }
    case RegisterFile::kVector: {
      const vec128_s& actual = context->v[reg.index];
      if (valid && actual == parsed.vector) return true;
      test::CopyOut(test::FormatVectorValue(actual), actual_text);
      return false;
    }
    case RegisterFile::kNone:
      return false;
  }
  return false;
}

}  // namespace cvr::cpu
