#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace cvr::ui {

// Listeners of one event, called in the order they were added. Adding may
// happen on any thread; a listener must neither add to nor fire the list
// that is calling it.
template <typename T>
class ListenerList {
 public:
  using Listener = std::function<void(T*)>;

  void AddListener(Listener listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.push_back(std::move(listener));
  }

  void FireEvent(T* event) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& listener : listeners_) {
      listener(event);
    }
  }

 private:
  std::mutex mutex_;
  std::vector<Listener> listeners_;
};

}  // namespace cvr::ui
