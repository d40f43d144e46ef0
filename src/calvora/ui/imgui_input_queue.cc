#include "calvora/ui/imgui_input_queue.h"

#include <imgui.h>

#include <algorithm>

namespace cvr::ui {
namespace {

// The library keeps every queued character; the window gives it 16 a frame.
constexpr int kMaxPendingCharacters = 16;
constexpr int kKeyCount = static_cast<int>(sizeof(ImGuiIO::KeysDown) / sizeof(bool));
constexpr int kButtonCount = static_cast<int>(sizeof(ImGuiIO::MouseDown) / sizeof(bool));
constexpr int32_t kShiftKey = 16;
constexpr int32_t kControlKey = 17;
// Input of frames that never come (a window nobody paints) is not kept
// for ever: past this much it all goes in at once.
constexpr size_t kMaxWaiting = 256;

bool IsKey(int32_t code) { return code >= 0 && code < kKeyCount; }
bool IsButton(int32_t code) { return code >= 0 && code < kButtonCount; }

}  // namespace

void ImGuiInputQueue::Key(int32_t virtual_key, bool down) { Add({Kind::kKey, virtual_key, down, 0, 0}); }

void ImGuiInputQueue::Button(int index, bool down) {
  if (IsButton(index)) Add({Kind::kButton, index, down, 0, 0});
}

void ImGuiInputQueue::Move(float x, float y) {
  // Moves in a row keep only the last.
  if (!waiting_.empty() && waiting_.back().kind == Kind::kMove) {
    waiting_.back().x = x;
    waiting_.back().y = y;
    return;
  }
  Add({Kind::kMove, 0, false, x, y});
}

void ImGuiInputQueue::Wheel(float notches) { Add({Kind::kWheel, 0, false, notches, 0}); }

bool ImGuiInputQueue::Character(uint16_t unit) {
  if (WaitingCharacters() >= kMaxPendingCharacters) return false;
  Add({Kind::kCharacter, unit, false, 0, 0});
  return true;
}

int ImGuiInputQueue::WaitingCharacters() const {
  int count = io_->InputQueueCharacters.Size;
  for (const Input& input : waiting_) count += input.kind == Kind::kCharacter;
  return count;
}

void ImGuiInputQueue::Add(const Input& input) {
  // Behind anything that waits, in order.
  if (waiting_.empty() && Apply(input)) return;
  waiting_.push_back(input);
  if (waiting_.size() <= kMaxWaiting) return;
  for (const Input& late : waiting_) Write(late);
  waiting_.clear();
}

void ImGuiInputQueue::StartFrame() {
  // What waited behind a change since the last frame waits on: this frame
  // reads that change.
  while (!waiting_.empty() && Apply(waiting_.front())) waiting_.pop_front();
  keys_changed_.reset();
  buttons_changed_.reset();
}

bool ImGuiInputQueue::Apply(const Input& input) {
  switch (input.kind) {
    case Kind::kKey:
      if (IsKey(input.code) && io_->KeysDown[input.code] != input.down) {
        if (keys_changed_.test(size_t(input.code))) return false;
        keys_changed_.set(size_t(input.code));
      }
      break;
    case Kind::kButton:
      if (io_->MouseDown[input.code] != input.down) {
        if (buttons_changed_.test(size_t(input.code))) return false;
        buttons_changed_.set(size_t(input.code));
      }
      break;
    case Kind::kMove:
      if (buttons_changed_.any() && (io_->MousePos.x != input.x || io_->MousePos.y != input.y)) {
        return false;
      }
      break;
    case Kind::kWheel:
    case Kind::kCharacter:
      break;
  }
  Write(input);
  return true;
}

void ImGuiInputQueue::Write(const Input& input) {
  switch (input.kind) {
    case Kind::kKey:
      if (IsKey(input.code)) io_->KeysDown[input.code] = input.down;
      if (input.code == kShiftKey) io_->KeyShift = input.down;
      if (input.code == kControlKey) io_->KeyCtrl = input.down;
      break;
    case Kind::kButton:
      io_->MouseDown[input.code] = input.down;
      break;
    case Kind::kMove:
      io_->MousePos = ImVec2(input.x, input.y);
      break;
    case Kind::kWheel:
      io_->MouseWheel += input.x;
      break;
    case Kind::kCharacter:
      io_->AddInputCharacterUTF16(static_cast<ImWchar16>(input.code));
      break;
  }
}

}  // namespace cvr::ui
