// Integer code: 64-bit arithmetic in 32-bit code, where every 64-bit value is
// a register pair, so additions and subtractions run through the carry
// (addc/adde, subfc/subfe), products through mulhwu and shifts through both
// halves; checksums whose tables lie in the code image; 32-bit bit
// operations, overflow checks and divisions by constants and variables;
// byte strings; and 8- and 16-bit arithmetic.
//
// Every case entry is t_NAME(a, b, out) (compiled/cases.py gives the
// arrays).
#include <stdint.h>

#include "freestanding.h"

#define NOINLINE __attribute__((noinline))

// -- Generators --------------------------------------------------------------------

// a[0]: the seed, b[0]: the number of values.
void t_lcg64(const uint64_t* a, const uint32_t* b, uint64_t* out) {
  uint64_t x = a[0];
  for (uint32_t i = 0; i < b[0]; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    out[i] = x;
  }
}

void t_xorshift64star(const uint64_t* a, const uint32_t* b, uint64_t* out) {
  uint64_t x = a[0];
  for (uint32_t i = 0; i < b[0]; ++i) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    out[i] = x * 0x2545F4914F6CDD1Dull;
  }
}

// -- Wide sums with carries ----------------------------------------------------------

// a and b: two 256-bit numbers as four 64-bit limbs each, most significant
// first; out: their sum and difference (with the carry and borrow out).
void t_wide_add_sub(const uint64_t* a, const uint64_t* b, uint64_t* out) {
  uint64_t carry = 0, borrow = 0;
  for (int32_t i = 3; i >= 0; --i) {
    const uint64_t s = a[i] + b[i];
    const uint64_t s2 = s + carry;
    carry = (s < a[i]) | (s2 < s);
    out[i] = s2;
    const uint64_t d = a[i] - b[i];
    const uint64_t d2 = d - borrow;
    borrow = (a[i] < b[i]) | (d < borrow);
    out[5 + i] = d2;
  }
  out[4] = carry;
  out[9] = borrow;
}

// The 128-bit product of two 64-bit values from 32-bit halves, and the
// signed high half derived from it.
static NOINLINE void multiply_128(uint64_t x, uint64_t y, uint64_t* high, uint64_t* low) {
  const uint64_t x0 = (uint32_t)x, x1 = x >> 32, y0 = (uint32_t)y, y1 = y >> 32;
  const uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
  const uint64_t middle = (p00 >> 32) + (uint32_t)p01 + (uint32_t)p10;
  *low = (middle << 32) | (uint32_t)p00;
  *high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

void t_multiply_128(const uint64_t* a, const uint32_t* b, uint64_t* out) {
  for (uint32_t i = 0; i < b[0]; ++i) {
    uint64_t high, low;
    multiply_128(a[2 * i], a[2 * i + 1], &high, &low);
    uint64_t signed_high = high;
    if ((int64_t)a[2 * i] < 0) signed_high -= a[2 * i + 1];
    if ((int64_t)a[2 * i + 1] < 0) signed_high -= a[2 * i];
    out[3 * i] = high;
    out[3 * i + 1] = low;
    out[3 * i + 2] = signed_high;
  }
}

// -- Division without a library: shift and subtract ---------------------------

static NOINLINE uint64_t divide_u64(uint64_t n, uint64_t d, uint64_t* remainder) {
  uint64_t q = 0, r = 0;
  for (int32_t bit = 63; bit >= 0; --bit) {
    r = (r << 1) | ((n >> bit) & 1);
    if (r >= d) {
      r -= d;
      q |= 1ull << bit;
    }
  }
  *remainder = r;
  return q;
}

static int64_t divide_s64(int64_t n, int64_t d, int64_t* remainder) {
  const uint64_t un = n < 0 ? 0 - (uint64_t)n : (uint64_t)n;
  const uint64_t ud = d < 0 ? 0 - (uint64_t)d : (uint64_t)d;
  uint64_t ur;
  const uint64_t uq = divide_u64(un, ud, &ur);
  *remainder = (int64_t)(n < 0 ? 0 - ur : ur);
  return (int64_t)((n < 0) != (d < 0) ? 0 - uq : uq);
}

// a: pairs of dividend and divisor; b[0]: their number.
void t_divide(const int64_t* a, const uint32_t* b, int64_t* out) {
  for (uint32_t i = 0; i < b[0]; ++i) {
    uint64_t r;
    out[4 * i] = (int64_t)divide_u64((uint64_t)a[2 * i], (uint64_t)a[2 * i + 1], &r);
    out[4 * i + 1] = (int64_t)r;
    int64_t sr;
    out[4 * i + 2] = divide_s64(a[2 * i], a[2 * i + 1], &sr);
    out[4 * i + 3] = sr;
  }
}

// -- Shifts, rotates, counts and comparisons ------------------------------------

static NOINLINE uint64_t rotate_left(uint64_t x, uint32_t n) {
  n &= 63;
  return n == 0 ? x : (x << n) | (x >> (64 - n));
}

static uint32_t popcount64(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return (uint32_t)((x * 0x0101010101010101ull) >> 56);
}

static uint32_t leading_zeros64(uint64_t x) {
  uint32_t n = 0;
  while (n < 64 && !(x & (1ull << 63))) {
    x <<= 1;
    ++n;
  }
  return n;
}

// a: the values, b: a shift count for each.
void t_shifts(const uint64_t* a, const uint32_t* b, uint64_t* out) {
  for (uint32_t i = 0; i < 6; ++i) {
    const uint64_t x = a[i];
    const uint32_t n = b[i];
    uint64_t* o = out + 7 * i;
    o[0] = x << (n & 63);
    o[1] = x >> (n & 63);
    o[2] = (uint64_t)((int64_t)x >> (n & 63));
    o[3] = rotate_left(x, n);
    o[4] = popcount64(x);
    o[5] = leading_zeros64(x);
    o[6] = ((int64_t)x < (int64_t)a[(i + 1) % 6]) | (x < a[(i + 1) % 6]) << 1 |
           (x == a[(i + 1) % 6]) << 2;
  }
}

// Insertion sort of signed 64-bit values, then the running minimum and
// maximum.
void t_sort_signed(const int64_t* a, const uint32_t* b, int64_t* out) {
  const uint32_t n = b[0];
  for (uint32_t i = 0; i < n; ++i) {
    int64_t v = a[i];
    uint32_t j = i;
    while (j > 0 && out[j - 1] > v) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = v;
  }
  int64_t low = a[0], high = a[0];
  for (uint32_t i = 1; i < n; ++i) {
    low = a[i] < low ? a[i] : low;
    high = a[i] > high ? a[i] : high;
  }
  out[n] = low;
  out[n + 1] = high;
}

// -- Checksums --------------------------------------------------------------------

// FNV-1a, 64-bit, over b[0] bytes of a.
void t_fnv1a64(const uint8_t* a, const uint32_t* b, uint64_t* out) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint32_t i = 0; i < b[0]; ++i) {
    h ^= a[i];
    h *= 0x100000001B3ull;
  }
  out[0] = h;
}

static const uint32_t kCrcTable[16] = {
    0x00000000u, 0x1DB71064u, 0x3B6E20C8u, 0x26D930ACu, 0x76DC4190u, 0x6B6B51F4u,
    0x4DB26158u, 0x5005713Cu, 0xEDB88320u, 0xF00F9344u, 0xD6D6A3E8u, 0xCB61B38Cu,
    0x9B64C2B0u, 0x86D3D2D4u, 0xA00AE278u, 0xBDBDF21Cu,
};

// CRC-32 by nibbles through a table in the image, and Adler-32.
void t_checksums(const uint8_t* a, const uint32_t* b, uint32_t* out) {
  uint32_t crc = 0xFFFFFFFFu;
  uint32_t s1 = 1, s2 = 0;
  for (uint32_t i = 0; i < b[0]; ++i) {
    crc = kCrcTable[(crc ^ a[i]) & 15] ^ (crc >> 4);
    crc = kCrcTable[(crc ^ (a[i] >> 4)) & 15] ^ (crc >> 4);
    s1 = (s1 + a[i]) % 65521u;
    s2 = (s2 + s1) % 65521u;
  }
  out[0] = ~crc;
  out[1] = s2 << 16 | s1;
}

// -- 32-bit operations --------------------------------------------------------------

void t_bits(const uint32_t* a, const uint32_t* b, uint32_t* out) {
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t x = a[i], y = b[i];
    uint32_t* o = out + 12 * i;
    o[0] = x ? (uint32_t)__builtin_clz(x) : 32;
    o[1] = x ? (uint32_t)__builtin_ctz(x) : 32;
    o[2] = (uint32_t)__builtin_popcount(x);
    o[3] = __builtin_bswap32(x);
    o[4] = (x << (y & 31)) | (x >> ((32 - (y & 31)) & 31));
    o[5] = (uint32_t)((int32_t)x >> (y & 31));
    o[6] = (uint32_t)(int32_t)(int8_t)x + (uint32_t)(int32_t)(int16_t)y;
    o[7] = (int32_t)x < 0 ? 0 - x : x;
    o[8] = x < y ? x : y;
    o[9] = (int32_t)x > (int32_t)y ? x : y;
    uint32_t sum;
    int32_t difference, product;
    o[10] = (uint32_t)__builtin_add_overflow(x, y, &sum) +
            2 * (uint32_t)__builtin_sub_overflow((int32_t)x, (int32_t)y, &difference);
    o[11] = (uint32_t)__builtin_mul_overflow((int32_t)x, (int32_t)y, &product) + (uint32_t)product +
            sum + (uint32_t)difference;
  }
}

// By constants (multiplications by magic numbers) and by variables.
void t_divisions(const int32_t* a, const int32_t* b, int32_t* out) {
  for (uint32_t i = 0; i < 8; ++i) {
    const int32_t x = a[i], y = b[i];
    int32_t* o = out + 10 * i;
    o[0] = x / 7;
    o[1] = x % 7;
    o[2] = (int32_t)((uint32_t)x / 10u);
    o[3] = (int32_t)((uint32_t)x % 1000u);
    o[4] = x / 16;
    o[5] = x % 16;
    o[6] = x / -3;
    const int defined = y != 0 && !(x == INT32_MIN && y == -1);
    o[7] = defined ? x / y : 0;
    o[8] = defined ? x % y : 0;
    o[9] = y ? (int32_t)((uint32_t)x / (uint32_t)y) : 0;
  }
}

// -- Byte strings ---------------------------------------------------------------------

static NOINLINE uint32_t string_length(const char* s) {
  uint32_t n = 0;
  while (s[n]) ++n;
  return n;
}

static NOINLINE int32_t string_compare(const char* x, const char* y) {
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return (int32_t)(uint8_t)*x - (int32_t)(uint8_t)*y;
}

static NOINLINE uint32_t parse_decimal(const char* s, int32_t* value) {
  uint32_t i = 0;
  while (s[i] == ' ') ++i;
  const int negative = s[i] == '-';
  if (negative) ++i;
  uint32_t v = 0;
  while (s[i] >= '0' && s[i] <= '9') v = v * 10 + (uint32_t)(s[i++] - '0');
  *value = (int32_t)(negative ? 0 - v : v);
  return i;
}

static NOINLINE uint32_t format_decimal(uint32_t v, char* text) {
  char reversed[12];
  uint32_t n = 0;
  do {
    reversed[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  for (uint32_t i = 0; i < n; ++i) text[i] = reversed[n - 1 - i];
  text[n] = 0;
  return n;
}

// a: three strings of 16 bytes; b[0]: a number to format.
void t_strings(const uint8_t* a, const uint32_t* b, uint32_t* out) {
  const char* s = (const char*)a;
  out[0] = string_length(s);
  out[1] = (uint32_t)string_compare(s, s + 16);
  out[2] = (uint32_t)string_compare(s + 16, s);
  int32_t value;
  out[3] = parse_decimal(s + 32, &value);
  out[4] = (uint32_t)value;
  char text[16];
  out[5] = format_decimal(b[0], text);
  uint32_t digits = 0;
  for (uint32_t i = 0; i < out[5]; ++i) digits = digits * 11 + (uint8_t)text[i];
  out[6] = digits;
  uint32_t h = 5381, upper = 0;
  for (uint32_t i = 0; i < 48; ++i) {
    char c = s[i];
    h = h * 33 ^ (uint8_t)c;
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    upper = upper * 31 + (uint8_t)c;
  }
  out[7] = h;
  out[8] = upper;
}

// -- 8- and 16-bit arithmetic -----------------------------------------------------

void t_narrow(const uint16_t* a, const int16_t* b, int32_t* out) {
  int32_t acc = 0;
  uint32_t i = 1000;
  while (i-- > 0) acc += (int32_t)a[i % 64] - b[(i * 7) % 64];
  out[0] = acc;
  int64_t wide = 0;
  for (uint32_t k = 0; k < 64; ++k) {
    for (uint32_t j = 0; j < 64; j += 3) wide += (int64_t)a[k] * b[j];
  }
  out[1] = (int32_t)wide;
  out[2] = (int32_t)(wide >> 32);
  uint16_t h = 0;
  for (uint32_t k = 0; k < 64; ++k) h = (uint16_t)((h << 3) ^ (h >> 13) ^ a[k]);
  out[3] = h;
  int8_t c = 0;
  for (uint32_t k = 0; k < 64; ++k) c = (int8_t)(c + (int8_t)b[k]);
  out[4] = c;
}
