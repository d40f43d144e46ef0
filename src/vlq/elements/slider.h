#pragma once

#include "vlq/element.h"
#include "vlq/elements/bar_range.h"

namespace vlq::elements {

// A bar with a handle for choosing a number between two limits. A vertical
// slider grows upward.
class Slider : public Element {
 public:
  VLQ_TYPED_OBJECT(Slider, Element)

  Slider();
  ~Slider() override;

  void LoadFromNode(InflateArgs& args) override;
  Axis GetAxis() const override { return range_.axis; }
  void SetAxis(Axis axis) override;
  int GetValue() const override { return int(range_.value); }
  void SetValue(int value) override { SetDoubleValue(value); }
  double GetDoubleValue() const override { return range_.value; }
  void SetDoubleValue(double value) override;
  void OnResized(int old_w, int old_h) override;
  bool OnEvent(const Event& event) override;

  void SetLimits(double min, double max);
  double GetMinValue() const { return range_.min; }
  double GetMaxValue() const { return range_.max; }
  Element& handle() { return range_.handle; }

  static void RegisterInflater();

 private:
  void UpdateHandle();
  // One hundredth of the range, toward the top for a vertical slider.
  double Step() const;

  parts::BarRange range_;
};

}  // namespace vlq::elements
