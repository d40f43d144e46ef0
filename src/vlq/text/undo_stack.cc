#include <cstring>

#include "vlq/text/text_view.h"
#include "vlq/util/utf8.h"

namespace vlq::text {

namespace {

bool HasAny(const std::string& text, const char* bytes) { return text.find_first_of(bytes) != std::string::npos; }

}  // namespace

UndoEvent* UndoStack::Commit(TextView* view, size_t global_offset, size_t length, const char* text, bool insert) {
  // An empty edit changes nothing: undoing it would only move the caret.
  if (applying || view->HasFlag(kTextReadOnly) || length == 0) return nullptr;
  redos.clear();
  // Typing collects a word and the spaces after it into one event.
  if (insert && !undos.empty() && length >= 1 && length <= 4 && utf8::CountCharacters(text, length) == 1) {
    UndoEvent* last = undos.back().get();
    if (last->insert && last->offset + last->text.size() == global_offset &&
        ((text[0] == ' ' && !HasAny(last->text, "\r\n")) || !HasAny(last->text, " \r\n"))) {
      last->text.append(text, length);
      return last;
    }
  }
  undos.push_back(std::make_unique<UndoEvent>(UndoEvent{global_offset, std::string(text, length), insert}));
  return undos.back().get();
}

void UndoStack::Undo(TextView* view) {
  if (undos.empty()) return;
  redos.push_back(std::move(undos.back()));
  undos.pop_back();
  Apply(view, redos.back().get(), true);
}

void UndoStack::Redo(TextView* view) {
  if (redos.empty()) return;
  undos.push_back(std::move(redos.back()));
  redos.pop_back();
  Apply(view, undos.back().get(), false);
}

void UndoStack::Apply(TextView* view, UndoEvent* event, bool reverse) {
  applying = true;
  Selection& selection = view->selection;
  Caret& caret = view->caret;
  selection.Clear();
  if (reverse == event->insert) {
    caret.PlaceAtGlobalOffset(event->offset, false);
    TextOffset from = caret.pos;
    caret.PlaceAtGlobalOffset(event->offset + event->text.size(), false);
    selection.start = from;
    selection.stop = caret.pos;
    selection.Normalize();
    selection.Invalidate();
    selection.RemoveContent();
  } else {
    // Unsnapped, so the bytes go back exactly where they were; insertion
    // itself keeps them out of a line break's back.
    caret.PlaceAtGlobalOffset(event->offset, false);
    view->InsertText(event->text.data(), int64_t(event->text.size()));
    if (event->text.size() > 1) selection.SelectRange(event->offset, event->offset + event->text.size());
  }
  view->ScrollToCaret(true);
  applying = false;
}

}  // namespace vlq::text
