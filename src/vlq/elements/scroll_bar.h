/*
 * Declares a bar that holds a clamped value and shows it through a child handle. Owners set the
 * range and visible part with SetLimits, then read or set the value as an int or a double.
 */
#pragma once

#include "vlq/element.h"
#include "vlq/elements/bar_range.h"

namespace vlq::elements {

// A bar with a handle whose length shows the visible part of a range.
class ScrollBar : public Element {
 public:
  VLQ_TYPED_OBJECT(ScrollBar, Element)

  ScrollBar();
  ~ScrollBar() override;

  void LoadFromNode(InflateArgs& args) override;
  Axis GetAxis() const override { return range_.axis; }
  void SetAxis(Axis axis) override;
  // Drops the fraction, so 2.7 reads as 2; GetDoubleValue keeps it.
  int GetValue() const override { return int(range_.value); }
  void SetValue(int value) override { SetDoubleValue(value); }
  double GetDoubleValue() const override { return range_.value; }
  void SetDoubleValue(double value) override;
  void OnResized(int old_w, int old_h) override;
  bool OnEvent(const Event& event) override;

  void SetLimits(double min, double max, double visible);
  double GetMinValue() const { return range_.min; }
  double GetMaxValue() const { return range_.max; }
  double GetVisible() const { return visible_; }
  double GetPixelsPerUnit() const { return range_.pixels_per_unit; }
  Element& handle() { return range_.handle; }

  static void RegisterInflater();

 private:
  void UpdateHandle();

  parts::BarRange range_;
  // In value units like the limits; it sets the thumb length and is also the step of a press
  // beside the handle.
  double visible_ = 1;
};

}  // namespace vlq::elements
