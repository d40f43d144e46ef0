// Vector loops in the compiler's generic vector types, which clang turns
// into AltiVec code for the guest (-maltivec) and into SSE code for the
// native build: float multiply-adds, integer and byte lanes, compares used
// as masks, shuffles, splats, conversions and reductions.
//
// Every case entry is t_NAME(a, b, out) (compiled/cases.py gives the
// arrays, 16-byte aligned). The inputs hold no denormals: the guest's vector
// unit runs in non-Java mode, which flushes them.
#include <stdint.h>

#include "freestanding.h"

typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));
typedef uint32_t v4u __attribute__((vector_size(16)));
typedef int16_t v8s __attribute__((vector_size(16)));
typedef uint16_t v8u __attribute__((vector_size(16)));
typedef uint8_t v16u8 __attribute__((vector_size(16)));

// y = s * x + y over 64 floats, four at a time, with s splatted from a[64].
void t_saxpy(const v4f* a, const v4f* b, v4f* out) {
  const float s = ((const float*)a)[64];
  const v4f scale = {s, s, s, s};
  for (uint32_t i = 0; i < 16; ++i) out[i] = scale * a[i] + b[i];
}

// Sums of products in four lanes, reduced across the lanes by shuffles.
void t_dot_reduce(const v4f* a, const v4f* b, float* out) {
  v4f acc0 = {0, 0, 0, 0}, acc1 = {0, 0, 0, 0};
  for (uint32_t i = 0; i < 16; i += 2) {
    acc0 += a[i] * b[i];
    acc1 += a[i + 1] * b[i + 1];
  }
  v4f acc = acc0 + acc1;
  acc += __builtin_shufflevector(acc, acc, 2, 3, 0, 1);
  acc += __builtin_shufflevector(acc, acc, 1, 0, 3, 2);
  out[0] = acc[0];
  out[1] = acc0[1];
  out[2] = acc1[2];
  out[3] = acc[3];
}

// A 4x4 matrix (rows in a[0..3]) times sixteen vectors, by lane splats.
void t_transform(const v4f* a, const v4f* b, v4f* out) {
  for (uint32_t i = 0; i < 16; ++i) {
    const v4f v = b[i];
    out[i] = a[0] * __builtin_shufflevector(v, v, 0, 0, 0, 0) +
             a[1] * __builtin_shufflevector(v, v, 1, 1, 1, 1) +
             a[2] * __builtin_shufflevector(v, v, 2, 2, 2, 2) +
             a[3] * __builtin_shufflevector(v, v, 3, 3, 3, 3);
  }
}

// Clamping by compares and masks, absolute values and negations by sign
// masks, lane-wise minimum and maximum.
void t_clamp(const v4f* a, const v4f* b, v4f* out) {
  const v4f low = b[0], high = b[1];
  const v4u sign = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u};
  for (uint32_t i = 0; i < 8; ++i) {
    const v4f x = a[i];
    const v4i below = x < low, above = x > high;
    const v4u bits = (v4u)x;
    const v4u clamped = (bits & ~(v4u)(below | above)) | ((v4u)low & (v4u)below) |
                        ((v4u)high & (v4u)above);
    out[3 * i] = (v4f)clamped;
    out[3 * i + 1] = (v4f)(bits & ~sign);
    out[3 * i + 2] = (v4f)(bits ^ sign);
  }
}

// Word lanes: adds, rotates by shifts, compares counted through masks, and
// conversions to and from float.
void t_word_lanes(const v4u* a, const v4u* b, v4u* out) {
  v4u equal_count = {0, 0, 0, 0};
  for (uint32_t i = 0; i < 8; ++i) {
    const v4u x = a[i], y = b[i];
    const v4u n = y & 31;
    out[4 * i] = x + y;
    out[4 * i + 1] = (x << n) | (x >> ((32 - n) & 31));
    out[4 * i + 2] = (v4u)((v4i)x >> (v4i)(y & 7)) ^ (x >> 3);
    equal_count -= (v4u)((x & 0xFF) == (y & 0xFF));
    const v4f f = __builtin_convertvector((v4i)(x >> 8), v4f);
    out[4 * i + 3] = (v4u)__builtin_convertvector(f * 0.5f, v4i);
  }
  out[32] = equal_count;
}

// Byte lanes: modulo adds, minimum and maximum through compares, averages
// and a byte permute (each word's bytes reversed).
void t_byte_lanes(const v16u8* a, const v16u8* b, v16u8* out) {
  for (uint32_t i = 0; i < 8; ++i) {
    const v16u8 x = a[i], y = b[i];
    const v16u8 greater = x > y;
    out[4 * i] = x + y;
    out[4 * i + 1] = (x & greater) | (y & ~greater);
    out[4 * i + 2] = (x & ~greater) | (y & greater);
    out[4 * i + 3] =
        __builtin_shufflevector(x, y, 3, 2, 1, 0, 7, 6, 5, 4, 27, 26, 25, 24, 31, 30, 29, 28);
  }
}

// Halfword lanes: interleaves of two vectors (merges), shifts and a
// shift of the concatenation by a whole number of bytes.
void t_halfword_lanes(const v8u* a, const v8u* b, v8u* out) {
  for (uint32_t i = 0; i < 4; ++i) {
    const v8u x = a[i], y = b[i];
    out[5 * i] = __builtin_shufflevector(x, y, 0, 8, 1, 9, 2, 10, 3, 11);
    out[5 * i + 1] = __builtin_shufflevector(x, y, 4, 12, 5, 13, 6, 14, 7, 15);
    out[5 * i + 2] = (x << 3) - (y >> 2);
    out[5 * i + 3] = (v8u)((v8s)x >> 4);
    out[5 * i + 4] = __builtin_shufflevector(x, y, 3, 4, 5, 6, 7, 8, 9, 10);
  }
}
