/*
 * Checks the curves, the form fades, the rectangle animations and the running list against a clock
 * the test moves by hand. Frames advances that clock and calls UpdateAll, so progress follows
 * exactly from the number of frames: 20 ms of a 200 ms animation is a step of 0.1. The first frame
 * after Start sets the start time and gives progress 0, so a full run takes 11 frames. The
 * ElementAnimationManager is registered as a global listener for each test, and the form fades
 * depend on it.
 */
#include "vlq/animation.h"

#include <gtest/gtest.h>

#include "vlq/element_animation_manager.h"
#include "vlq/element_listener.h"
#include "vlq/testing/test_elements.h"

namespace vlq {
namespace {

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { ElementListenerGlobalLink::AddGlobalListener(&ElementAnimationManager::Get()); }
  void TearDown() override {
    // Running animations go while root and world still exist, so their stop handlers can still
    // reach the elements.
    Animation::AbortAll();
    ElementListenerGlobalLink::RemoveGlobalListener(&ElementAnimationManager::Get());
  }

  void Frames(int count, int ms = 20) {
    for (int i = 0; i < count; ++i) {
      world.clock.Advance(ms);
      Animation::UpdateAll();
    }
  }

  // Declared before root, so it is built first and destroyed last.
  testing::ElementTestWorld world;
  testing::TestElement root;
};

TEST_F(AnimationTest, CurvesHitTheEndsExactly) {
  for (AnimationCurve curve : {AnimationCurve::Linear, AnimationCurve::SlowDown, AnimationCurve::SpeedUp,
                               AnimationCurve::Smooth, AnimationCurve::Bezier}) {
    EXPECT_EQ(ApplyAnimationCurve(curve, 0.0f), 0.0f) << int(curve);
    EXPECT_EQ(ApplyAnimationCurve(curve, 1.0f), 1.0f) << int(curve);
    float mid = ApplyAnimationCurve(curve, 0.5f);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
  }
  // 0.25 * 0.25 * (3 - 0.5) = 0.15625; for SlowDown, 1 - 0.5 * 0.5 * 0.5 = 0.875.
  EXPECT_FLOAT_EQ(ApplyAnimationCurve(AnimationCurve::Smooth, 0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(ApplyAnimationCurve(AnimationCurve::SlowDown, 0.5f), 0.875f);
  EXPECT_FLOAT_EQ(ApplyAnimationCurve(AnimationCurve::Bezier, 0.5f), 0.6923077f);
}

TEST_F(AnimationTest, FormFadesInThenOutAndIsDeleted) {
  auto* form = new testing::TestForm;
  WeakElementPointer weak(form);
  root.AddChild(form);
  EXPECT_FLOAT_EQ(form->GetOpacity(), 0.001f);
  world.clock.Advance(50);  // the first frame starts the count
  // One frame to set the start and four of 20 ms give 80 of 200 ms, so the fade is at 0.4 of its
  // time. The six frames after that bring it to 200 ms.
  Frames(5);
  EXPECT_TRUE(Animation::HasRunningAnimations());
  EXPECT_GT(form->GetOpacity(), 0.001f);
  EXPECT_LT(form->GetOpacity(), 1.0f);
  Frames(6);
  EXPECT_FALSE(Animation::HasRunningAnimations());
  EXPECT_EQ(form->GetOpacity(), 1.0f);

  form->Die();
  // Die on a form starts the fade out and leaves the form alive until the fade ends.
  ASSERT_TRUE(weak.Get());
  EXPECT_TRUE(form->IsDying());
  // Ten frames reach 180 of 200 ms. The next one completes the fade, which removes the form from
  // root and deletes it.
  Frames(10);  // the first frame starts the count
  EXPECT_LT(form->GetOpacity(), 0.1f);
  EXPECT_TRUE(weak.Get());
  Frames(1);
  EXPECT_FALSE(Animation::HasRunningAnimations());
  EXPECT_EQ(weak.Get(), nullptr);
  EXPECT_EQ(root.GetFirstChild(), nullptr);
}

TEST_F(AnimationTest, DeletionAbortsTheFade) {
  auto* form = new testing::TestForm;
  root.AddChild(form);
  Frames(3);
  ASSERT_TRUE(Animation::HasRunningAnimations());
  delete form;
  EXPECT_FALSE(Animation::HasRunningAnimations());
  Frames(3);  // nothing left that touches the form
}

TEST_F(AnimationTest, PlainElementsAreNotFaded) {
  auto* plain = new testing::TestElement;
  root.AddChild(plain);
  EXPECT_FALSE(Animation::HasRunningAnimations());
  WeakElementPointer weak(plain);
  // With no fade to wait for, the element is deleted before Die returns.
  plain->Die();
  EXPECT_EQ(weak.Get(), nullptr);
}

TEST_F(AnimationTest, RectAnimations) {
  auto* e = new testing::TestElement;
  root.AddChild(e);
  e->SetRect({10, 10, 20, 20});
  (new RectElementAnimation(e, Rect(), RectAnimationMode::DeltaIn))->Start(AnimationCurve::Linear);
  Frames(1);
  EXPECT_FALSE(Animation::HasRunningAnimations());  // a zero delta ends at once
  EXPECT_EQ(e->GetRect(), Rect(10, 10, 20, 20));

  (new RectElementAnimation(e, Rect(0, 0, 100, 0), RectAnimationMode::DeltaIn))->Start(AnimationCurve::Linear);
  Frames(1);  // first frame: progress 0
  EXPECT_EQ(e->GetRect(), Rect(10, 10, 20, 20));
  // Linear progress 0.5 gives a width of 20 + 100 * 0.5 = 70.
  Frames(5);  // 100 of 200 ms
  EXPECT_EQ(e->GetRect(), Rect(10, 10, 70, 20));
  Frames(5);
  EXPECT_EQ(e->GetRect(), Rect(10, 10, 120, 20));
  EXPECT_FALSE(Animation::HasRunningAnimations());

  (new RectElementAnimation(e, Rect(0, 0, 0, 0), Rect(5, 5, 5, 5)))->Start(AnimationCurve::Linear);
  // With a given source the rectangle is set in Start itself, before any frame has run.
  EXPECT_EQ(e->GetRect(), Rect(0, 0, 0, 0));
  delete e;
  EXPECT_FALSE(Animation::HasRunningAnimations());
}

// Counts its updates and deletes itself in the update that reaches `die_at`.
class CountingAnimation : public Animation {
 public:
  CountingAnimation(int* updates, float die_at) : updates_(updates), die_at_(die_at) {}
  void OnAnimationStart() override {}
  void OnAnimationUpdate(float progress) override {
    ++*updates_;
    // Nothing may touch a member after this. A die_at above 1 is never reached, so such an
    // animation runs to its end and UpdateAll deletes it.
    if (progress >= die_at_) delete this;
  }
  void OnAnimationStop(bool) override {}

 private:
  int* updates_;
  float die_at_;
};

TEST_F(AnimationTest, DeletedAnimationsLeaveTheRunningList) {
  // Deleted by its owner between frames, or by itself in its first or its
  // final update (where the walk would otherwise stop and delete it again).
  // Each runs 11 frames (p = 0, 0.1, ... 1) unless it goes earlier.
  const struct {
    float die_at;
    int updates;
  } kCases[] = {{2.0f, 1 + 11}, {0.0f, 1 + 11}, {1.0f, 11 + 11}};
  // Both animations add to the same counter. The other one contributes its full 11 updates in each
  // case, so the rest of the expected number belongs to the one that may go early.
  for (auto [die_at, expected_updates] : kCases) {
    int updates = 0;
    auto* animation = new CountingAnimation(&updates, die_at);
    auto* other = new CountingAnimation(&updates, 2.0f);
    animation->Start(AnimationCurve::Linear);
    other->Start(AnimationCurve::Linear);
    Frames(1);
    if (die_at > 1) delete animation;
    // With the frame above this makes 13, two more than a full run, so an update after the end
    // would show in the count.
    Frames(12);
    EXPECT_FALSE(Animation::HasRunningAnimations()) << die_at;
    EXPECT_EQ(updates, expected_updates) << die_at;
  }
}

}  // namespace
}  // namespace vlq
