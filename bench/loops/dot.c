/* Single-precision dot product of two arrays, multiply and add kept apart
   (built with -ffp-contract=off on both sides: no fused multiply-add). Odd
   passes add the product with the second array negated, so the sum swings
   between 0 and one dot product; every value is a small multiple of a power
   of two and nothing rounds. */
#include "bench_entry.h"

BENCH_KERNEL float dot(const float* a, const float* b, int32_t n, float sum) {
  for (int32_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

/* a, b and minus_b hold n floats each; sum comes in as 0. */
BENCH_ENTRY float dot_run(uint32_t* a, uint32_t* b, uint32_t* minus_b, int32_t n,
                          int32_t passes, float sum) {
  for (int32_t i = 0; i < n; ++i) {
    a[i] = ScaledFloatBits((uint32_t)i % 16, 3);
    b[i] = ScaledFloatBits((uint32_t)(i * 7) % 16, 4);
    minus_b[i] = b[i] ^ 0x80000000u;
  }
  for (int32_t k = 0; k < passes; ++k) {
    sum = dot((const float*)a, (const float*)((k & 1) ? minus_b : b), n, sum);
  }
  return sum;
}
