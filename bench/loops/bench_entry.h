/* The entry of a compiled-style guest loop. For the guest image the entry is
   a local symbol (the flat image keeps no relocations, so the case's call
   must resolve in the assembler); the native twin links it by name. The
   guest code loads no constants from memory: their absolute addresses
   would not be the guest's 32-bit ones under a 64-bit peer. */
#ifndef CALVORA_BENCH_LOOPS_BENCH_ENTRY_H_
#define CALVORA_BENCH_LOOPS_BENCH_ENTRY_H_

#include <stdint.h>

#ifdef CALVORA_BENCH_NATIVE
#define BENCH_ENTRY
#else
#define BENCH_ENTRY static __attribute__((used))
#endif

/* Kept a call of its own, as a compiler keeps a loop in a function. */
#define BENCH_KERNEL static __attribute__((noinline))

/* The bits of the single-precision value j * 2^-shift (j below 2^23),
   without a floating-point constant. */
static inline uint32_t ScaledFloatBits(uint32_t j, int shift) {
  if (j == 0) return 0;
  const int e = 31 - __builtin_clz(j);
  return (uint32_t)(127 + e - shift) << 23 | ((j << (23 - e)) & 0x7FFFFFu);
}

#endif
