/*
 * Keeps one paragraph of a text view: its text, the fragments it is cut into and the lines they
 * form. Edits change the text, move what follows a line break into a new block, and call Layout,
 * which rebuilds the fragments, places them line by line and passes the new size to the view.
 * Blocks are stacked, one starting where the previous ends, so a change of height moves those
 * behind. The code relies on a line break standing at the end of a block's text and nowhere
 * before.
 */
#include <algorithm>
#include <cstring>

#include "vlq/text/text_view.h"
#include "vlq/util/string_util.h"
#include "vlq/util/utf8.h"

namespace vlq::text {

namespace {

// The bytes of the fragment that starts at s, and whether more follow.
uint32_t NextFragmentLength(const char* s, TextFragmentContentFactory* factory, bool styling, bool& more,
                            bool& is_content) {
  more = true;
  is_content = false;
  if (s[0] == '\t') {
    more = s[1] != 0;
    return 1;
  }
  // Empty text still yields one fragment, of length 0, so an empty block gets a line too.
  if (s[0] == 0) {
    more = false;
    return 0;
  }
  // Ends the scan even if bytes follow; those would get no fragment, which is why SplitAtBreak
  // runs before Layout. A CR LF pair is one fragment of 2 bytes.
  if (IsLineBreakByte(s[0])) {
    more = false;
    return s[0] == '\r' && s[1] == '\n' ? 2 : 1;
  }
  if (styling) {
    if (int tag = factory->GetContentLength(s)) {
      more = s[tag] != 0;
      is_content = true;
      return uint32_t(tag);
    }
  }
  uint32_t length = 1;
  if (!IsWordBreakChar(s[0])) {
    while (s[length] && !IsWordBreakChar(s[length])) ++length;
  }
  more = s[length] != 0;
  return length;
}

}  // namespace

TextBlock::TextBlock(TextView* view) : view(view), align(view->align_) {}

TextBlock::~TextBlock() { fragments.DeleteAll(); }

int TextBlock::MeasureString(FontFace* face, const char* bytes, size_t length) const {
  if (view->HasFlag(kTextPassword)) {
    return int(utf8::CountCharacters(bytes, length)) * face->GetStringWidth(kPasswordMarker);
  }
  return face->GetStringWidth(bytes, length);
}

// Measures the leading tabs, spaces and list marks within byte_count; Layout indents the lines
// behind the first by it. A tab goes on to the next stop: with an x 6 wide the stops lie 24 apart,
// so 30 becomes 48, and so does 24.
int TextBlock::GetFirstLineIndent(FontFace* face, size_t byte_count) const {
  bool password = view->HasFlag(kTextPassword);
  int marker = password ? face->GetStringWidth(kPasswordMarker) : 0;
  int stop = 4 * face->GetStringWidth("x");
  int indent = 0;
  size_t end = std::min(byte_count, text.size());
  for (size_t i = 0; i < end;) {
    size_t start = i;
    uint32_t c = utf8::DecodeAt(text.data(), i, text.size());
    if (c == '\t') {
      if (stop > 0) indent = (indent / stop + 1) * stop;
    } else if (c == ' ' || c == '*' || c == '-' || c == 0x2022) {
      indent += password ? marker : face->GetStringWidth(text.data() + start, i - start);
    } else {
      break;
    }
  }
  return indent;
}

// On a border the flag decides: with fragments of bytes 0-2 and 2-5, offset 2 gives the first if
// prefer_first is set, else the second. Offsets past the end give the last.
TextFragment* TextBlock::FragmentAtOffset(size_t offset, bool prefer_first) const {
  for (TextFragment* f = fragments.GetFirst(); f; f = f->GetNext()) {
    if (prefer_first ? f->End() >= offset : f->End() > offset) return f;
  }
  return fragments.GetLast();
}

// Takes the first line that reaches below py, and in it the first fragment whose right edge lies
// beyond px. A point to the right of a line gives that line's last fragment.
TextFragment* TextBlock::FragmentAtPoint(int px, int py) const {
  FontFace* face = view->font_;
  for (TextFragment* f = fragments.GetFirst(); f; f = f->GetNext()) {
    if (int64_t(f->line_y) + f->line_height <= py) continue;
    TextFragment* next = f->GetNext();
    if (px < f->x + f->GetWidth(face) || (next && next->line_y > f->line_y)) return f;
  }
  return fragments.GetLast();
}

void TextBlock::InvalidateRow() {
  if (TextViewListener* listener = view->listener_) {
    listener->InvalidateRect(Rect(0, ypos - view->scroll_y_, view->layout_width_, height));
  }
}

void TextBlock::SetText(const char* bytes, size_t length) {
  text.assign(bytes, length);
  SplitAtBreak();
  Layout(true, true);
}

// Returns the number of bytes taken. Without spread_lines that is the first line with its break;
// with it, the lines behind follow into further blocks. A view that is not multiline drops the
// input from its first break on: "ab", LF, "cd" puts in "ab" and returns 2.
size_t TextBlock::InsertText(size_t offset, const char* bytes, size_t length, bool spread_lines) {
  bool multiline = view->HasFlag(kTextMultiline);
  // A LF right behind a lone CR completes that CR's break: the text reads
  // the two as one, so they end one block.
  TextBlock* before = offset == 0 ? Prev() : offset >= text.size() ? this : nullptr;
  if (length > 0 && bytes[0] == '\n' && multiline && before && before->EndsInCr()) {
    before->text += '\n';
    before->Layout(true, true);
    if (length == 1) return 1;
    return 1 + InsertText(before == this ? text.size() : 0, bytes + 1, length - 1, spread_lines);
  }
  // Behind a block's closing line break is the start of the next line:
  // bytes put there would cut a paragraph in two.
  if (length > 0 && multiline && offset > 0 && offset >= text.size() && IsLineBreakByte(text.back())) {
    return NextOrNew()->InsertText(0, bytes, length, spread_lines);
  }
  // Locked only after the early returns, so that the lock meets its unlock below. The nested
  // layouts then leave the scroll bars alone until the end.
  view->LockScrollBars();
  size_t first_line = length;
  for (size_t i = 0; i < length; ++i) {
    if (!IsLineBreakByte(bytes[i])) continue;
    if (multiline) {
      first_line = i + (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n' ? 2 : 1);
    } else {
      first_line = length = i;
    }
    break;
  }
  offset = std::min(offset, text.size());
  text.insert(offset, bytes, first_line);
  SplitAtBreak();
  Layout(true, true);
  size_t inserted = first_line;
  if (spread_lines && multiline) {
    // Each further line goes right behind the last one inserted, which a
    // split may have moved into a block of its own.
    TextBlock* block = this;
    // Putting "X", LF, "Y" at 3 in "hello" leaves "helX" and the LF here and moves "lo" to a new
    // block. The position 3 + 2 = 5 is this block's length, so "Y" goes to the start of that new
    // block.
    size_t at = offset + inserted;
    while (inserted < length) {
      while (at >= block->Length() && block->Next()) {
        at -= block->Length();
        block = block->Next();
      }
      if (at >= block->Length()) {
        block = block->NextOrNew();
        at = 0;
      }
      size_t n = block->InsertText(at, bytes + inserted, length - inserted, false);
      inserted += n;
      at += n;
    }
  }
  if (view->UnlockScrollBars() && view->listener_) view->listener_->UpdateScrollBars();
  return inserted;
}

TextBlock* TextBlock::NextOrNew() {
  if (TextBlock* next = Next()) return next;
  auto* block = new TextBlock(view);
  view->blocks.AddLast(block);
  return block;
}

// Keeps the text up to its first inner break and gives the rest to a new block, whose SetText
// splits again. The final byte, or CR LF pair, is left out of the search, since a break there just
// closes the block: "a", LF, "b", LF gives two blocks, not three.
void TextBlock::SplitAtBreak() {
  if (text.empty()) return;
  size_t size = text.size();
  size_t final_break = size >= 2 && text[size - 2] == '\r' && text[size - 1] == '\n' ? 2 : 1;
  if (size == final_break) return;
  size_t limit = size - final_break;
  size_t i = 0;
  while (i < limit && !IsLineBreakByte(text[i])) ++i;
  if (i == limit) return;
  size_t rest = i + (text[i] == '\r' && text[i + 1] == '\n' ? 2 : 1);
  auto* block = new TextBlock(view);
  view->blocks.AddAfter(block, this);
  block->SetText(text.data() + rest, size - rest);
  // Cut only now, as the new block was filled from this buffer.
  text.erase(rest);
}

bool TextBlock::MergeWithNext() {
  TextBlock* next = Next();
  TextFragment* last = fragments.GetLast();
  if (!next) return false;
  // A lone CR and the LF that an edit left at the next block's start are
  // one break.
  bool split_crlf = EndsInCr() && !next->text.empty() && next->text[0] == '\n';
  if (last && last->IsBreak() && !split_crlf) return false;
  text += next->text;
  view->blocks.Remove(next);
  delete next;
  // Makes SetSize see a change even if the merged text is as high as before; otherwise the blocks
  // behind the removed one would keep their old positions.
  height = 0;
  Layout(true, true);
  return true;
}

void TextBlock::BuildFragments() {
  fragments.DeleteAll();
  bool styling = view->HasFlag(kTextStyling);
  TextFragmentContentFactory* factory = view->content_factory_;
  const char* s = text.c_str();
  uint32_t offset = 0;
  for (bool more = true; more;) {
    bool is_content;
    uint32_t length = NextFragmentLength(s + offset, factory, styling, more, is_content);
    auto* fragment = new TextFragment(this, offset, length);
    if (is_content) fragment->content = factory->CreateContent(s + offset, int(length));
    fragments.AddLast(fragment);
    offset += length;
  }
}

// Needs two passes, since the common baseline is known only after the first. The second moves
// fragments down to it, which can push one out below: with heights 16 and 20 and baselines 12 and
// 20, the first moves down 8 and ends at 24, so adjusted is 24 and not 20.
void TextBlock::LayoutLine(TextFragment* first, TextFragment* last, int32_t line_y, int32_t line_width,
                           int32_t* adjusted) {
  FontFace* face = view->font_;
  TextFragment* end = last->GetNext();
  int32_t line_height = 0, baseline = 0;
  for (TextFragment* f = first; f != end; f = f->GetNext()) {
    line_height = std::max(line_height, int32_t(f->GetHeight(face)));
    baseline = std::max(baseline, int32_t(f->GetBaseline(face)));
    f->y = line_y;
  }
  int32_t shift = 0;
  if (align == TextAlign::Right) shift = view->layout_width_ - line_width;
  else if (align == TextAlign::Center) shift = (view->layout_width_ - line_width) / 2;
  *adjusted = line_height;
  for (TextFragment* f = first; f != end; f = f->GetNext()) {
    f->line_y = line_y;
    f->line_height = line_height;
    f->x += shift;
    int32_t own_baseline = f->GetBaseline(face);
    f->y += baseline - own_baseline;
    if (f->content) f->content->SetPosition(f->x, f->y + ypos);
    *adjusted = std::max(*adjusted, baseline - own_baseline + int32_t(f->GetHeight(face)));
  }
  if (*adjusted != line_height) {
    for (TextFragment* f = first; f != end; f = f->GetNext()) f->line_height = *adjusted;
  }
}

void TextBlock::Layout(bool rebuild_fragments, bool propagate_height) {
  if (rebuild_fragments || !fragments.HasEntries()) BuildFragments();
  bool wrapping = view->HasFlag(kTextWrapping);
  int32_t layout_width = view->layout_width_;
  if (layout_width <= 0 && (wrapping || view->align_ != TextAlign::Left)) return;
  FontFace* face = view->font_;
  int32_t old_line_width_max = line_width_max;
  line_width_max = 0;
  int32_t line_y = 0, indent = 0;
  bool first_line = true;
  for (TextFragment* first = fragments.GetFirst(); first;) {
    TextFragment* last = nullptr;
    int32_t x = indent, line_width = 0;
    if (!wrapping) {
      for (TextFragment* f = first; f; f = f->GetNext()) {
        f->x = x;
        x += f->GetWidth(face);
      }
      last = fragments.GetLast();
      line_width = x;
    } else {
      TextFragment* break_at = nullptr;
      int32_t break_width = 0;
      for (TextFragment* f = first; f; f = f->GetNext()) {
        f->x = x;
        int32_t end = x + f->GetWidth(face);
        // Breaks behind the last allowed place, not at the fragment that sticks out; the next
        // round places the fragments in between again. While there is no such place the line grows
        // past the width, as with one long word.
        if (end > layout_width && break_at) {
          last = break_at;
          break;
        }
        TextFragment* next = f->GetNext();
        if (f->AllowsBreakAfter() && (!next || next->AllowsBreakBefore())) {
          break_at = f;
          break_width = end;
        }
        x = end;
      }
      if (!last) {
        last = fragments.GetLast();
        line_width = break_at ? break_width : x;
      } else {
        line_width = break_width;
      }
    }
    int32_t adjusted = 0;
    LayoutLine(first, last, line_y, line_width, &adjusted);
    line_width_max = std::max(line_width_max, line_width);
    // The lead is known once the first line is laid out. Later lines start at it, and it counts
    // towards their width.
    if (wrapping && first_line) indent = GetFirstLineIndent(face, last->End());
    first_line = false;
    line_y += adjusted;
    first = last->GetNext();
  }
  TextBlock* prev = Prev();
  ypos = prev ? prev->ypos + prev->height : 0;
  SetSize(old_line_width_max, line_width_max, line_y, propagate_height);
  InvalidateRow();
}

void TextBlock::RestackFollowing() {
  for (TextBlock* b = Next(); b; b = b->Next()) {
    b->ypos = b->Prev()->ypos + b->Prev()->height;
    b->InvalidateRow();
  }
}

void TextBlock::SetSize(int32_t old_line_width_max, int32_t new_line_width_max, int32_t new_height,
                        bool propagate_height) {
  bool changed = height != new_height;
  height = new_height;
  if (changed && propagate_height) RestackFollowing();
  if (!view->HasFlag(kTextMultiline) && !view->HasFlag(kTextWrapping)) {
    view->content_width_ = new_line_width_max;
  } else {
    if (new_line_width_max > view->content_width_) view->content_width_ = new_line_width_max;
    // When the widest block shrinks, another may be just as wide, so the width is only marked as
    // out of date: going from 100 to 80 leaves it at 100 for now.
    if (new_line_width_max < old_line_width_max && old_line_width_max == view->content_width_) {
      view->SetFlag(kTextContentWidthDirty, true);
    }
  }
  TextBlock* last = view->blocks.GetLast();
  // Read from the last block, so it has to come after the restacking above.
  view->content_height_ = last ? last->ypos + last->height : 0;
  if (propagate_height && view->listener_ && !view->ScrollBarsLocked()) view->listener_->UpdateScrollBars();
}

void TextBlock::CollectSelectionRects(int translate_x, int translate_y, TextProps* props,
                                      util::RectRegion* background, util::RectRegion* foreground) {
  const Selection& selection = view->selection;
  if (!selection.IsSelected()) return;
  if (view->IsBlockBefore(this, selection.start.block) || view->IsBlockBefore(selection.stop.block, this)) return;
  for (TextFragment* f = fragments.GetFirst(); f; f = f->GetNext()) {
    f->CollectSelectionRect(translate_x, translate_y + ypos, props, background, foreground);
  }
}

}  // namespace vlq::text
