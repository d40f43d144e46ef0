#pragma once

#include "vlq/element.h"

namespace vlq::elements {

// A bar with a handle whose length shows the visible part of a range.
class ScrollBar : public Element {
 public:
  VLQ_TYPED_OBJECT(ScrollBar, Element)

  ScrollBar();
  ~ScrollBar() override;

  void LoadFromNode(InflateArgs& args) override;
  Axis GetAxis() const override { return axis_; }
  void SetAxis(Axis axis) override;
  int GetValue() const override { return int(value_); }
  void SetValue(int value) override { SetDoubleValue(value); }
  double GetDoubleValue() const override { return value_; }
  void SetDoubleValue(double value) override;
  void OnResized(int old_w, int old_h) override;
  bool OnEvent(const Event& event) override;

  void SetLimits(double min, double max, double visible);
  double GetMinValue() const { return min_; }
  double GetMaxValue() const { return max_; }
  double GetVisible() const { return visible_; }
  bool CanScroll() const { return visible_ > 0; }
  double GetPixelsPerUnit() const { return pixels_per_unit_; }
  Element& handle() { return handle_; }

  static void RegisterInflater();

 private:
  void UpdateHandle();

  Element handle_;
  Axis axis_ = Axis::Y;
  double value_ = 0;
  double min_ = 0;
  double max_ = 1;
  double visible_ = 1;
  double pixels_per_unit_ = 0;
};

// A bar with a handle for choosing a number between two limits. A vertical
// slider grows upward.
class Slider : public Element {
 public:
  VLQ_TYPED_OBJECT(Slider, Element)

  Slider();
  ~Slider() override;

  void LoadFromNode(InflateArgs& args) override;
  Axis GetAxis() const override { return axis_; }
  void SetAxis(Axis axis) override;
  int GetValue() const override { return int(value_); }
  void SetValue(int value) override { SetDoubleValue(value); }
  double GetDoubleValue() const override { return value_; }
  void SetDoubleValue(double value) override;
  void OnResized(int old_w, int old_h) override;
  bool OnEvent(const Event& event) override;

  void SetLimits(double min, double max);
  double GetMinValue() const { return min_; }
  double GetMaxValue() const { return max_; }
  Element& handle() { return handle_; }

  static void RegisterInflater();

 private:
  void UpdateHandle();
  double Step() const;

  Element handle_;
  Axis axis_ = Axis::Y;
  double value_ = 0;
  double min_ = 0;
  double max_ = 1;
  double pixels_per_unit_ = 0;
};

// The "axis" key of bars and sliders: "x" (the default) or anything else
// for y; the gravity follows it.
Axis ReadBarAxis(Element* element, InflateArgs& args);

}  // namespace vlq::elements
