/*
 * Forwards the toolkit's clipboard calls to a window layer clipboard through one bridge object,
 * which a function-local static keeps from one connection to the next.
 */
#include "calvora/ui/toolkit_clipboard.h"

#include <string>

#include "calvora/ui/clipboard.h"
#include "vlq/util/clipboard.h"

namespace cvr::ui {
namespace {

class ClipboardBridge : public vlq::util::ClipboardBackend {
 public:
  explicit ClipboardBridge(Clipboard* clipboard) : clipboard_(clipboard) {}
  bool HasText() override { return clipboard_->HasText(); }
  std::string GetText() override { return clipboard_->GetText(); }
  bool SetText(const std::string& text) override { return clipboard_->SetText(text); }

 private:
  Clipboard* clipboard_;
};

}  // namespace

void ConnectToolkitClipboard(Clipboard* clipboard) {
  static ClipboardBridge* bridge = nullptr;
  // The backend is cleared before the old bridge is deleted, so the toolkit never points at a
  // freed one.
  vlq::util::Clipboard::SetBackend(nullptr);
  delete bridge;
  bridge = clipboard ? new ClipboardBridge(clipboard) : nullptr;
  vlq::util::Clipboard::SetBackend(bridge);
}

}  // namespace cvr::ui
