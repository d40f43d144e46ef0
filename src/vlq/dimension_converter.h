#pragma once

#include <string>
#include <string_view>

namespace vlq {

class Value;

// Sizes and positions at or below this are unset and never converted.
constexpr int kUnsetDimension = -5555;

// Converts skin and layout dimensions (dp, px, mm) into pixels at the chosen
// DPI. A converter whose base or chosen DPI is <= 0 converts no dp.
class DimensionConverter {
 public:
  void SetDPI(int base_dpi, int chosen_dpi);
  int base_dpi() const { return base_dpi_; }
  int chosen_dpi() const { return chosen_dpi_; }
  bool NeedConversion() const { return base_dpi_ != chosen_dpi_ && base_dpi_ > 0 && chosen_dpi_ > 0; }

  // The file name with "@<chosen DPI>" before its last '.', when the DPIs
  // differ.
  std::string GetDPIFileName(std::string_view file) const;

  int DpToPx(int dp) const;
  int MmToPx(int mm) const;
  int GetPxFromString(const char* text, int default_value) const;
  int GetPxFromValue(const Value* value, int default_value) const;

 private:
  int base_dpi_ = 96;
  int chosen_dpi_ = 96;
  std::string dpi_suffix_;
};

}  // namespace vlq
