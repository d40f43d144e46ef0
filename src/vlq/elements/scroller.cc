/*
 * Moves a target's content by pans, by flicks that slow down exponentially, and by animated jumps
 * over a distance. OnPan scrolls at once and keeps averages, from which OnPanReleased derives a
 * speed; OnScrollBy derives one from the distance. Both hand it to Scroll, which notes the start
 * and posts a step message. Each step computes the wanted position from the elapsed time, scrolls
 * there and posts the next, until the durations run out or something else moves the content.
 */
#include "vlq/elements/scroller.h"

#include <algorithm>
#include <cmath>

#include "vlq/element.h"
#include "vlq/screen_metrics.h"

namespace vlq::elements::parts {

namespace {

const NameId kScrollMessage("scroll");

double Now() { return double(GetSystemTimeMs()); }

// Zero counts as positive, so callers that care about no movement test for zero themselves.
bool SameSign(float a, float b) { return (a < 0) == (b < 0); }

}  // namespace

float Scroller::DurationFromSpeed(float speed) {
  float v = std::fabs(speed);
  if (v <= 0.01f) return 0;
  // The time until the decaying speed falls to 0.01. A speed of 1 takes ln(100), about 4.6 times
  // kDecayMs.
  return -std::log(0.01f / v) * kDecayMs;
}

int Scroller::DistanceAtTime(float speed, float time_ms) {
  // The integral of the decaying speed from 0 to time_ms.
  return int(std::lround((1 - std::exp(-time_ms / kDecayMs)) * speed * kDecayMs));
}

int Scroller::TotalDistance(float speed) { return DistanceAtTime(speed, DurationFromSpeed(speed)); }

float Scroller::SpeedFromDistance(float distance) {
  float speed = distance / kDecayMs;
  // Makes up for the part lost by stopping at 0.01 instead of 0, so TotalDistance of the result
  // gives the distance back.
  if (distance > 0.01f) speed += 0.01f;
  if (distance < -0.01f) speed -= 0.01f;
  return speed;
}

void Scroller::GetChainScroll(int& x, int& y) const {
  x = y = 0;
  // Sums the whole chain of parents, since a recursive scroll may move an ancestor instead of the
  // target.
  for (Element* e = target_->GetScrollTarget(); e; e = e->GetParent()) {
    ScrollState state = e->GetScrollState();
    x += state.x;
    y += state.y;
  }
}

void Scroller::GetContentPosition(int& x, int& y) const {
  Element* scroll_target = target_->GetScrollTarget();
  x = y = 0;
  scroll_target->LocalToRoot(x, y);
  int ox, oy;
  scroll_target->GetChildOffset(ox, oy);
  x += ox;
  y += oy;
}

bool Scroller::HasPendingStep() { return GetMessageById(kScrollMessage) != nullptr; }

void Scroller::Start() {
  if (started_) return;
  started_ = true;
  // A flick that quickly follows the previous one goes further.
  if (Now() < scroll_start_ + 600) {
    // Quick flicks build up: 1.3, then 1.69, until a pause of 600 ms resets the factor to 1.
    power_x_ *= 1.3f;
    power_y_ *= 1.3f;
  } else {
    power_x_ = power_y_ = 1;
  }
}

// Leaves scroll_start_ and the power factors alone, because Start needs them to recognise a quick
// follow-up.
void Scroller::Stop() {
  DeleteAllMessages();
  started_ = false;
  pan_dx_ = pan_dy_ = 0;
  previous_pan_dx_ = previous_pan_dy_ = 0;
  pan_time_ = 0;
  pan_delta_time_ = 0;
  speed_x_ = speed_y_ = 0;
  start_scroll_x_ = start_scroll_y_ = 0;
  expected_x_ = expected_y_ = 0;
}

bool Scroller::StopIfAlmostStill() {
  double now = Now();
  if (now > scroll_start_ + duration_x_ && now > scroll_start_ + duration_y_) {
    Stop();
    return true;
  }
  return false;
}

bool Scroller::OnPan(int dx, int dy) {
  if (!started_) Start();
  int left_x = dx, left_y = dy;
  target_->ScrollByRecursive(left_x, left_y);
  double now = Now();
  // Zero means no earlier pan, so there is no interval to measure yet.
  if (pan_time_ != 0) {
    double between = now - pan_time_;
    pan_delta_time_ = pan_delta_time_ == 0 ? between : (between + pan_delta_time_) / 2;
  }
  pan_time_ = now;
  // A running average that favours recent movement: two pans of 8 from rest give 4, then 6.
  pan_dx_ = (dx + pan_dx_) / 2;
  pan_dy_ = (dy + pan_dy_) / 2;
  // A reversed pan starts its axis over.
  if (pan_dx_ != 0 && !SameSign(pan_dx_, previous_pan_dx_) && previous_pan_dx_ != 0) power_x_ = 1;
  if (pan_dy_ != 0 && !SameSign(pan_dy_, previous_pan_dy_) && previous_pan_dy_ != 0) power_y_ = 1;
  previous_pan_dx_ = pan_dx_;
  previous_pan_dy_ = pan_dy_;
  // True if the recursive scroll changed what was left of the movement on either axis.
  return left_x != dx || left_y != dy;
}

void Scroller::OnPanReleased() {
  // A longer gap since the last pan means the pointer rested before release, so no flick follows.
  if (Now() < pan_time_ + 50) {
    // Two pixels at 100 dpi, growing with the density.
    float threshold = GetScreenDpi() * 2 / 100.0f;
    if (std::fabs(pan_dx_) < threshold && std::fabs(pan_dy_) < threshold) {
      EndScroll();
    } else if (pan_delta_time_ != 0) {
      Scroll(float(pan_dx_ / pan_delta_time_ * power_x_), float(pan_dy_ / pan_delta_time_ * power_y_));
    } else {
      EndScroll();
    }
  } else {
    EndScroll();
  }
}

void Scroller::OnScrollBy(int dx, int dy, bool accumulating) {
  if (!started_) Start();
  float speed_x = SpeedFromDistance(float(dx));
  float speed_y = SpeedFromDistance(float(dy));
  if (accumulating && HasPendingStep()) {
    ScrollState own = target_->GetScrollState();
    if (SameSign(speed_x, speed_x_)) {
      int distance = TotalDistance(speed_x) + TotalDistance(speed_x_) + start_scroll_x_ - own.x;
      speed_x = SpeedFromDistance(float(distance));
    }
    if (SameSign(speed_y, speed_y_)) {
      int distance = TotalDistance(speed_y) + TotalDistance(speed_y_) + start_scroll_y_ - own.y;
      speed_y = SpeedFromDistance(float(distance));
    }
  }
  Scroll(speed_x, speed_y);
}

void Scroller::EndScroll() {
  Scroll(0, 0);
  // At zero speed Scroll stops by itself once the clock has passed its start time. Within the same
  // millisecond a step may still be pending, and that step ends the scroll.
  if (!HasPendingStep()) Stop();
}

void Scroller::Scroll(float speed_x, float speed_y) {
  scroll_start_ = Now();
  GetChainScroll(start_scroll_x_, start_scroll_y_);
  speed_x_ = speed_x;
  speed_y_ = speed_y;
  duration_x_ = DurationFromSpeed(speed_x);
  duration_y_ = DurationFromSpeed(speed_y);
  if (StopIfAlmostStill()) return;
  // The pending step will use the new speeds; posting another would run two chains of steps.
  if (HasPendingStep()) return;
  GetContentPosition(expected_x_, expected_y_);
  PostMessageDelayed(kScrollMessage, nullptr, 16);
}

void Scroller::OnMessageReceived(Message* message) {
  if (message->id != kScrollMessage) return;
  int content_x, content_y;
  GetContentPosition(content_x, content_y);
  // Content that isn't where the last step left it was moved by something else, so the animation
  // gives way.
  if (content_x != expected_x_ || content_y != expected_y_) {
    Stop();
    return;
  }
  float elapsed = float(Now() - scroll_start_);
  // Measured from the start rather than added step by step, so late messages lose no distance.
  // Capping the time at the duration makes the last step land on the total.
  int wanted_x = DistanceAtTime(speed_x_, std::min(elapsed, duration_x_)) + start_scroll_x_;
  int wanted_y = DistanceAtTime(speed_y_, std::min(elapsed, duration_y_)) + start_scroll_y_;
  int current_x, current_y;
  GetChainScroll(current_x, current_y);
  int dx = wanted_x - current_x, dy = wanted_y - current_y;
  target_->ScrollByRecursive(dx, dy);
  GetContentPosition(expected_x_, expected_y_);
  bool wanted_both = wanted_x != current_x && wanted_y != current_y;
  if (wanted_both && expected_x_ == content_x && expected_y_ == content_y) {
    Stop();
    return;
  }
  if (StopIfAlmostStill()) return;
  // Counting from the planned time keeps the 16 ms rhythm; after a long delay the current time is
  // used, so missed steps aren't replayed.
  PostMessageOnTime(kScrollMessage, nullptr, std::max<uint64_t>(message->fire_time_ms + 16, GetSystemTimeMs()));
}

}  // namespace vlq::elements::parts
