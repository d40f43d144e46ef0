/* Vector multiply-add (one rounding per lane on the guest) of two arrays of
   four-float vectors into one sum. Odd passes use the second array negated,
   so the sum swings between 0 and one pass's worth; products and sums are
   small multiples of powers of two, so one rounding or two agree. */
#include "bench_entry.h"

typedef float v4f __attribute__((vector_size(16)));

BENCH_KERNEL v4f vmadd(const v4f* a, const v4f* b, int32_t n, v4f sum) {
  for (int32_t i = 0; i < n; ++i) sum = a[i] * b[i] + sum;
  return sum;
}

/* a, b and minus_b hold n vectors (4 * n words) each; the answer is the sum
   of the four lanes. */
BENCH_ENTRY float vmadd_run(uint32_t* a, uint32_t* b, uint32_t* minus_b, int32_t n,
                            int32_t passes) {
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = 0; k < 4; ++k) {
      a[4 * i + k] = ScaledFloatBits((uint32_t)(i + k) % 8, 3);
      b[4 * i + k] = ScaledFloatBits((uint32_t)(3 * i + k) % 4, 2);
      minus_b[4 * i + k] = b[4 * i + k] ^ 0x80000000u;
    }
  }
  v4f sum = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int32_t k = 0; k < passes; ++k) {
    sum = vmadd((const v4f*)a, (const v4f*)((k & 1) ? minus_b : b), n, sum);
  }
  return sum[0] + sum[1] + sum[2] + sum[3];
}
