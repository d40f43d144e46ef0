// Floating-point loops in single and double precision: sums, products,
// polynomials, divisions and the conversions between integers and floats
// that 32-bit code builds from loads, stores and magic constants.
//
// Every case entry is t_NAME(a, b, out) (compiled/cases.py gives the
// arrays). Each computes what IEEE arithmetic defines exactly, so the native
// build gives the same bits.
#include <stdint.h>

#include "freestanding.h"

#define NOINLINE __attribute__((noinline))

// a: x values, b: the eight coefficients (highest power first).
void t_horner(const double* a, const double* b, double* out) {
  for (uint32_t i = 0; i < 8; ++i) {
    double y = b[0];
    for (uint32_t k = 1; k < 8; ++k) y = y * a[i] + b[k];
    out[i] = y;
  }
}

// Dot products in both precisions, plain and compensated (Kahan) sums.
void t_sums(const float* a, const double* b, double* out) {
  float dot_single = 0.0f;
  double dot_double = 0.0, plain = 0.0, kahan = 0.0, compensation = 0.0;
  for (uint32_t i = 0; i < 64; ++i) {
    dot_single += a[i] * a[63 - i];
    dot_double += b[i] * b[63 - i];
    plain += b[i];
    const double y = b[i] - compensation;
    const double t = kahan + y;
    compensation = (t - kahan) - y;
    kahan = t;
  }
  out[0] = dot_single;
  out[1] = dot_double;
  out[2] = plain;
  out[3] = kahan;
}

// 4x4 single-precision matrices: a times b, then the result times itself.
void t_matrix(const float* a, const float* b, float* out) {
  float c[16];
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (uint32_t k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      c[4 * i + j] = s;
    }
  }
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (uint32_t k = 0; k < 4; ++k) s += c[4 * i + k] * c[4 * k + j];
      out[4 * i + j] = s;
      out[16 + 4 * i + j] = c[4 * i + j];
    }
  }
}

// Square roots by Newton's iteration (divisions), cube roots by bisection
// (comparisons and branches), both in double precision.
static NOINLINE double newton_sqrt(double x) {
  if (x <= 0.0) return 0.0;
  double r = x > 1.0 ? x : 1.0;
  for (uint32_t i = 0; i < 60; ++i) {
    const double next = 0.5 * (r + x / r);
    if (next == r) break;
    r = next;
  }
  return r;
}

static NOINLINE double bisect_cbrt(double x) {
  double low = 0.0, high = x > 1.0 ? x : 1.0;
  for (uint32_t i = 0; i < 70; ++i) {
    const double mid = (low + high) * 0.5;
    if (mid * mid * mid < x) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return low;
}

void t_roots(const double* a, const double* b, double* out) {
  (void)b;
  for (uint32_t i = 0; i < 6; ++i) {
    out[2 * i] = newton_sqrt(a[i]);
    out[2 * i + 1] = bisect_cbrt(a[i]);
  }
}

// Escape counts of a grid of points of the Mandelbrot set.
void t_mandelbrot(const double* a, const uint32_t* b, uint32_t* out) {
  const uint32_t width = b[0], height = b[1], limit = b[2];
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const double cr = a[0] + a[2] * x, ci = a[1] + a[3] * y;
      double zr = 0.0, zi = 0.0;
      uint32_t n = 0;
      while (n < limit && zr * zr + zi * zi <= 4.0) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2.0 * zr * zi + ci;
        zr = t;
        ++n;
      }
      out[y * width + x] = n;
    }
  }
}

// Conversions: float and double to signed and unsigned integers (toward
// zero; out of range the C result is undefined, so those are not
// converted), integers to float and double, double to float, and the bits
// of each.
void t_conversions(const double* a, const int32_t* b, uint32_t* out) {
  for (uint32_t i = 0; i < 8; ++i) {
    const double d = a[i];
    const float f = (float)d;
    uint32_t* o = out + 8 * i;
    const int in_range = d > -2147483649.0 && d < 2147483648.0;
    o[0] = in_range ? (uint32_t)(int32_t)d : 0x55555555u;
    o[1] = f >= -2147483648.0f && f < 2147483648.0f ? (uint32_t)(int32_t)f : 0xAAAAAAAAu;
    o[2] = d >= 0.0 && d < 4294967296.0 ? (uint32_t)d : 0;
    union {
      float f;
      uint32_t u;
    } single = {f};
    o[3] = single.u;
    union {
      double d;
      uint64_t u;
    } from_int = {(double)b[i]};
    o[4] = (uint32_t)(from_int.u >> 32);
    o[5] = (uint32_t)from_int.u;
    single.f = (float)b[i];
    o[6] = single.u;
    single.f = (float)(uint32_t)b[i];
    o[7] = single.u;
  }
}

// Comparisons, selections, absolute values and signs, including the
// infinities and a NaN.
void t_compare_select(const double* a, const double* b, double* out) {
  for (uint32_t i = 0; i < 8; ++i) {
    const double x = a[i], y = b[i];
    double* o = out + 6 * i;
    o[0] = x < y ? x : y;
    o[1] = x > y ? x : y;
    o[2] = __builtin_fabs(x) - __builtin_fabs(y);
    o[3] = __builtin_copysign(y, x);
    o[4] = (x == y) + 2.0 * (x < y) + 4.0 * (x > y) + 8.0 * (x != x || y != y);
    o[5] = -x * y;
  }
}

// Fused multiply-adds asked for by name: one rounding each.
void t_fused(const double* a, const float* b, double* out) {
  for (uint32_t i = 0; i < 4; ++i) {
    out[i] = __builtin_fma(a[3 * i], a[3 * i + 1], a[3 * i + 2]);
    out[4 + i] = __builtin_fmaf(b[3 * i], b[3 * i + 1], b[3 * i + 2]);
    out[8 + i] = -__builtin_fma(a[3 * i], a[3 * i + 1], -a[3 * i + 2]);
  }
}

// A single-precision loop with a running product and quotient.
void t_single_loop(const float* a, const float* b, float* out) {
  float product = 1.0f, quotient = 1.0f, sum = 0.0f;
  for (uint32_t i = 0; i < 32; ++i) {
    product *= a[i];
    quotient = quotient / b[i] + a[i];
    sum += a[i] * b[i] - quotient;
    out[3 + i] = sum;
  }
  out[0] = product;
  out[1] = quotient;
  out[2] = sum;
}
