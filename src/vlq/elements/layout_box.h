/*
 * Declares an element that arranges its children along one axis and can scroll them. Its options
 * are packed into one settings word next to the dirty bit, and changing one marks the layout dirty
 * instead of moving children at once. Overflow is a result of arranging, and the scroll position
 * is limited by it, so a scroll set before the first layout is clamped to 0.
 */
#pragma once

#include <cstdint>

#include "vlq/element.h"
#include "vlq/elements/layout_box_arrange.h"

namespace vlq::elements {

// Places its children one after another along its axis: a row for x, a
// column for y. Children that do not fit scroll.
class LayoutBox : public Element {
 public:
  VLQ_TYPED_OBJECT(LayoutBox, Element)

  LayoutBox();
  explicit LayoutBox(Axis axis);

  bool OnEvent(const Event& event) override;
  void OnUpdate() override;
  void OnPaintChildren(const PaintParams& params) override;
  void OnResized(int old_w, int old_h) override;
  // Left empty, so inflated children get no placement here; ValidateLayout sets their rectangles.
  void PlaceInflatedChild(Element*) override {}
  void LoadFromNode(InflateArgs& args) override;
  void GetChildOffset(int& x, int& y) const override;
  void ScrollTo(int x, int y) override;
  ScrollState GetScrollState() const override;
  Axis GetAxis() const override { return axis_; }
  void SetAxis(Axis axis) override;
  PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;
  void MarkLayoutDirty(InvalidationMode mode) override;

  void SetSpacing(int spacing);
  // Returns the raw setting, which is kLayoutUnset until one is given, not the skin's spacing that
  // layout falls back to.
  int GetSpacing() const { return spacing_; }
  void SetLayoutSize(LayoutSize size);
  void SetLayoutPosition(LayoutPosition position);
  void SetLayoutOverflow(LayoutOverflow overflow);
  void SetLayoutDistribution(LayoutDistribution distribution);
  void SetLayoutDistributionPosition(LayoutDistributionPosition position);
  void SetLayoutOrder(bool reverse);
  void SetPaintOverflowFadeout(bool on);
  LayoutSize GetLayoutSize() const { return LayoutSize(Field(kSizeShift)); }
  LayoutPosition GetLayoutPosition() const { return LayoutPosition(Field(kPositionShift)); }
  LayoutOverflow GetLayoutOverflow() const { return LayoutOverflow(Field(kOverflowShift)); }
  LayoutDistribution GetLayoutDistribution() const { return LayoutDistribution(Field(kDistributionShift)); }
  LayoutDistributionPosition GetLayoutDistributionPosition() const {
    return LayoutDistributionPosition(Field(kDistributionPositionShift));
  }
  bool GetLayoutOrderReverse() const { return settings_ & kReverseBit; }

  void SetOverflowScroll(int position);
  int GetOverflowScroll() const { return scroll_; }
  int GetOverflow() const { return overflow_; }
  // Lays the children out when out is null (and the layout is dirty);
  // otherwise only measures them into out.
  void ValidateLayout(const SizeConstraints& constraints, PreferredSize* out);

  static void RegisterInflater();

 private:
  // Bit 0 is the dirty bit, bits 1 to 20 hold five four-bit fields, and bits 21 and 22 are flags.
  // A field holds 0 to 15, so an enum value of 16 or more would be cut off.
  static constexpr uint32_t kDirtyBit = 1u << 0;
  static constexpr int kSizeShift = 1, kPositionShift = 5, kOverflowShift = 9, kDistributionShift = 13,
                       kDistributionPositionShift = 17;
  static constexpr uint32_t kReverseBit = 1u << 21;
  static constexpr uint32_t kFadeoutBit = 1u << 22;

  uint32_t Field(int shift) const { return (settings_ >> shift) & 15; }
  void SetField(int shift, uint32_t value);
  int ResolveSpacing();
  void StoreScroll(int scroll);

  Axis axis_ = Axis::X;
  int spacing_ = kLayoutUnset;
  // Written only by the arranging pass; 0 means that everything fits.
  int overflow_ = 0;
  int scroll_ = 0;
  // The zero fields mean Gravity size, Center position, Clip, Preferred distribution and Center
  // distribution position. The dirty bit starts clear, so the first layout waits for
  // MarkLayoutDirty or a resize.
  uint32_t settings_ = kFadeoutBit;
};

}  // namespace vlq::elements
