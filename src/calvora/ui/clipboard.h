#pragma once

#include <string>

namespace cvr::ui {

// The desktop's clipboard as UTF-8 text. Failures are quiet: no text on
// reading, false on writing.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool HasText() = 0;
  virtual std::string GetText() = 0;
  virtual bool SetText(const std::string& text) = 0;
};

}  // namespace cvr::ui
