#pragma once

#include <cstdint>

#include "vlq/rect.h"
#include "vlq/util/intrusive_list.h"
#include "vlq/util/typed_object.h"

namespace vlq {

class Element;

enum class AnimationCurve : int32_t { Linear = 0, SlowDown = 1, SpeedUp = 2, Smooth = 3, Bezier = 4 };

// The curve applied to a linear progress 0..1; exactly 0 and 1 at the ends.
float ApplyAnimationCurve(AnimationCurve curve, float progress);

// A time-based animation, advanced by UpdateAll once per painted frame.
class Animation : public util::TypedObject, public util::IntrusiveListEntryOf<Animation> {
 public:
  VLQ_TYPED_OBJECT(Animation, util::TypedObject)

  static constexpr uint64_t kDurationMs = 200;

  Animation() = default;
  // Deleting a running animation takes it out of the running list.
  ~Animation() override;

  virtual void OnAnimationStart() = 0;
  virtual void OnAnimationUpdate(float progress) = 0;
  virtual void OnAnimationStop(bool aborted) = 0;

  void Start(AnimationCurve curve);
  bool IsRunning() const { return IsLinked(); }
  // Takes it out of the running list and tells it so; the caller deletes it.
  void Abort();

  static void UpdateAll();
  static bool HasRunningAnimations();
  // Every running animation is aborted and deleted.
  static void AbortAll();

 private:
  AnimationCurve curve_ = AnimationCurve::Linear;
  uint64_t start_time_ = 0;
  uint64_t duration_ = kDurationMs;
  bool adjust_start_time_ = false;
  bool* destroyed_ = nullptr;  // set while UpdateAll updates it
};

struct ElementAnimationLink;

// An animation of one element's property; it never outlives the element.
class ElementAnimation : public Animation, public util::IntrusiveListEntryOf<ElementAnimation, ElementAnimationLink> {
 public:
  VLQ_TYPED_OBJECT(ElementAnimation, Animation)

  explicit ElementAnimation(Element* element);
  ~ElementAnimation() override;
  Element* element() const { return element_; }

 protected:
  Element* element_;
};

class OpacityElementAnimation : public ElementAnimation {
 public:
  VLQ_TYPED_OBJECT(OpacityElementAnimation, ElementAnimation)

  OpacityElementAnimation(Element* element, float source, float destination, bool die)
      : ElementAnimation(element), source_(source), destination_(destination), die_(die) {}

  void OnAnimationStart() override;
  void OnAnimationUpdate(float progress) override;
  void OnAnimationStop(bool aborted) override;

 private:
  float source_;
  float destination_;
  bool die_;
};

enum class RectAnimationMode : int32_t { SrcToDst = 0, DeltaIn = 1, DeltaOut = 2 };

class RectElementAnimation : public ElementAnimation {
 public:
  VLQ_TYPED_OBJECT(RectElementAnimation, ElementAnimation)

  RectElementAnimation(Element* element, const Rect& source, const Rect& destination)
      : ElementAnimation(element), source_(source), destination_(destination) {}
  RectElementAnimation(Element* element, const Rect& delta, RectAnimationMode mode)
      : ElementAnimation(element), delta_(delta), mode_(mode) {}

  void OnAnimationStart() override;
  void OnAnimationUpdate(float progress) override;
  void OnAnimationStop(bool aborted) override;

 private:
  Rect source_;
  Rect destination_;
  Rect delta_;
  RectAnimationMode mode_ = RectAnimationMode::SrcToDst;
};

// Aborts and deletes the running animations of the element.
void AbortElementAnimations(Element* element);

}  // namespace vlq
