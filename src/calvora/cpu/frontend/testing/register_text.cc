#include "calvora/cpu/frontend/testing/register_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calvora/cpu/guest_context.h"

namespace cvr::cpu::test {
namespace {

const char* SkipSeparators(const char* p) {
  while (*p == ' ' || *p == ',' || *p == '\t') ++p;
  return p;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof(buffer)) return std::string(buffer, n);
  std::string text(static_cast<size_t>(n), '\0');
  va_start(args, format);
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

void CopyOut(const std::string& text, char* out) {
  size_t n = std::min(text.size(), GuestContext::kRegisterTextSize - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

RegisterName ParseRegisterName(const char* name) {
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
    if (index >= limit) return result;
  }
  result.file = file;
  result.index = index;
  return result;
}

uint64_t ParseGeneralValue(const char* text) {
  int base = std::strchr(text, 'h') ? 16 : 0;
  return std::strtoull(text, nullptr, base);
}

double ParseFloatValue(const char* text) {
  bool has_h = std::strchr(text, 'h') != nullptr;
  if (has_h || std::strncmp(text, "0x", 2) == 0) {
    uint64_t bits = std::strtoull(text, nullptr, has_h ? 16 : 0);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
  return std::strtod(text, nullptr);
}

vec128_s ParseVectorValue(const char* text) {
  vec128_s value = {};
  if (*text == '\0') return value;
  bool floats = text[0] == '(';
  const char* p = text + 1;
  for (int i = 0; i < 4; ++i) {
    p = SkipSeparators(p);
    char* end = nullptr;
    if (floats) {
      value.f32[i] = std::strtof(p, &end);
    } else {
      value.u32[i] = static_cast<uint32_t>(std::strtoul(p, &end, 16));
    }
    if (end == p) break;  // fewer than four elements: the rest stay 0
    p = end;
  }
  return value;
}

std::string FormatGeneralValue(uint64_t value) {
  return Printf("%016llX", static_cast<unsigned long long>(value));
}

std::string FormatFloatValue(double value) { return Printf("%f", value); }

std::string FormatVectorValue(const vec128_s& value) {
  return Printf("[%.8X, %.8X, %.8X, %.8X]", value.u32[0], value.u32[1], value.u32[2],
                value.u32[3]);
}

}  // namespace cvr::cpu::test

namespace cvr::cpu {

using test::RegisterFile;

void GuestContext::AssignRegisterText(GuestContext* context, const char* name,
                                      const char* value) {
  test::RegisterName reg = test::ParseRegisterName(name);
  switch (reg.file) {
    case RegisterFile::kGeneral:
      context->r[reg.index] = test::ParseGeneralValue(value);
      break;
    case RegisterFile::kFloat:
      context->f[reg.index] = test::ParseFloatValue(value);
      break;
    case RegisterFile::kVector:
      context->v[reg.index] = test::ParseVectorValue(value);
      break;
    case RegisterFile::kNone:
      std::printf("Unrecognized register name: %s\n", name);
      break;
  }
}

bool GuestContext::MatchRegisterText(GuestContext* context, const char* name,
                                     const char* expected, char* actual_text) {
  test::RegisterName reg = test::ParseRegisterName(name);
  actual_text[0] = '\0';
  switch (reg.file) {
    case RegisterFile::kGeneral: {
      uint64_t actual = context->r[reg.index];
      if (actual == test::ParseGeneralValue(expected)) return true;
      test::CopyOut(test::FormatGeneralValue(actual), actual_text);
      return false;
    }
    case RegisterFile::kFloat: {
      double actual = context->f[reg.index];
      // A NaN compares unequal to everything, so it never matches.
      if (actual == test::ParseFloatValue(expected)) return true;
      test::CopyOut(test::FormatFloatValue(actual), actual_text);
      return false;
    }
    case RegisterFile::kVector: {
      const vec128_s& actual = context->v[reg.index];
      if (actual == test::ParseVectorValue(expected)) return true;
      test::CopyOut(test::FormatVectorValue(actual), actual_text);
      return false;
    }
    case RegisterFile::kNone:
      return false;
  }
  return false;
}

}  // namespace cvr::cpu
