/*
 * Declares the motion state for one target element, held by a bare pointer. Scroll takes a speed
 * per axis and OnMessageReceived is where the timed steps arrive. The static formulas convert
 * between speed, duration and distance, and can be used without an instance.
 */
#pragma once

#include "vlq/message_handler.h"

namespace vlq {
class Element;
}

namespace vlq::elements::parts {

// Pans an element's content under a dragged pointer and lets it coast after
// release with an exponentially decaying speed, one step every 16 ms.
class Scroller : public MessageHandler {
 public:
  // Time constant of the decay. The expected values in the tests fit speed * 200 * (1 - exp(-t /
  // 200)): a speed of 1 covers 15 units in the first 16 ms and 198 by its end near 921 ms.
  static constexpr float kDecayMs = 200;

  explicit Scroller(Element* target) : target_(target) {}

  void Start();
  void Stop();
  bool StopIfAlmostStill();
  bool OnPan(int dx, int dy);
  void OnPanReleased();
  void OnScrollBy(int dx, int dy, bool accumulating);
  void EndScroll();
  void Scroll(float speed_x, float speed_y);

  bool IsStarted() const { return started_; }
  float power_x() const { return power_x_; }
  float power_y() const { return power_y_; }
  float speed_x() const { return speed_x_; }
  float speed_y() const { return speed_y_; }

  void OnMessageReceived(Message* message) override;

  static float DurationFromSpeed(float speed);
  static int DistanceAtTime(float speed, float time_ms);
  static int TotalDistance(float speed);
  static float SpeedFromDistance(float distance);

 private:
  void GetChainScroll(int& x, int& y) const;
  void GetContentPosition(int& x, int& y) const;
  bool HasPendingStep();

  Element* target_;
  bool started_ = false;
  float pan_dx_ = 0, pan_dy_ = 0;
  float previous_pan_dx_ = 0, previous_pan_dy_ = 0;
  double pan_time_ = 0;
  double pan_delta_time_ = 0;
  float speed_x_ = 0, speed_y_ = 0;
  double scroll_start_ = 0;
  float duration_x_ = 0, duration_y_ = 0;
  int start_scroll_x_ = 0, start_scroll_y_ = 0;
  float power_x_ = 1, power_y_ = 1;
  int expected_x_ = 0, expected_y_ = 0;
};

}  // namespace vlq::elements::parts
