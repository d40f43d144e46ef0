/*
 * Turns key presses, pointer events and clipboard text into caret moves, selections and edits of a
 * text view. Inserted text passes through InsertText, which removes the selection, records the
 * edit for undo and places the caret by global offset. The pointer methods share select_state_: a
 * press sets it, moves extend the selection while it is not 0, and a release clears it. Keys are
 * refused in between.
 */
#include <cstring>

#include "vlq/text/text_view.h"
#include "vlq/util/clipboard.h"
#include "vlq/util/utf8.h"

namespace vlq::text {

namespace {

// Depends on the order of SpecialKey: a key declared between Up and End counts as a caret move.
bool IsCaretMove(SpecialKey key) { return key >= SpecialKey::Up && key <= SpecialKey::End; }

// These keys keep the column, so a short line on the way does not lose it: from column 5 through a
// line of two characters, the next Down returns to column 5.
bool KeepsWantedX(SpecialKey key) {
  return key == SpecialKey::Up || key == SpecialKey::Down || key == SpecialKey::PageUp ||
         key == SpecialKey::PageDown;
}

}  // namespace

void TextView::RestartBlink() {
  if (listener_) listener_->StopCaretBlink();
  caret.visible = true;
  if (listener_) listener_->StartCaretBlink();
}

void TextView::InsertText(const char* text, int64_t length) {
  if (!text) return;
  // A negative length means up to the NUL; otherwise the length is a limit, and a NUL before it
  // still ends the text.
  size_t n = length < 0 ? strlen(text) : strnlen(text, size_t(length));
  // Recorded as an edit of its own, so typing over a selection takes two undo steps.
  selection.RemoveContent();
  if (!caret.pos.block) return;
  size_t global = caret.GetGlobalOffset();
  // Can be less than n: a single-line view takes "X" of "X\nY", and undo and caret must count just
  // that.
  size_t inserted = caret.pos.block->InsertText(caret.pos.offset, text, n, true);
  undo.Commit(this, global, inserted, text, true);
  // Forward snapping takes the caret past a line break that ends the
  // inserted text, to the start of the block after it. The place is counted
  // from the text's start: a LF completing a lone CR goes into the block
  // before the caret's.
  caret.PlaceAtGlobalOffset(global + inserted, true);
  caret.UpdatePosition();
  caret.wanted_x = caret.x;
}

void TextView::InsertBreak() {
  if (!HasFlag(kTextMultiline)) return;
  const char* line_break = HasFlag(kTextCrLf) ? "\r\n" : "\n";
  std::string text = line_break;
  TextBlock* block = caret.pos.block;
  // One break would close the last line without giving the caret a line below. "ab" becomes
  // "ab\r\n\r\n" with the caret at 4, before the second break.
  if (block && caret.pos.offset == block->Length() && !block->fragments.GetLast()->IsBreak()) text += line_break;
  // Insertion already snaps the caret past the break, to the start of the
  // new line.
  InsertText(text.data(), int64_t(text.size()));
}

bool TextView::HandleKeyDown(uint32_t character, SpecialKey special, uint32_t modifiers) {
  if (select_state_ != 0) return false;
  bool ctrl = modifiers & kModifierCtrl;
  bool shift = modifiers & kModifierShift;
  bool move = IsCaretMove(special);
  if (move && !shift) selection.Clear();
  TextOffset old = caret.pos;
  TextFragment* f = caret.GetFragment();
  if (!f) return false;
  int32_t block_y = caret.pos.block->ypos;
  if (ctrl && (special == SpecialKey::Up || special == SpecialKey::Down)) {
    int step = font_->GetHeight();
    SetScrollPosition(scroll_x_, scroll_y_ + (special == SpecialKey::Up ? -step : step));
    return true;
  }
  bool handled = true;
  switch (special) {
    case SpecialKey::Up:
      // Aims one unit above the line's top, not the caret's, which can lie lower in a tall line.
      // The answer is false when the position stays the same.
      handled = caret.Place(caret.wanted_x, block_y - 1 + f->line_y);
      break;
    case SpecialKey::Down:
      handled = caret.Place(caret.wanted_x, block_y + 1 + f->line_y + f->line_height);
      break;
    case SpecialKey::Left:
    case SpecialKey::Right:
      caret.Move(special == SpecialKey::Right, ctrl);
      break;
    case SpecialKey::PageUp:
      caret.Place(caret.wanted_x, caret.y - layout_height_);
      break;
    case SpecialKey::PageDown:
      caret.Place(caret.wanted_x, caret.y + layout_height_ + f->line_height);
      break;
    case SpecialKey::Home:
      caret.Place(0, ctrl ? 0 : caret.y);
      break;
    case SpecialKey::End: {
      TextBlock* last = blocks.GetLast();
      caret.Place(32000, ctrl ? last->ypos + last->height : caret.y);
      break;
    }
    default:
      // Comes before the read-only check, as it changes the display and not the text.
      if (character == '8' && ctrl) {
        SetFlag(kTextShowWhitespace, !HasFlag(kTextShowWhitespace));
        if (listener_) listener_->InvalidateRect(Rect(0, 0, layout_width_, layout_height_));
      } else if (HasFlag(kTextReadOnly)) {
        handled = false;
      } else if (special == SpecialKey::Backspace || special == SpecialKey::Delete) {
        if (!selection.IsSelected()) {
          // Without a selection the caret's own move makes one, so deleting a character, a word or
          // a line break is the same removal. At the text's edge the caret stays and nothing is
          // selected.
          caret.Move(special == SpecialKey::Delete, ctrl);
          selection.ExtendToCaret(old);
        }
        selection.RemoveContent();
      } else if (special == SpecialKey::Tab && !shift && HasFlag(kTextMultiline)) {
        InsertText("\t", 1);
      } else if (special == SpecialKey::Enter && !ctrl && HasFlag(kTextMultiline)) {
        InsertBreak();
      } else if (character != 0 && !ctrl && special != SpecialKey::Enter) {
        char bytes[4];
        int count = utf8::Encode(character, bytes);
        InsertText(bytes, count);
      } else {
        handled = false;
      }
      break;
  }
  if (shift && move) selection.ExtendToCaret(old);
  if (!KeepsWantedX(special)) caret.wanted_x = caret.x;
  RestartBlink();
  if (!move && handled && listener_) listener_->OnTextChanged();
  // Asked last, so an Enter that a single-line view did not take can still be handled by the
  // listener.
  if (special == SpecialKey::Enter && !ctrl && listener_ && listener_->OnEnterPressed()) handled = true;
  if (handled) ScrollToCaret(true);
  return handled;
}

bool TextView::HandlePointerDown(int x, int y, int click_count) {
  if (!HasFlag(kTextSelection)) return true;
  // Kept in text coordinates, so scrolling during a drag does not move the anchor.
  pointer_down_x_ = x + scroll_x_;
  pointer_down_y_ = y + scroll_y_;
  selection.Clear();
  // Click counts alternate between characters and words: 1 gives 1, 2 gives 2, 3 gives 1 again.
  select_state_ = uint8_t((click_count - 1) % 2 + 1);
  HandlePointerMove(x, y);
  if (TextBlock* block = caret.pos.block) {
    pointer_down_fragment_ = block->FragmentAtPoint(pointer_down_x_, pointer_down_y_ - block->ypos);
  }
  RestartBlink();
  return true;
}

bool TextView::HandlePointerMove(int x, int y) {
  if (select_state_ == 0) return false;
  selection.SelectPoints(pointer_down_x_, pointer_down_y_, x + scroll_x_, y + scroll_y_);
  if (select_state_ == 2) {
    // A double click without a drag selects no range, so both word ends are found from the caret:
    // at 1 in "hello world" it goes back to 0, then forward to 6. With a range, start moves back
    // and stop moves forward.
    bool had_selection = selection.IsSelected();
    if (had_selection) caret.Place(selection.start.block, selection.start.offset, true, false);
    caret.Move(false, true);
    TextOffset word_start = caret.pos;
    if (had_selection) caret.Place(selection.stop.block, selection.stop.offset, true, false);
    caret.Move(true, true);
    selection.Invalidate();
    selection.start = word_start;
    selection.stop = caret.pos;
    selection.Normalize();
    selection.Invalidate();
  }
  caret.wanted_x = caret.x;
  return true;
}

bool TextView::HandlePointerUp(int x, int y, bool click_cancelled) {
  select_state_ = 0;
  TextBlock* block = caret.pos.block;
  if (click_cancelled || !block) return true;
  TextFragment* f = block->FragmentAtPoint(x + scroll_x_, y + scroll_y_ - block->ypos);
  if (f == pointer_down_fragment_ && f->content) f->content->OnClick(f, 1, kModifierNone);
  return true;
}

void TextView::SetFocused(bool focused) {
  if (listener_) {
    if (focused) listener_->StartCaretBlink();
    else listener_->StopCaretBlink();
  }
  caret.visible = focused;
  caret.Invalidate();
  selection.Invalidate();
}

void TextView::CopySelection() {
  if (HasFlag(kTextPassword) || !selection.IsSelected()) return;
  util::Clipboard::SetText(selection.GetText());
}

void TextView::PasteClipboard() {
  // Without clipboard text the selection is kept, since InsertText would remove it.
  if (!util::Clipboard::HasText()) return;
  std::string text = util::Clipboard::GetText();
  InsertText(text.data(), int64_t(text.size()));
  ScrollToCaret(true);
  if (listener_) listener_->OnTextChanged();
}

}  // namespace vlq::text
