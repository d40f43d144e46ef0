#pragma once

#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::compiler::passes {

// Single-precision work done in double, on values widened from single:
// - an add, subtract, multiply, divide or square root whose double result
//   is rounded to single becomes the single-precision operation: with 53
//   bits against 24, more than twice plus two, rounding the double result
//   again gives the single result, and the NaN chosen and quieted is the
//   same one;
// - an operand of single-precision arithmetic that rounds a value widened
//   from single is that value: the rounding gives the value back, or the
//   NaN quieted, which the arithmetic quiets anyway;
// - the store conversion (toward zero) of a value widened from single is
//   that value, NaNs and denormals included.
void FoldSinglePrecision(hir::HIRBuilder* builder);

}  // namespace cvr::cpu::compiler::passes
