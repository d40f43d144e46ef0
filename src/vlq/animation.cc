/*
 * Runs timed animations and the two kinds that change an element's opacity or rectangle. Start
 * puts an animation on the shared running list; UpdateAll walks that list, turns elapsed time into
 * curved progress, hands it to OnAnimationUpdate, and removes, stops and deletes an animation
 * whose progress has reached 1. After Abort the deletion is left to the caller. Element animations
 * also sit on a second list from construction to destruction, which is how AbortElementAnimations
 * finds those of one element.
 */
#include "vlq/animation.h"

#include <cmath>

#include "vlq/core_lists.h"
#include "vlq/element.h"
#include "vlq/element_listener.h"
#include "vlq/system_time.h"

namespace vlq {

namespace {

float Sign(float value) { return value > 0 ? 1.0f : value < 0 ? -1.0f : 0.0f; }

// Bends p with a rational function, then smooths the result around the middle. For p = 0.5: g =
// 0.3 / 0.5 = 0.6, a = 0.2, b = 0.4 / 1.04 = 0.385, and the result is 0.692.
float Bezier(float p) {
  const float t = 0.6f;
  float g = p * t / (2 * t * p - t - p + 1);
  float a = 2 * (g - 0.5f);
  float b = std::fabs(a) >= 1 ? Sign(a) : Sign(a) * 2 * std::fabs(a) / (a * a + 1);
  return 0.5f * b + 0.5f;
}

}  // namespace

float ApplyAnimationCurve(AnimationCurve curve, float p) {
  // The ends are pinned: an animation ends exactly when its curve reaches 1.
  if (!(p > 0)) return 0;
  if (p >= 1) return 1;
  switch (curve) {
    case AnimationCurve::Linear: return p;
    case AnimationCurve::SlowDown: return 1 - (1 - p) * (1 - p) * (1 - p);
    case AnimationCurve::SpeedUp: return p * p * p;
    case AnimationCurve::Smooth: return p * p * (3 - 2 * p);
    case AnimationCurve::Bezier: return Bezier(p);
  }
  return p;
}

// Tells a running UpdateAll through destroyed_ that the object is gone. OnAnimationStop is not
// called from here, because the derived part has already been destroyed.
Animation::~Animation() {
  if (destroyed_) *destroyed_ = true;
  if (IsRunning()) RunningAnimations().Remove(this);
}

void Animation::Start(AnimationCurve curve) {
  if (IsRunning()) Abort();
  // Makes the first UpdateAll take its own time as the start, so a delay before the first frame
  // costs no progress and that frame runs at 0.
  adjust_start_time_ = true;
  duration_ = kDurationMs;
  curve_ = curve;
  start_time_ = GetSystemTimeMs();
  RunningAnimations().AddLast(this);
  OnAnimationStart();
}

void Animation::Abort() {
  if (!IsRunning()) return;
  RunningAnimations().Remove(this);
  OnAnimationStop(true);
}

void Animation::UpdateAll() {
  uint64_t now = GetSystemTimeMs();
  auto it = RunningAnimations().IterateForward();
  while (Animation* animation = it.GetAndStep()) {
    if (animation->adjust_start_time_) {
      animation->start_time_ = now;
      animation->adjust_start_time_ = false;
    }
    float p = 1;
    if (animation->duration_ != 0) {
      p = float(now - animation->start_time_) / float(animation->duration_);
      if (p > 1) p = 1;
    }
    float progress = ApplyAnimationCurve(animation->curve_, p);
    // The update may abort or delete the animation.
    bool destroyed = false;
    // Points at a local of this loop pass, so it must be cleared again before the pass ends, or a
    // later destructor would write to a dead variable.
    animation->destroyed_ = &destroyed;
    animation->OnAnimationUpdate(progress);
    if (destroyed) continue;
    animation->destroyed_ = nullptr;
    // The exact comparison works because ApplyAnimationCurve returns exactly 1 at the end. An
    // animation that its update aborted without deleting is left to whoever aborted it.
    if (progress != 1.0f || !animation->IsRunning()) continue;
    RunningAnimations().Remove(animation);
    animation->OnAnimationStop(false);
    delete animation;
  }
}

bool Animation::HasRunningAnimations() { return RunningAnimations().HasEntries(); }

void Animation::AbortAll() {
  while (Animation* animation = RunningAnimations().GetFirst()) {
    animation->Abort();
    delete animation;
  }
}

ElementAnimation::ElementAnimation(Element* element) : element_(element) { ElementAnimations().AddLast(this); }

ElementAnimation::~ElementAnimation() { ElementAnimations().Remove(this); }

void AbortElementAnimations(Element* element) {
  auto it = ElementAnimations().IterateForward();
  while (ElementAnimation* animation = it.GetAndStep()) {
    // An animation that UpdateAll is just finishing is off the running list but still on this one.
    // It is skipped, since UpdateAll deletes it after OnAnimationStop.
    if (animation->element() != element || !animation->IsRunning()) continue;
    animation->Abort();
    delete animation;
  }
}

void OpacityElementAnimation::OnAnimationStart() {
  element_->Invalidate();
  element_->SetOpacity(source_);
}

void OpacityElementAnimation::OnAnimationUpdate(float progress) {
  element_->SetOpacity(source_ + (destination_ - source_) * progress);
}

void OpacityElementAnimation::OnAnimationStop(bool aborted) {
  // An aborted fade jumps to its final opacity and leaves the element in place, even when die_ is
  // set.
  if (aborted || !die_) {
    element_->SetOpacity(destination_);
    return;
  }
  // Removing may run listeners that delete the element themselves.
  Element* element = element_;
  WeakElementPointer guard(element);
  if (Element* parent = element->GetParent()) parent->RemoveChild(element);
  if (guard.Get()) delete element;
}

void RectElementAnimation::OnAnimationStart() {
  element_->Invalidate();
  if (mode_ == RectAnimationMode::SrcToDst) element_->SetRect(source_);
}

void RectElementAnimation::OnAnimationUpdate(float progress) {
  // The delta modes read the element's rectangle at the first update, not at Start. DeltaIn moves
  // from there to there plus delta, DeltaOut from there plus delta back to it; switching to
  // SrcToDst makes this happen once.
  if (mode_ != RectAnimationMode::SrcToDst) {
    source_ = destination_ = element_->GetRect();
    if (delta_ == Rect()) {
      Abort();
      delete this;
      return;
    }
    Rect& moved = mode_ == RectAnimationMode::DeltaIn ? destination_ : source_;
    moved = Rect(moved.x + delta_.x, moved.y + delta_.y, moved.w + delta_.w, moved.h + delta_.h);
    mode_ = RectAnimationMode::SrcToDst;
  }
  auto step = [progress](int from, int to) { return int(float(from) + float(to - from) * progress); };
  element_->SetRect(Rect(step(source_.x, destination_.x), step(source_.y, destination_.y),
                         step(source_.w, destination_.w), step(source_.h, destination_.h)));
}

void RectElementAnimation::OnAnimationStop(bool aborted) {
  (void)aborted;
  if (mode_ == RectAnimationMode::SrcToDst) element_->SetRect(destination_);
}

}  // namespace vlq
