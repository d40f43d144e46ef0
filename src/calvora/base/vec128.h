#pragma once

#include <cstdint>

namespace cvr {

// A 16-byte vector value. Guest vectors are held as four 32-bit words, word 0
// (the guest's leftmost) in the lowest bytes, each word in host byte order.
union alignas(16) vec128_s {
  uint8_t u8[16];
  int8_t i8[16];
  uint16_t u16[8];
  int16_t i16[8];
  uint32_t u32[4];
  int32_t i32[4];
  uint64_t u64[2];
  int64_t i64[2];
  float f32[4];
  double f64[2];
};
static_assert(sizeof(vec128_s) == 16);

inline bool operator==(const vec128_s& a, const vec128_s& b) {
  return a.u64[0] == b.u64[0] && a.u64[1] == b.u64[1];
}

}  // namespace cvr
