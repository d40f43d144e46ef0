/*
 * Folds operations on constant HIR values and answers questions about them. The folding methods
 * overwrite this value with the result, taking it as the left operand where there are two; those
 * that return bool leave it unchanged when they answer false, meaning the operation was not
 * folded. Integer results pass through SetIntegerConstant, which cuts them to the type's width,
 * and are read back through IntegerValue or UnsignedValue. Comparisons change neither operand, and
 * their false can also mean that the types can't be compared. RemoveUse serves the use lists that
 * instructions maintain.
 */
#include "calvora/cpu/hir/value.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "calvora/cpu/hir/instruction.h"

namespace cvr::cpu::hir {

namespace {

// Types other than the three narrow integers get all ones, so masking leaves their 64 bits alone.
uint64_t WidthMask(HIRTypeCode type) {
  switch (type) {
    case HIRTypeCode::I8: return 0xFFull;
    case HIRTypeCode::I16: return 0xFFFFull;
    case HIRTypeCode::I32: return 0xFFFFFFFFull;
    default: return ~0ull;
  }
}

unsigned WidthBits(HIRTypeCode type) { return static_cast<unsigned>(HIRTypeSize(type) * 8); }

// Tests table position by comparing pointers, so op must point into kHIROpcodeTable and the
// comparison opcodes must stay together there, from CompareEq to CompareUge.
bool IsCompareOpcode(const HIROpcodeDescriptor* op) {
  return op >= OpcodeDescriptor(HIROpcode::CompareEq) &&
         op <= OpcodeDescriptor(HIROpcode::CompareUge);
}

// Round half to even without depending on the host's rounding mode.
template <typename T>
T RoundNearestEven(T x) {
  // The fraction left after truncation decides the result. 2.5 gives t = 2 and an exact half, and
  // 2 is even, so the answer is 2; 3.5 gives t = 3, which is odd, so it moves to 4. For NaN and
  // infinity the difference is NaN, both tests fail and t is returned unchanged.
  T t = std::trunc(x);
  T diff = x - t;
  T sign = x < 0 ? T(-1) : T(1);
  if (std::fabs(diff) > T(0.5)) return t + sign;
  if (std::fabs(diff) == T(0.5)) return std::fmod(t, T(2)) == 0 ? t : t + sign;
  return t;
}

// Answers false and leaves *out unwritten for a mode outside the four, so callers must check the
// result or rule out such modes first.
template <typename T>
bool RoundByMode(T x, HIRRoundingMode mode, T* out) {
  switch (mode) {
    case HIRRoundingMode::ToZero: *out = std::trunc(x); return true;
    case HIRRoundingMode::Nearest: *out = RoundNearestEven(x); return true;
    case HIRRoundingMode::MinusInfinity: *out = std::floor(x); return true;
    case HIRRoundingMode::PlusInfinity: *out = std::ceil(x); return true;
  }
  return false;
}

// The host's float-to-integer conversion: NaN and values outside the range
// give the most negative integer. x is already rounded to an integer.
template <typename T>
int64_t HostFloatToInt(T x, unsigned bits) {
  const T limit = std::ldexp(T(1), static_cast<int>(bits - 1));  // 2^(bits-1)
  // Written as a negated range test so that NaN, which fails both comparisons, takes this branch
  // too. Casting such a value directly would be undefined behaviour.
  if (!(x >= -limit && x < limit)) return bits == 64 ? std::numeric_limits<int64_t>::min()
                                                     : -(int64_t(1) << (bits - 1));
  return static_cast<int64_t>(x);
}

// Rounded by the mode; out of range saturates, NaN gives the most negative value.
// The toward-zero double-to-single convert is the guest's store conversion:
// bits are selected, not rounded. Singles below the denormal range have no
// defined answer; they become a signed zero, as the generated code does.
uint32_t SelectSingleBits(double value) {
  uint64_t d;
  std::memcpy(&d, &value, sizeof(d));
  const uint32_t sign = uint32_t(d >> 63) << 31;
  const uint32_t exponent = uint32_t(d >> 52) & 0x7FF;
  // Exponents above 896 are normal singles, infinities or NaNs, and zeros of either sign also pass
  // here. The top two bits and bits 58 to 29 are joined: 1.0 is 0x3FF0000000000000 and becomes
  // 0x3F800000.
  if (exponent > 896 || (d << 1) == 0) {
    return uint32_t((d >> 62) << 30) | (uint32_t(d >> 29) & 0x3FFFFFFF);
  }
  // 874 is the biased exponent of 2^-149, the smallest single denormal; anything below it has no
  // bits left to keep.
  if (exponent < 874) return sign;
  // A denormal single has no implicit leading one, so it is made explicit and shifted into the
  // fraction. For 2^-127 the exponent is 896, the shift is 1, and the result is 0x400000.
  const uint64_t fraction = (d & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  return sign | (uint32_t((fraction >> (897 - exponent)) >> 29) & 0x7FFFFF);
}

int64_t SaturatingFloatToInt(double x, HIRRoundingMode mode, unsigned bits) {
  const int64_t min = bits == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (bits - 1));
  const int64_t max = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (bits - 1)) - 1;
  // NaN must be caught first: it would fail both limit tests below and reach the cast.
  if (std::isnan(x)) return min;
  double r;
  // An unknown mode falls back to truncation, so r is set on every path.
  if (!RoundByMode(x, mode, &r)) r = std::trunc(x);
  const double limit = std::ldexp(1.0, static_cast<int>(bits - 1));  // 2^(bits-1)
  // Compared with 2^(bits-1) and not with max, because the largest 64-bit integer has no exact
  // double. At 32 bits, 3e9 is above 2147483648 and gives 0x7FFFFFFF.
  if (r >= limit) return max;
  if (r < -limit) return min;
  return static_cast<int64_t>(r);
}

unsigned LeadingZeros(uint64_t value, unsigned bits) {
  // Handled apart because __builtin_clzll is undefined for zero.
  if (value == 0) return bits;
  // The builtin counts in 64 bits, so the unused upper bits are taken off: an 8-bit 1 has 63
  // leading zeros, less 56, which leaves 7.
  return static_cast<unsigned>(__builtin_clzll(value)) - (64 - bits);
}

}  // namespace

// -- Predicates ------------------------------------------------------------

bool HIRValue::IsConstantTrue() const {
  // A value that is not constant is neither true nor false, so IsConstantTrue is not the negation
  // of IsConstantFalse. V128 constants also answer false to both.
  if (!IsConstant()) return false;
  switch (type) {
    case HIRTypeCode::I8: return constant.i8 != 0;
    case HIRTypeCode::I16: return constant.i16 != 0;
    case HIRTypeCode::I32: return constant.i32 != 0;
    case HIRTypeCode::I64: return constant.i64 != 0;
    // NaN compares unequal to zero and so counts as true; -0.0 does not.
    case HIRTypeCode::F32: return constant.f32 != 0.0f;
    case HIRTypeCode::F64: return constant.f64 != 0.0;
    default: return false;
  }
}

bool HIRValue::IsConstantFalse() const {
  if (!IsConstant()) return false;
  switch (type) {
    case HIRTypeCode::I8: return constant.i8 == 0;
    case HIRTypeCode::I16: return constant.i16 == 0;
    case HIRTypeCode::I32: return constant.i32 == 0;
    case HIRTypeCode::I64: return constant.i64 == 0;
    case HIRTypeCode::F32: return constant.f32 == 0.0f;
    case HIRTypeCode::F64: return constant.f64 == 0.0;
    default: return false;
  }
}

bool HIRValue::IsConstantZero() const {
  if (!IsConstant()) return false;
  // Vectors are tested by bits, so a lane of -0.0 makes this false, while a scalar -0.0 counts as
  // zero.
  if (type == HIRTypeCode::V128) return constant.v128.u64[0] == 0 && constant.v128.u64[1] == 0;
  return IsConstantFalse();
}

// Looks at raw bits instead of numeric value: a float of -0.0 has its sign bit set and answers
// true here, though IsConstantTrue answers false.
bool HIRValue::IsConstantAnyBitSet() const {
  if (!IsConstant()) return false;
  switch (type) {
    case HIRTypeCode::I8: return constant.u8 != 0;
    case HIRTypeCode::I16: return constant.u16 != 0;
    case HIRTypeCode::I32: case HIRTypeCode::F32: return constant.u32 != 0;
    case HIRTypeCode::I64: case HIRTypeCode::F64: return constant.u64 != 0;
    default: return constant.v128.u64[0] != 0 || constant.v128.u64[1] != 0;
  }
}

bool HIRValue::IsConstantAllBitsOne() const {
  // Limited to vectors; an integer with all bits set answers false.
  return IsConstant() && type == HIRTypeCode::V128 && constant.v128.u64[0] == ~0ull &&
         constant.v128.u64[1] == ~0ull;
}

// Sign-extends from the value's own width, so an I8 holding 0xFF reads as -1, where UnsignedValue
// gives 255. Both return 0 for float and vector types.
int64_t HIRValue::IntegerValue() const {
  switch (type) {
    case HIRTypeCode::I8: return constant.i8;
    case HIRTypeCode::I16: return constant.i16;
    case HIRTypeCode::I32: return constant.i32;
    case HIRTypeCode::I64: return constant.i64;
    default: return 0;
  }
}

uint64_t HIRValue::UnsignedValue() const {
  switch (type) {
    case HIRTypeCode::I8: return constant.u8;
    case HIRTypeCode::I16: return constant.u16;
    case HIRTypeCode::I32: return constant.u32;
    case HIRTypeCode::I64: return constant.u64;
    default: return 0;
  }
}

// -- Setters ----------------------------------------------------------------

void HIRValue::SetZero(HIRTypeCode new_type) {
  type = new_type;
  flags |= kHIRValueConstant;
  // Clears the whole constant, not just the new type's width, so no bytes of an earlier wider
  // value remain.
  std::memset(&constant, 0, sizeof(constant));
}

// The signed setters fill the upper bits with the sign while the unsigned ones fill them with
// zeros. The bits above the width therefore vary, and readers must use the member that matches the
// type.
void HIRValue::SetConstant(int8_t value) { SetZero(HIRTypeCode::I8); constant.i64 = value; }
void HIRValue::SetConstant(uint8_t value) { SetZero(HIRTypeCode::I8); constant.u64 = value; }
void HIRValue::SetConstant(int16_t value) { SetZero(HIRTypeCode::I16); constant.i64 = value; }
void HIRValue::SetConstant(uint16_t value) { SetZero(HIRTypeCode::I16); constant.u64 = value; }
void HIRValue::SetConstant(int32_t value) { SetZero(HIRTypeCode::I32); constant.i64 = value; }
void HIRValue::SetConstant(uint32_t value) { SetZero(HIRTypeCode::I32); constant.u64 = value; }
void HIRValue::SetConstant(int64_t value) { SetZero(HIRTypeCode::I64); constant.i64 = value; }
void HIRValue::SetConstant(uint64_t value) { SetZero(HIRTypeCode::I64); constant.u64 = value; }
void HIRValue::SetConstant(float value) { SetZero(HIRTypeCode::F32); constant.f32 = value; }
void HIRValue::SetConstant(double value) { SetZero(HIRTypeCode::F64); constant.f64 = value; }
void HIRValue::SetConstant(const vec128_s& value) {
  SetZero(HIRTypeCode::V128);
  constant.v128 = value;
}

void HIRValue::SetIntegerConstant(HIRTypeCode new_type, uint64_t bits) {
  SetZero(new_type);
  // Cuts to the width and leaves zeros above it, which is what makes the arithmetic below wrap:
  // 0x12C stored as I8 becomes 0x2C.
  constant.u64 = bits & WidthMask(new_type);
}

// -- Arithmetic ---------------------------------------------------------------

bool HIRValue::AddConstant(const HIRValue* b) {
  switch (type) {
    case HIRTypeCode::I8: case HIRTypeCode::I16: case HIRTypeCode::I32: case HIRTypeCode::I64:
      // Both operands are read before the store clears the constant, so b may be this same value.
      // For I8, 200 + 100 = 300 wraps to 44.
      SetIntegerConstant(type, UnsignedValue() + b->UnsignedValue());
      return true;
    case HIRTypeCode::F32: SetConstant(constant.f32 + b->constant.f32); return true;
    case HIRTypeCode::F64: SetConstant(constant.f64 + b->constant.f64); return true;
    default: return false;
  }
}

bool HIRValue::SubConstant(const HIRValue* b) {
  switch (type) {
    case HIRTypeCode::I8: case HIRTypeCode::I16: case HIRTypeCode::I32: case HIRTypeCode::I64:
      // Borrowing through 64 bits still gives the right low bits: I8 3 - 5 ends as 0xFE, which
      // reads as -2.
      SetIntegerConstant(type, UnsignedValue() - b->UnsignedValue());
      return true;
    case HIRTypeCode::F32: SetConstant(constant.f32 - b->constant.f32); return true;
    case HIRTypeCode::F64: SetConstant(constant.f64 - b->constant.f64); return true;
    default: return false;
  }
}

bool HIRValue::MulConstant(const HIRValue* b) {
  switch (type) {
    case HIRTypeCode::I8: case HIRTypeCode::I16: case HIRTypeCode::I32: case HIRTypeCode::I64:
      // The low half of a product is the same for signed and unsigned operands, so no sign flag is
      // needed: I8 0xFF times 2 is 0xFE either way.
      SetIntegerConstant(type, UnsignedValue() * b->UnsignedValue());
      return true;
    case HIRTypeCode::F32: SetConstant(constant.f32 * b->constant.f32); return true;
    case HIRTypeCode::F64: SetConstant(constant.f64 * b->constant.f64); return true;
    default: return false;
  }
}

bool HIRValue::DivConstant(const HIRValue* b, bool is_unsigned) {
  switch (type) {
    case HIRTypeCode::I8: case HIRTypeCode::I16: case HIRTypeCode::I32: case HIRTypeCode::I64: {
      // The host faults on these; leave them to the instruction.
      if (b->UnsignedValue() == 0) return false;
      if (is_unsigned) {
        SetIntegerConstant(type, UnsignedValue() / b->UnsignedValue());
        return true;
      }
      int64_t x = IntegerValue();
      int64_t y = b->IntegerValue();
      int64_t min = type == HIRTypeCode::I64 ? std::numeric_limits<int64_t>::min()
                                             : -(int64_t(1) << (WidthBits(type) - 1));
      // The quotient would be one above the type's maximum, such as 128 for I8 -128 / -1, and at
      // 64 bits the division itself would overflow here.
      if (x == min && y == -1) return false;
      // Division truncates toward zero, so I8 -7 / 2 gives -3, stored as 0xFD.
      SetIntegerConstant(type, static_cast<uint64_t>(x / y));
      return true;
    }
    case HIRTypeCode::F32: SetConstant(constant.f32 / b->constant.f32); return true;
    case HIRTypeCode::F64: SetConstant(constant.f64 / b->constant.f64); return true;
    default: return false;
  }
}

bool HIRValue::MulHiConstant(const HIRValue* b, bool is_unsigned) {
  if (type == HIRTypeCode::I32) {
    // Extending the operands to 64 bits leaves room for the full product. 0xFFFFFFFF times 2 has a
    // high half of 1 when unsigned, but as -1 times 2 it is 0xFFFFFFFF.
    uint64_t product = is_unsigned
                           ? UnsignedValue() * b->UnsignedValue()
                           : static_cast<uint64_t>(IntegerValue() * b->IntegerValue());
    SetIntegerConstant(type, product >> 32);
    return true;
  }
  if (type == HIRTypeCode::I64) {
    uint64_t high;
    if (is_unsigned) {
      // A 64-bit product needs 128 bits. I8 and I16 are not folded at all.
      unsigned __int128 p = static_cast<unsigned __int128>(constant.u64) * b->constant.u64;
      high = static_cast<uint64_t>(p >> 64);
    } else {
      __int128 p = static_cast<__int128>(constant.i64) * b->constant.i64;
      high = static_cast<uint64_t>(static_cast<unsigned __int128>(p) >> 64);
    }
    SetIntegerConstant(type, high);
    return true;
  }
  return false;
}

void HIRValue::NegateConstant() {
  switch (type) {
    case HIRTypeCode::I8: case HIRTypeCode::I16: case HIRTypeCode::I32: case HIRTypeCode::I64:
      // The most negative integer maps to itself: I8 0x80 negates to 0x80.
      SetIntegerConstant(type, 0 - UnsignedValue());
      break;
    // Flipping the sign bit turns 0.0 into -0.0 and works on NaN, where subtracting from zero
    // would give +0.0. Vectors are treated as four singles.
    case HIRTypeCode::F32: constant.u32 ^= 0x80000000u; break;
    case HIRTypeCode::F64: constant.u64 ^= 0x8000000000000000ull; break;
    case HIRTypeCode::V128:
      for (uint32_t& lane : constant.v128.u32) lane ^= 0x80000000u;
      break;
  }
}

void HIRValue::AbsConstant() {
  switch (type) {
    case HIRTypeCode::I8: case HIRTypeCode::I16: case HIRTypeCode::I32: case HIRTypeCode::I64:
      // The most negative integer has no positive counterpart in its width and stays as it is.
      if (IntegerValue() < 0) SetIntegerConstant(type, 0 - UnsignedValue());
      break;
    case HIRTypeCode::F32: constant.u32 &= 0x7FFFFFFFu; break;
    case HIRTypeCode::F64: constant.u64 &= 0x7FFFFFFFFFFFFFFFull; break;
    case HIRTypeCode::V128:
      for (uint32_t& lane : constant.v128.u32) lane &= 0x7FFFFFFFu;
      break;
  }
}

bool HIRValue::AndConstant(const HIRValue* b) {
  if (!IsIntegerType(type)) return false;
  SetIntegerConstant(type, UnsignedValue() & b->UnsignedValue());
  return true;
}

bool HIRValue::OrConstant(const HIRValue* b) {
  if (!IsIntegerType(type)) return false;
  SetIntegerConstant(type, UnsignedValue() | b->UnsignedValue());
  return true;
}

bool HIRValue::XorConstant(const HIRValue* b) {
  if (!IsIntegerType(type)) return false;
  SetIntegerConstant(type, UnsignedValue() ^ b->UnsignedValue());
  return true;
}

bool HIRValue::NotConstant() {
  if (type == HIRTypeCode::V128) {
    constant.v128.u64[0] = ~constant.v128.u64[0];
    constant.v128.u64[1] = ~constant.v128.u64[1];
    return true;
  }
  if (!IsIntegerType(type)) return false;
  // The complement also sets the bits above the width, and the store masks them off: I8 0x0F
  // becomes 0xF0.
  SetIntegerConstant(type, ~UnsignedValue());
  return true;
}

namespace {
// The host masks shift counts to 5 bits below 64-bit operands, 6 at 64.
unsigned ShiftCount(HIRTypeCode type, const HIRValue* amount) {
  return static_cast<unsigned>(amount->UnsignedValue() & (type == HIRTypeCode::I64 ? 63 : 31));
}
}  // namespace

bool HIRValue::ShlConstant(const HIRValue* amount) {
  if (!IsIntegerType(type)) return false;
  // Shifting happens in 64 bits, so a count of up to 31 is defined for narrow types too. An I8
  // shifted by 9 loses all its bits and gives 0; a count of 33 is masked to 1.
  SetIntegerConstant(type, UnsignedValue() << ShiftCount(type, amount));
  return true;
}

bool HIRValue::ShrConstant(const HIRValue* amount) {
  if (!IsIntegerType(type)) return false;
  SetIntegerConstant(type, UnsignedValue() >> ShiftCount(type, amount));
  return true;
}

bool HIRValue::ShaConstant(const HIRValue* amount) {
  if (!IsIntegerType(type)) return false;
  // Starts from the sign-extended value so that copies of the sign move in: I8 0x80 shifted by 3
  // is -128 >> 3 = -16, stored as 0xF0.
  SetIntegerConstant(type, static_cast<uint64_t>(IntegerValue() >> ShiftCount(type, amount)));
  return true;
}

bool HIRValue::ByteSwapConstant() {
  switch (type) {
    case HIRTypeCode::I8: return true;
    case HIRTypeCode::I16: SetIntegerConstant(type, __builtin_bswap16(constant.u16)); return true;
    case HIRTypeCode::I32: SetIntegerConstant(type, __builtin_bswap32(constant.u32)); return true;
    case HIRTypeCode::I64: SetIntegerConstant(type, __builtin_bswap64(constant.u64)); return true;
    case HIRTypeCode::V128:
      // Bytes are reversed within each 32-bit lane; the lanes keep their places.
      for (uint32_t& lane : constant.v128.u32) lane = __builtin_bswap32(lane);
      return true;
    default: return false;
  }
}

bool HIRValue::SqrtConstant() {
  if (type == HIRTypeCode::F32) { SetConstant(std::sqrt(constant.f32)); return true; }
  if (type == HIRTypeCode::F64) { SetConstant(std::sqrt(constant.f64)); return true; }
  return false;
}

// -- Width and type changes ----------------------------------------------------

bool HIRValue::SignExtendConstant(HIRTypeCode target) {
  // Type codes of integers rise with their width, so comparing codes compares widths. An equal or
  // narrower target is refused.
  if (!IsIntegerType(type) || !IsIntegerType(target) || target <= type) return false;
  // The value is read at the old width before the type changes: I8 0x80 extended to I32 is
  // 0xFFFFFF80.
  SetIntegerConstant(target, static_cast<uint64_t>(IntegerValue()));
  return true;
}

bool HIRValue::ZeroExtendConstant(HIRTypeCode target) {
  if (!IsIntegerType(type) || !IsIntegerType(target) || target <= type) return false;
  SetIntegerConstant(target, UnsignedValue());
  return true;
}

bool HIRValue::TruncateConstant(HIRTypeCode target) {
  if (!IsIntegerType(type) || !IsIntegerType(target) || target >= type) return false;
  // The store's mask does the cutting: I32 0x1234 truncated to I8 is 0x34.
  SetIntegerConstant(target, UnsignedValue());
  return true;
}

void HIRValue::CastConstant(HIRTypeCode target) {
  // Taken before the type is replaced. Copying just the source's width keeps leftover sign bits
  // above it out of the result, and a wider target sees zeros there. F32 1.0 cast to I32 gives
  // 0x3F800000.
  size_t width = HIRTypeSize(type);
  HIRConstant bits;
  std::memset(&bits, 0, sizeof(bits));
  std::memcpy(&bits, &constant, width);
  type = target;
  flags |= kHIRValueConstant;
  constant = bits;
}

bool HIRValue::ConvertConstant(HIRTypeCode target, HIRRoundingMode mode) {
  if (target == type) return true;
  if (type == HIRTypeCode::V128 || target == HIRTypeCode::V128) return false;
  if (IsIntegerType(type)) {
    // vcvtsi2ss / vcvtsi2sd: signed source, rounded to nearest.
    int64_t v = IntegerValue();
    if (target == HIRTypeCode::F32) { SetConstant(static_cast<float>(v)); return true; }
    if (target == HIRTypeCode::F64) { SetConstant(static_cast<double>(v)); return true; }
    return false;
  }
  if (IsFloatType(target)) {
    // Equal types returned earlier, so an F32 target here means an F64 source, and an F64 target
    // means an F32 source.
    if (target == HIRTypeCode::F32 && mode == HIRRoundingMode::ToZero) {
      const uint32_t bits = SelectSingleBits(constant.f64);
      float single;
      std::memcpy(&single, &bits, sizeof(single));
      SetConstant(single);
    } else if (target == HIRTypeCode::F32) {
      SetConstant(static_cast<float>(constant.f64));
    } else {
      SetConstant(static_cast<double>(constant.f32));
    }
    return true;
  }
  // Float sources convert only to the two wider integers; I8 and I16 targets are left unfolded.
  if (target != HIRTypeCode::I32 && target != HIRTypeCode::I64) return false;
  unsigned bits = WidthBits(target);
  int64_t result;
  if (type == HIRTypeCode::F32) {
    // vcvtss2si rounds by the current mode (nearest unless changed).
    result = HostFloatToInt(RoundNearestEven(constant.f32), bits);
  } else {
    // Out-of-range answers depend on the source type: 3e9 to I32 saturates to 0x7FFFFFFF from F64,
    // but gives 0x80000000 on the F32 path above.
    result = SaturatingFloatToInt(constant.f64, mode, bits);
  }
  SetIntegerConstant(target, static_cast<uint64_t>(result));
  return true;
}

bool HIRValue::RoundConstant(HIRRoundingMode mode) {
  // Rejecting other modes here guarantees that RoundByMode writes its output, so r is never read
  // unset.
  if (static_cast<uint16_t>(mode) > 3) return false;
  switch (type) {
    case HIRTypeCode::F32: {
      float r;
      RoundByMode(constant.f32, mode, &r);
      SetConstant(r);
      return true;
    }
    case HIRTypeCode::F64: {
      double r;
      RoundByMode(constant.f64, mode, &r);
      SetConstant(r);
      return true;
    }
    case HIRTypeCode::V128:
      for (float& lane : constant.v128.f32) RoundByMode(lane, mode, &lane);
      return true;
    default: return false;
  }
}

void HIRValue::CountLeadingZerosOf(const HIRValue* source) {
  // The width comes from the source, while the result keeps the type this value already has, which
  // must be an integer type set beforehand. An I32 source of 1 gives 31, and an I64 zero gives 64.
  unsigned count = LeadingZeros(source->UnsignedValue(), WidthBits(source->type));
  SetIntegerConstant(type, count);
}

// -- Comparisons ----------------------------------------------------------------

bool HIRValue::CompareIntegers(const HIROpcodeDescriptor* opcode, const HIRValue* b) const {
  if (!IsIntegerType(type) || !IsCompareOpcode(opcode)) return false;
  // Both readings are taken because the opcode picks between them: for I8 0xFF and 1, signed
  // less-than sees -1 < 1 and holds, while unsigned sees 255 < 1 and does not.
  int64_t sa = IntegerValue(), sb = b->IntegerValue();
  uint64_t ua = UnsignedValue(), ub = b->UnsignedValue();
  switch (static_cast<HIROpcode>(opcode->number)) {
    case HIROpcode::CompareEq: return ua == ub;
    case HIROpcode::CompareNe: return ua != ub;
    case HIROpcode::CompareSlt: return sa < sb;
    case HIROpcode::CompareSle: return sa <= sb;
    case HIROpcode::CompareSgt: return sa > sb;
    case HIROpcode::CompareSge: return sa >= sb;
    case HIROpcode::CompareUlt: return ua < ub;
    case HIROpcode::CompareUle: return ua <= ub;
    case HIROpcode::CompareUgt: return ua > ub;
    case HIROpcode::CompareUge: return ua >= ub;
    default: return false;
  }
}

namespace {
template <typename T>
bool CompareFloats(HIROpcode op, T a, T b) {
  // Ordered relations are false on NaN; only ne is true then.
  switch (op) {
    case HIROpcode::CompareEq: return a == b;
    case HIROpcode::CompareNe: return !(a == b);
    // Floats have no unsigned order, so the signed and unsigned opcodes share one relation.
    case HIROpcode::CompareSlt: case HIROpcode::CompareUlt: return a < b;
    case HIROpcode::CompareSle: case HIROpcode::CompareUle: return a <= b;
    case HIROpcode::CompareSgt: case HIROpcode::CompareUgt: return a > b;
    case HIROpcode::CompareSge: case HIROpcode::CompareUge: return a >= b;
    default: return false;
  }
}
}  // namespace

// Reads the payloads without checking that either side is constant, so callers must make sure of
// that. The type of this value selects how both operands are read.
bool HIRValue::CompareConstants(const HIROpcodeDescriptor* opcode, const HIRValue* b) const {
  if (!IsCompareOpcode(opcode)) return false;
  HIROpcode op = static_cast<HIROpcode>(opcode->number);
  switch (type) {
    case HIRTypeCode::F32: return CompareFloats(op, constant.f32, b->constant.f32);
    case HIRTypeCode::F64: return CompareFloats(op, constant.f64, b->constant.f64);
    case HIRTypeCode::V128: return false;
    default: return CompareIntegers(opcode, b);
  }
}

bool HIRValue::ConstantEqual(const HIRValue* b) const {
  if (!IsConstant() || !b->IsConstant()) return false;
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareEq), b);
}
// Not the negation of ConstantEqual: when either side is not constant, or for vectors, both answer
// false.
bool HIRValue::ConstantNotEqual(const HIRValue* b) const {
  if (!IsConstant() || !b->IsConstant()) return false;
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareNe), b);
}
// Unlike the equality tests, the ordered ones do not check for constants, so both operands must be
// known to be constant before the call.
bool HIRValue::ConstantLessSigned(const HIRValue* b) const {
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareSlt), b);
}
bool HIRValue::ConstantLessEqualSigned(const HIRValue* b) const {
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareSle), b);
}
bool HIRValue::ConstantGreaterSigned(const HIRValue* b) const {
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareSgt), b);
}
bool HIRValue::ConstantGreaterEqualSigned(const HIRValue* b) const {
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareSge), b);
}
bool HIRValue::ConstantLessUnsigned(const HIRValue* b) const {
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareUlt), b);
}
bool HIRValue::ConstantLessEqualUnsigned(const HIRValue* b) const {
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareUle), b);
}
bool HIRValue::ConstantGreaterUnsigned(const HIRValue* b) const {
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareUgt), b);
}
bool HIRValue::ConstantGreaterEqualUnsigned(const HIRValue* b) const {
  return CompareConstants(OpcodeDescriptor(HIROpcode::CompareUge), b);
}

// The use must belong to this value's list. The instruction's own pointer to the record is not
// touched, so the caller has to clear it, as SetSrc and Replace do.
void HIRValue::RemoveUse(HIRUse* use) {
  if (use->prev) use->prev->next = use->next;
  else if (use_head == use) use_head = use->next;
  if (use->next) use->next->prev = use->prev;
  // With its links cleared, a removed use no longer points into the list, and removing it again
  // changes nothing.
  use->prev = nullptr;
  use->next = nullptr;
}

}  // namespace cvr::cpu::hir
