/* Table-driven CRC-32 (reflected, polynomial 0xEDB88320) over a buffer of
   pseudo-random bytes, `passes` times with the running value carried on. */
#include "bench_entry.h"

BENCH_KERNEL uint32_t crc32_update(uint32_t crc, const uint8_t* p, uint32_t n,
                                   const uint32_t* table) {
  for (uint32_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

BENCH_ENTRY uint32_t crc32_run(uint8_t* buffer, uint32_t* table, uint32_t size,
                               uint32_t passes) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  uint32_t x = 1;
  for (uint32_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    buffer[i] = (uint8_t)(x >> 16);
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (uint32_t k = 0; k < passes; ++k) crc = crc32_update(crc, buffer, size, table);
  return ~crc;
}
