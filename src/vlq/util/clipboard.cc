/*
 * Routes the static clipboard calls to the installed back end, or to an in-memory one while none
 * is installed.
 */
#include "vlq/util/clipboard.h"

#include <cstring>

namespace vlq::util {

namespace {

ClipboardBackend* installed = nullptr;

}  // namespace

bool MemoryClipboardBackend::SetText(const std::string& text) {
  text_ = text;
  // Kept apart from the string, so an empty text still counts as text.
  has_text_ = true;
  return true;
}

void MemoryClipboardBackend::Clear() {
  text_.clear();
  has_text_ = false;
}

MemoryClipboardBackend* Clipboard::GetDefaultBackend() {
  static MemoryClipboardBackend backend;
  return &backend;
}

void Clipboard::SetBackend(ClipboardBackend* backend) { installed = backend; }

ClipboardBackend* Clipboard::GetBackend() { return installed ? installed : GetDefaultBackend(); }

bool Clipboard::HasText() { return GetBackend()->HasText(); }

std::string Clipboard::GetText() {
  ClipboardBackend* backend = GetBackend();
  // The back end's text is not asked for when it reports none.
  if (!backend->HasText()) return {};
  std::string text = backend->GetText();
  // "ab\0cd" has size 5, but strnlen gives 2, leaving "ab".
  text.resize(strnlen(text.c_str(), text.size()));
  return text;
}

bool Clipboard::SetText(const std::string& text) { return GetBackend()->SetText(text); }

}  // namespace vlq::util
