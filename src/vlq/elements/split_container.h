#pragma once

#include "vlq/element.h"

namespace vlq::elements {

enum class FixedPane : int32_t { First = 0, Second = 1 };

// Two panes divided by a draggable 10-pixel divider. The value is the
// length of the fixed pane.
class SplitContainer : public Element {
 public:
  VLQ_TYPED_OBJECT(SplitContainer, Element)

  class Divider : public Element {
   public:
    VLQ_TYPED_OBJECT(Divider, Element)
    Divider();
    bool OnEvent(const Event& event) override;
  };

  static constexpr int kDividerSize = 10;

  SplitContainer();
  ~SplitContainer() override;

  void LoadFromNode(InflateArgs& args) override;
  // Axis x stacks the panes; axis y puts them side by side.
  Axis GetAxis() const override { return axis_; }
  void SetAxis(Axis axis) override;
  int GetValue() const override { return value_; }
  void SetValue(int value) override;
  void OnUpdate() override;
  void OnResized(int old_w, int old_h) override;
  void OnChildAdded(Element* child) override;
  PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;

  void SetFixedPane(FixedPane fixed);
  FixedPane GetFixedPane() const { return fixed_; }
  void SetLimits(int min, int max);
  int GetMaxValue();
  int GetMin() const { return min_ == kLayoutUnset ? 0 : min_; }
  void ValidateLayout(const SizeConstraints& constraints);
  Element& first_pane() { return first_; }
  Element& second_pane() { return second_; }
  Divider& divider() { return divider_; }

  static void RegisterInflater();

 private:
  // The length the panes share: the size along the split, less padding.
  int SplitLength();

  Axis axis_ = Axis::X;
  FixedPane fixed_ = FixedPane::First;
  int pending_value_ = kLayoutUnset;
  int value_ = 0;
  int min_ = 0;
  int max_ = kLayoutUnset;
  Element first_;
  Element second_;
  Divider divider_;
};

}  // namespace vlq::elements
