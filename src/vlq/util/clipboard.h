#pragma once

#include <string>

namespace vlq::util {

// Where the clipboard's text lives. The host installs one over the desktop's
// clipboard; until then an in-memory one serves.
class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual bool HasText() = 0;
  // Empty when there is none or it cannot be read.
  virtual std::string GetText() = 0;
  // False when the clipboard cannot be written.
  virtual bool SetText(const std::string& text) = 0;
};

// Text kept in the process, for tests and hosts without a clipboard.
class MemoryClipboardBackend : public ClipboardBackend {
 public:
  bool HasText() override { return has_text_; }
  std::string GetText() override { return text_; }
  bool SetText(const std::string& text) override;
  void Clear();

 private:
  std::string text_;
  bool has_text_ = false;
};

// The clipboard as UTF-8 text, over the installed back end. Failures are
// quiet: no text on reading, false on writing.
class Clipboard {
 public:
  static bool HasText();
  // Cut at its first NUL.
  static std::string GetText();
  static bool SetText(const std::string& text);

  // Not owned; null brings the in-memory default back.
  static void SetBackend(ClipboardBackend* backend);
  static ClipboardBackend* GetBackend();
  static MemoryClipboardBackend* GetDefaultBackend();
};

}  // namespace vlq::util
