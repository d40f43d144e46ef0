#pragma once

#include <cstdint>

namespace cvr::ui {

class Window;

// What a listener of a window (or of a loop, with a null window) receives.
class UIEvent {
 public:
  explicit UIEvent(Window* window = nullptr) : window_(window) {}
  virtual ~UIEvent() = default;

  Window* window() const { return window_; }

 private:
  Window* window_;
};

class KeyEvent : public UIEvent {
 public:
  // A virtual-key code for key down and up, a UTF-16 code unit for a
  // character.
  KeyEvent(Window* window, int32_t key_code) : UIEvent(window), key_code_(key_code) {}

  bool is_handled() const { return handled_; }
  void set_handled(bool value) { handled_ = value; }
  int32_t key_code() const { return key_code_; }

 private:
  bool handled_ = false;
  int32_t key_code_;
};

enum class MouseButton : int32_t {
  kNone = 0,
  kLeft = 1,
  kRight = 2,
  kMiddle = 3,
  kX1 = 4,
  kX2 = 5,
};

class MouseEvent : public UIEvent {
 public:
  MouseEvent(Window* window, MouseButton button, int32_t x, int32_t y, int32_t dx = 0,
             int32_t dy = 0)
      : UIEvent(window), button_(button), x_(x), y_(y), dx_(dx), dy_(dy) {}

  bool is_handled() const { return handled_; }
  void set_handled(bool value) { handled_ = value; }
  MouseButton button() const { return button_; }
  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  int32_t dx() const { return dx_; }
  // The wheel's delta for a wheel event (120 a notch), else 0.
  int32_t dy() const { return dy_; }

 private:
  bool handled_ = false;
  MouseButton button_;
  int32_t x_;
  int32_t y_;
  int32_t dx_;
  int32_t dy_;
};

}  // namespace cvr::ui
