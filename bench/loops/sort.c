/* Insertion sort of `count` pseudo-random integers, `passes` times over
   fresh data; the answer sums one sorted element of each pass. */
#include "bench_entry.h"

BENCH_KERNEL void insertion_sort(int32_t* a, int32_t n) {
  for (int32_t i = 1; i < n; ++i) {
    int32_t x = a[i];
    int32_t j = i - 1;
    while (j >= 0 && a[j] > x) {
      a[j + 1] = a[j];
      --j;
    }
    a[j + 1] = x;
  }
}

BENCH_ENTRY int32_t sort_run(int32_t* a, int32_t count, int32_t passes) {
  uint32_t x = 1;
  int32_t sum = 0;
  for (int32_t k = 0; k < passes; ++k) {
    for (int32_t i = 0; i < count; ++i) {
      x = x * 1103515245u + 12345u;
      a[i] = (int32_t)(x >> 8) - 0x400000;
    }
    insertion_sort(a, count);
    sum += a[(k * 37) % count];
  }
  return sum;
}
