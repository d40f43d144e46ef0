/*
 * Converts sizes given in dp, mm or pixels to pixels and adds the DPI suffix to file names. SetDPI
 * stores the two DPIs and the suffix that the other methods read, so it has to run before a new
 * DPI takes effect. Values and strings are sorted by type and unit, then passed to DpToPx or
 * MmToPx.
 */
#include "vlq/dimension_converter.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "vlq/screen_metrics.h"
#include "vlq/util/number_text.h"
#include "vlq/util/string_util.h"
#include "vlq/value.h"

namespace vlq {

namespace {

int SaturatedInt(int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

// Zero and everything at or below the unset marker pass through unscaled, so special values
// survive.
bool IsUnconverted(int value) { return value <= kUnsetDimension || value == 0; }

bool EndsWith(const char* text, size_t length, const char* suffix) {
  size_t n = strlen(suffix);
  return length >= n && memcmp(text + length - n, suffix, n) == 0;
}

}  // namespace

void DimensionConverter::SetDPI(int base_dpi, int chosen_dpi) {
  base_dpi_ = base_dpi;
  chosen_dpi_ = chosen_dpi;
  dpi_suffix_ = base_dpi == chosen_dpi ? "" : "@" + IntToString(chosen_dpi);
}

std::string DimensionConverter::GetDPIFileName(std::string_view file) const {
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return std::string(file) + dpi_suffix_;
  std::string name(file.substr(0, dot));
  name += dpi_suffix_;
  name += file.substr(dot);
  return name;
}

int DimensionConverter::DpToPx(int dp) const {
  if (IsUnconverted(dp) || !NeedConversion()) return dp;
  // The 64-bit product can't overflow, and division truncates: 3 dp from 96 to 144 DPI gives 4.
  int px = SaturatedInt(int64_t(dp) * chosen_dpi_ / base_dpi_);
  if (px == 0) px = dp > 0 ? 1 : -1;  // A non-zero size never vanishes.
  return px;
}

int DimensionConverter::MmToPx(int mm) const {
  if (IsUnconverted(mm)) return mm;
  // 25.4 mm make an inch, so 10 mm at 96 DPI give 37.8, plus 0.5 for rounding.
  double px = double(float(int64_t(mm) * GetScreenDpi())) / 25.4 + 0.5;
  return util::ClampToInt(px);
}

int DimensionConverter::GetPxFromString(const char* text, int default_value) const {
  if (!text || !util::StartsLikeNumber(text)) return default_value;
  int value = util::ParseInt(text);
  size_t length = strlen(text);
  // A bare number counts as dp, while "12px" keeps its 12 unscaled.
  if (util::IsDecimalDigit(text[length - 1]) || EndsWith(text, length, "dp")) return DpToPx(value);
  if (length < 3) return value;
  if (EndsWith(text, length, "mm")) return MmToPx(value);
  return value;
}

int DimensionConverter::GetPxFromValue(const Value* value, int default_value) const {
  if (!value) return default_value;
  switch (value->GetType()) {
    case ValueType::Int: return DpToPx(value->GetInt());
    // The fraction is lost before scaling, not after.
    case ValueType::Float: return DpToPx(util::ClampToInt(value->GetFloat()));
    case ValueType::String: return GetPxFromString(value->StringOrNull(), default_value);
    default: return GetPxFromString("", default_value);
  }
}

}  // namespace vlq
