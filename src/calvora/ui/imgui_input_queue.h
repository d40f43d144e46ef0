#pragma once

#include <bitset>
#include <cstdint>
#include <deque>

struct ImGuiIO;

namespace cvr::ui {

// Window input on its way to ImGui's IO. ImGui reads keys and buttons as
// states once a frame, so a press and its release between two frames would
// never be seen: a change to a key or button that already changed since the
// last frame waits, with everything after it, for the next frame. A move
// after a button changed waits too, so that the button is seen where it
// changed. Input that does not wait is written to the IO at once.
class ImGuiInputQueue {
 public:
  // `io` must outlive the queue.
  explicit ImGuiInputQueue(ImGuiIO* io) : io_(io) {}

  void Key(int32_t virtual_key, bool down);
  void Button(int index, bool down);  // 0 left, 1 right
  void Move(float x, float y);
  void Wheel(float notches);
  // False when 16 characters wait already: the character is dropped.
  bool Character(uint16_t unit);

  // Call right before ImGui::NewFrame: what waited goes in, up to the first
  // change that would undo one this frame is to read.
  void StartFrame();

 private:
  enum class Kind { kKey, kButton, kMove, kWheel, kCharacter };
  struct Input {
    Kind kind;
    int32_t code;  // key, button or character
    bool down;
    float x, y;  // position or wheel notches
  };

  void Add(const Input& input);
  // Writes the input unless it must wait; false when it must.
  bool Apply(const Input& input);
  void Write(const Input& input);
  int WaitingCharacters() const;

  ImGuiIO* io_;
  std::deque<Input> waiting_;
  // Changed since the last frame.
  std::bitset<512> keys_changed_;
  std::bitset<5> buttons_changed_;
};

}  // namespace cvr::ui
