/*
 * Moves the caret through a list of text blocks and keeps, reports and removes the selection. A
 * position is a block and a byte offset in it, while global offsets count bytes from the text's
 * start. Points, global offsets and key moves end in the Place that takes a block, which clamps
 * the offset, can step off a closing break and refreshes the caret's rectangle. The selection
 * takes its ends from such positions, puts them in text order and walks from start to stop, so its
 * readers rely on that order.
 */
#include <algorithm>

#include "vlq/text/text_view.h"
#include "vlq/util/string_util.h"

namespace vlq::text {

namespace {

bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// Adds up the blocks before this one, closing breaks included: offset 1 in the second block of
// "abc\ndef" is 4 + 1 = 5. A position without a block answers 0.
size_t TextOffset::GetGlobalOffset() const {
  if (!block) return 0;
  size_t global = offset;
  for (TextBlock* b = block->Prev(); b; b = b->Prev()) global += b->Length();
  return global;
}

TextFragment* Caret::GetFragment() const {
  return pos.block ? pos.block->FragmentAtOffset(pos.offset, prefer_first) : nullptr;
}

void Caret::Invalidate() {
  if (TextViewListener* listener = view->listener_) {
    listener->InvalidateRect(Rect(x - view->scroll_x_, y - view->scroll_y_, width, height));
  }
}

// Repaints twice: the first call still has the old rectangle and clears the caret there, the
// second shows it at its new place. Without a fragment the old rectangle stays.
void Caret::UpdatePosition() {
  Invalidate();
  TextFragment* f = GetFragment();
  if (!f) return;
  FontFace* face = view->font_;
  x = f->x + f->GetCharX(face, uint32_t(pos.offset - f->offset));
  y = f->y + pos.block->ypos;
  height = f->content ? f->content->GetHeight(face, f) : face->GetHeight();
  if (height == 0) {
    y = f->line_y + pos.block->ypos;
    height = f->line_height;
  }
  Invalidate();
}

// An offset past the block's end carries into the following blocks, then is cut to the last one's
// length. Snapping moves a caret out of a closing break: in "ab\r\n" followed by "cd", offset 3
// becomes 0 of the next block when snapping forward and 2 of this one otherwise. The result tells
// whether the position changed, not whether it was found.
bool Caret::Place(TextBlock* block, size_t offset, bool snap, bool snap_forward) {
  if (block) {
    while (offset > block->Length() && block->Next()) {
      offset -= block->Length();
      block = block->Next();
    }
    offset = std::min(offset, block->Length());
    if (snap) {
      TextFragment* f = block->FragmentAtOffset(offset, false);
      if (f->IsBreak() && offset > f->offset) {
        if (snap_forward && block->Next()) {
          block = block->Next();
          offset = 0;
        } else {
          offset = f->offset;
        }
      }
    }
  } else {
    offset = 0;
  }
  bool changed = block != pos.block || offset != pos.offset;
  pos = TextOffset{block, offset};
  if (block) UpdatePosition();
  return changed;
}

bool Caret::Place(int point_x, int point_y) {
  TextBlock* block = view->BlockAtY(point_y);
  if (!block) return false;
  FontFace* face = view->font_;
  TextFragment* f = block->FragmentAtPoint(point_x, point_y - block->ypos);
  size_t offset = f->offset + f->GetCharOffset(face, point_x - f->x);
  if (!Place(block, offset, true, false)) return false;
  // The boundary of two fragments is one offset with two places, such as a wrapped line's end and
  // the next line's start. If the lookup yields another fragment than the one hit, the preference
  // flips and placing again recomputes the rectangle.
  if (GetFragment() != f) {
    prefer_first = !prefer_first;
    Place(pos.block, pos.offset, true, false);
  }
  return true;
}

void Caret::PlaceAtGlobalOffset(size_t offset, bool snap) {
  for (TextBlock* block = view->blocks.GetFirst(); block; block = block->Next()) {
    // An offset on a boundary stays in the earlier block: 3 in "ab\ncd" is behind the LF, and
    // snapping takes it on to the start of "cd". An offset past the text leaves the caret alone.
    if (block->Length() >= offset) {
      Place(block, offset, snap, snap);
      return;
    }
    offset -= block->Length();
  }
}

void Caret::Move(bool forward, bool by_word) {
  prefer_first = forward;
  if (view->HasFlag(kTextPassword)) by_word = false;
  TextBlock* block = pos.block;
  if (!block) return;
  const std::string& text = block->text;
  size_t offset = pos.offset, length = text.size();
  // At a block's edge a word move falls through to the steps that cross into the neighbour block.
  // Inside, spaces go with the word before them: in "abc def" both forward from 0 and back from 7
  // end at 4.
  if (by_word && (forward ? offset < length : offset > 0)) {
    if (forward) {
      if (IsLineEnd(text[offset])) {
        ++offset;
      } else if (IsWordBreakChar(text[offset])) {
        while (offset < length && IsWordBreakChar(text[offset]) && !IsLineEnd(text[offset])) ++offset;
      } else {
        while (offset < length && !IsWordBreakChar(text[offset])) ++offset;
        while (offset < length && text[offset] == ' ') ++offset;
      }
    } else {
      while (offset > 0 && text[offset - 1] == ' ') --offset;
      if (offset > 0 && IsWordBreakChar(text[offset - 1])) {
        while (offset > 0 && IsWordBreakChar(text[offset - 1])) --offset;
      } else {
        while (offset > 0 && !IsWordBreakChar(text[offset - 1])) --offset;
      }
    }
  } else if (!forward && offset == 0) {
    if (block->Prev()) {
      block = block->Prev();
      offset = block->Length();
    }
  } else if (forward && offset == length) {
    if (block->Next()) {
      block = block->Next();
      offset = 0;
    }
  } else if (forward) {
    // A UTF-8 character has at most four bytes, so the scan ends there even in a run of stray
    // continuation bytes.
    size_t end = std::min(length, offset + 4);
    ++offset;
    while (offset < end && IsContinuation(text[offset])) ++offset;
  } else {
    size_t stop = offset >= 4 ? offset - 4 : 0;
    --offset;
    while (offset > stop && IsContinuation(text[offset])) --offset;
  }
  Place(block, offset, true, forward);
}

void Selection::Invalidate() const {
  if (!IsSelected() || !view->listener_) return;
  for (TextBlock* block = start.block; block; block = block->Next()) {
    block->InvalidateRow();
    if (block == stop.block) break;
  }
}

void Selection::Clear() {
  Invalidate();
  start = stop = TextOffset{};
}

// Equal ends are reset to no position at all; others are swapped into text order, by offset within
// one block and by block order across two.
void Selection::Normalize() {
  if (start == stop) {
    Clear();
    return;
  }
  if (!start.block || !stop.block) return;
  bool swap = start.block == stop.block ? start.offset > stop.offset : view->IsBlockBefore(stop.block, start.block);
  if (swap) std::swap(start, stop);
}

// Uses the caret to turn points into positions, so it stays at the second point even when the ends
// get swapped.
void Selection::SelectPoints(int ax, int ay, int bx, int by) {
  Invalidate();
  Caret& caret = view->caret;
  caret.Place(ax, ay);
  start = caret.pos;
  caret.Place(bx, by);
  stop = caret.pos;
  Normalize();
  Invalidate();
  caret.wanted_x = caret.x;
}

void Selection::SelectRange(size_t global_a, size_t global_b) {
  auto at = [this](size_t offset) {
    for (TextBlock* block = view->blocks.GetFirst(); block; block = block->Next()) {
      if (block->Length() >= offset) return TextOffset{block, offset};
      offset -= block->Length();
    }
    return TextOffset{};
  };
  Invalidate();
  start = at(global_a);
  stop = at(global_b);
  if (!start.block || !stop.block) start = stop = TextOffset{};
  Normalize();
  Invalidate();
}

// Expects the caret to have moved already. The end that lay at the old caret follows it, so moving
// back shrinks the selection: with 0 to 2 selected and the caret going from 2 to 1, stop becomes
// 1.
void Selection::ExtendToCaret(const TextOffset& old_caret) {
  Invalidate();
  const TextOffset& now = view->caret.pos;
  if (!IsSelected()) {
    start = old_caret;
    stop = now;
  } else if (start == old_caret) {
    start = now;
  } else {
    stop = now;
  }
  Normalize();
  Invalidate();
}

bool Selection::IsFragmentSelected(const TextFragment* fragment) const {
  if (!IsSelected()) return false;
  const TextBlock* block = fragment->block;
  if (start.block == stop.block) {
    return block == start.block && start.offset < fragment->End() && stop.offset >= fragment->offset;
  }
  if (block == start.block) return fragment->End() > start.offset;
  if (block == stop.block) return fragment->offset < stop.offset;
  return view->IsBlockBefore(start.block, block) && view->IsBlockBefore(block, stop.block);
}

std::string Selection::GetText() const {
  if (!IsSelected()) return {};
  if (start.block == stop.block) return start.block->text.substr(start.offset, stop.offset - start.offset);
  std::string text = start.block->text.substr(start.offset);
  for (TextBlock* block = start.block->Next(); block && block != stop.block; block = block->Next()) {
    text += block->text;
  }
  text.append(stop.block->text, 0, stop.offset);
  return text;
}

void Selection::RemoveContent() {
  if (!IsSelected()) return;
  view->LockScrollBars();
  UndoStack& undo = view->undo;
  size_t global = start.GetGlobalOffset();
  TextBlock* first = start.block;
  TextBlock* last = stop.block;
  // Across blocks, start's tail, the blocks between and stop's head are cut and the rest is
  // joined: removing 1 to 7 of "ab\ncd\nef" records "b\ncd\ne" and leaves "af".
  if (first == last) {
    // An empty selection (select-all of an empty text) removes nothing to undo.
    if (!undo.applying && stop.offset != start.offset) {
      // Reads the bytes from the block, so it must come before the erase.
      undo.Commit(view, global, stop.offset - start.offset, first->text.data() + start.offset, false);
    }
    if (start.offset != stop.offset) {
      first->text.erase(start.offset, stop.offset - start.offset);
      first->Layout(true, true);
    }
  } else {
    // The removed text, in order, for undo: start's tail comes first.
    std::string removed = first->text.substr(start.offset);
    first->text.erase(start.offset);
    first->Layout(true, true);
    while (TextBlock* between = first->Next()) {
      if (between == last) break;
      removed += between->text;
      between->InvalidateRow();
      view->blocks.Remove(between);
      delete between;
    }
    // The blocks below the removed ones move up, whatever heights change.
    first->RestackFollowing();
    removed.append(last->text, 0, stop.offset);
    if (!undo.applying) undo.Commit(view, global, removed.size(), removed.data(), false);
    last->text.erase(0, stop.offset);
    last->Layout(true, true);
    // Must come before first's merge, which can take last into first and end it.
    last->MergeWithNext();
  }
  first->MergeWithNext();
  // A LF left at the start of start's block completes the lone CR before it.
  size_t offset = start.offset;
  if (TextBlock* prev = first->Prev(); prev && offset == 0) {
    size_t joined_at = prev->Length();
    if (prev->MergeWithNext()) {
      first = prev;
      offset = joined_at;
    }
  }
  // The pressed fragment may have gone with its block, and the next release compares against it.
  view->pointer_down_fragment_ = nullptr;
  view->caret.Place(first, offset, true, false);
  view->caret.wanted_x = view->caret.x;
  // Stop's block may be gone: only start's is repainted.
  first->InvalidateRow();
  // Set directly, since Clear would first walk to stop's block for repainting.
  start = stop = TextOffset{};
  if (view->UnlockScrollBars() && view->listener_) view->listener_->UpdateScrollBars();
}

}  // namespace vlq::text
