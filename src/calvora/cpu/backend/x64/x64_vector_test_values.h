#pragma once

// Test-only: V128 values written as the guest sees them, for the vector
// sequence tables.

#include <gtest/gtest.h>

#include "calvora/base/vec128.h"
#include "calvora/cpu/backend/x64/x64_test_harness.h"

namespace cvr::cpu::backend::x64::testing {

// Four guest words, word 0 first, each as the guest reads it.
inline vec128_s W(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  vec128_s v;
  v.u32[0] = w0;
  v.u32[1] = w1;
  v.u32[2] = w2;
  v.u32[3] = w3;
  return v;
}

// A V128 source in XMM register `reg` of the harness.
inline TestOperand V(vec128_s bits, int reg) { return Reg(HIRTypeCode::V128, bits, reg); }

// Each guest word of `result` equals the one of `expected`, reported word by
// word.
inline void ExpectWords(const vec128_s& result, const vec128_s& expected) {
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(result.u32[n], expected.u32[n]) << "word " << n;
  }
}

}  // namespace cvr::cpu::backend::x64::testing
