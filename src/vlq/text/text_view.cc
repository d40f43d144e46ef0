/*
 * Owns the list of text blocks and keeps layout, caret and scrolling in step when text, font or
 * size change. Blocks are stacked downwards, and Relayout sets each ypos to the sum of the heights
 * above it. Changes of text, font and size place the caret again and reset wanted_x to its new x;
 * scrolling then goes through SetScrollPosition, which holds it within the content. The listener
 * may be null, so calls to it are guarded.
 */
#include "vlq/text/text_view.h"

#include <algorithm>
#include <cstring>

namespace vlq::text {

TextView::TextView() {
  caret.visible = false;
  caret.prefer_first = true;
  if (FontManager* manager = GetFontManager()) {
    font_spec_ = manager->GetDefaultFontSpec();
    font_ = manager->GetFontFace(font_spec_);
  }
  // Gives the view its first empty block; GetText and IsEmpty rely on there being at least one.
  Clear(true);
}

TextView::~TextView() {
  if (listener_) listener_->StopCaretBlink();
  Clear(false);
}

void TextView::SetContentFactory(TextFragmentContentFactory* factory) {
  // Null brings back the default factory.
  content_factory_ = factory ? factory : &default_content_factory_;
}

void TextView::LockScrollBars() {
  // The nesting count is kept in some bits of flags_. It must not pass kLockMask, as one more lock
  // would wrap it to 0.
  uint32_t count = (flags_ >> kLockShift & kLockMask) + 1;
  flags_ = (flags_ & ~(kLockMask << kLockShift)) | (count & kLockMask) << kLockShift;
}

// True just for the unlock that ends the outermost lock, which tells the caller to update the
// scroll bars. An unlock without a lock changes nothing.
bool TextView::UnlockScrollBars() {
  uint32_t count = flags_ >> kLockShift & kLockMask;
  if (count == 0) return false;
  --count;
  flags_ = (flags_ & ~(kLockMask << kLockShift)) | count << kLockShift;
  return count == 0;
}

void TextView::Clear(bool create_block) {
  undo.ClearList(undo.undos);
  undo.ClearList(undo.redos);
  selection.Clear();
  // A view that is already empty keeps its block.
  if (create_block && blocks.CountEntries() == 1 && blocks.GetFirst()->Length() == 0) return;
  // The rows are invalidated while the blocks still know their places.
  for (TextBlock* block = blocks.GetFirst(); block; block = block->Next()) block->InvalidateRow();
  // Its fragment is deleted along with the blocks.
  pointer_down_fragment_ = nullptr;
  blocks.DeleteAll();
  if (create_block) {
    auto* block = new TextBlock(this);
    blocks.AddLast(block);
    block->SetText("", 0);
  }
  // Without a new block the list is empty and the caret gets a null block.
  caret.Place(blocks.GetFirst(), 0);
  caret.wanted_x = caret.x;
}

void TextView::SetText(const char* text, int64_t length) {
  // A negative length means up to the terminating zero. Otherwise length is an upper limit: "ab"
  // with length 5 gives 2.
  size_t n = !text ? 0 : length < 0 ? strlen(text) : strnlen(text, size_t(length));
  Clear(true);
  if (n == 0) {
    caret.wanted_x = caret.x;
    ScrollToCaret(true);
    return;
  }
  blocks.GetFirst()->InsertText(0, text, n, true);
  caret.Place(blocks.GetFirst(), 0);
  caret.wanted_x = caret.x;
  ScrollToCaret(false);
  if (listener_) listener_->OnTextChanged();
}

std::string TextView::GetText() const {
  // A temporary selection over the whole text does the collecting, so the user's own selection is
  // left alone.
  Selection all(const_cast<TextView*>(this));
  all.start = TextOffset{blocks.GetFirst(), 0};
  all.stop = TextOffset{blocks.GetLast(), blocks.GetLast()->Length()};
  return all.GetText();
}

bool TextView::IsEmpty() const { return blocks.CountEntries() == 1 && blocks.GetFirst()->Length() == 0; }

void TextView::SetFont(const FontSpec& font_spec) {
  FontManager* manager = GetFontManager();
  FontFace* face = manager ? manager->GetFontFace(font_spec) : nullptr;
  // Stored even when no face is found or the face is the same, cases that need no new layout.
  font_spec_ = font_spec;
  if (!face || face == font_) return;
  font_ = face;
  Relayout(true);
  caret.UpdatePosition();
  caret.wanted_x = caret.x;
}

void TextView::SetLayoutSize(int width, int height, bool keep_scroll) {
  if (width == layout_width_ && height == layout_height_) return;
  bool width_changed = width != layout_width_;
  layout_width_ = width;
  layout_height_ = height;
  // A new height moves no line, and neither does a new width for unwrapped text aligned left.
  if (width_changed && (HasFlag(kTextWrapping) || align_ != TextAlign::Left)) Relayout(false);
  caret.UpdatePosition();
  caret.wanted_x = caret.x;
  // Setting the same position again clamps it to the new size: content 100 wide scrolled to 40
  // must go back to 20 when the layout grows to 80.
  if (!keep_scroll) SetScrollPosition(scroll_x_, scroll_y_);
}

void TextView::Relayout(bool rebuild_fragments) {
  // Holds back scroll bar updates while the blocks are laid out, so that one update follows at the
  // end, or none if a caller still holds a lock.
  LockScrollBars();
  int32_t y = 0;
  for (TextBlock* block = blocks.GetFirst(); block; block = block->Next()) {
    block->ypos = y;
    block->Layout(rebuild_fragments, false);
    y += block->height;
  }
  if (UnlockScrollBars() && listener_) listener_->UpdateScrollBars();
  if (listener_) listener_->InvalidateRect(Rect(0, 0, layout_width_, layout_height_));
}

void TextView::UpdateContentWidth() {
  if (!HasFlag(kTextContentWidthDirty)) return;
  SetFlag(kTextContentWidthDirty, false);
  content_width_ = 0;
  for (TextBlock* block = blocks.GetFirst(); block; block = block->Next()) {
    content_width_ = std::max(content_width_, block->line_width_max);
  }
}

void TextView::SetScrollPosition(int x, int y) {
  // Must come before the clamping, or a width left from longer text would allow scrolling too far.
  UpdateContentWidth();
  // The outer max handles content narrower than the layout: 42 in 70 gives -28, which becomes 0.
  x = std::max(0, std::min(x, content_width_ - layout_width_));
  y = HasFlag(kTextMultiline) ? std::max(0, std::min(y, content_height_ - layout_height_)) : 0;
  if (x == scroll_x_ && y == scroll_y_) return;
  int dx = scroll_x_ - x, dy = scroll_y_ - y;
  scroll_x_ = x;
  scroll_y_ = y;
  if (listener_) listener_->ScrollBy(dx, dy);
}

void TextView::SetAlignCentered() {
  align_ = TextAlign::Center;
  // Without a selection just the caret's block is centred; align_ has changed in either case.
  TextBlock* first = selection.IsSelected() ? selection.start.block : caret.pos.block;
  TextBlock* last = selection.IsSelected() ? selection.stop.block : caret.pos.block;
  if (!first) return;
  for (TextBlock* block = first; block; block = block->Next()) {
    if (block->align != TextAlign::Center) {
      block->align = TextAlign::Center;
      block->Layout(false, false);
    }
    if (block == last) break;
  }
}

void TextView::ScrollToCaret(bool vertical) {
  if (layout_width_ <= 0 || layout_height_ <= 0) return;
  int x = scroll_x_, y = scroll_y_;
  // Scrolls no further than needed: a caret at 100, 2 wide, in a layout of 70 gives 32, which puts
  // it at the right edge.
  if (caret.x + caret.width > scroll_x_ + layout_width_) x = caret.x + caret.width - layout_width_;
  else if (caret.x < scroll_x_) x = caret.x;
  if (vertical) {
    if (caret.y + caret.height > scroll_y_ + layout_height_) y = caret.y + caret.height - layout_height_;
    else if (caret.y < scroll_y_) y = caret.y;
  }
  SetScrollPosition(x, y);
}

TextBlock* TextView::BlockAtY(int y) const {
  for (TextBlock* block = blocks.GetFirst(); block; block = block->Next()) {
    // A block's lower edge belongs to the next one: with blocks 18 high, y 18 finds the second.
    // Above the text gives the first block, below it the last.
    if (int64_t(block->ypos) + block->height > y) return block;
  }
  return blocks.GetLast();
}

bool TextView::IsBlockBefore(const TextBlock* a, const TextBlock* b) const {
  if (a == b) return false;
  // Blocks not laid out yet share y positions; the list order decides then.
  if (a->ypos != b->ypos) return a->ypos < b->ypos;
  // Walks on from a, so not meeting b means that b comes earlier.
  for (const TextBlock* block = a->Next(); block; block = block->Next()) {
    if (block == b) return true;
  }
  return false;
}

}  // namespace vlq::text
