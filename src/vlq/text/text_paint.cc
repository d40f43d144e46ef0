/*
 * Draws the visible part of a view through its listener and finds the rectangles of the selection.
 * A pass resets the style stack, draws selection backgrounds, paints the fragments in text order,
 * then draws the selection over contents, and last the caret. Tag contents change the shared
 * props_ as they are painted, so the order of the fragments decides how the text after a tag
 * looks.
 */
#include <algorithm>

#include "vlq/text/text_view.h"
#include "vlq/util/utf8.h"

namespace vlq::text {

namespace {

constexpr char kWhitespaceMarker[] = "?";
// U+00B7, the middle dot.
constexpr char kSpaceMarker[] = "\xC2\xB7";

}  // namespace

void TextFragment::Paint(int translate_x, int translate_y, TextProps* props) {
  // A content draws itself or changes props for the fragments that follow; none of the text
  // drawing below applies to it.
  if (content) {
    content->Paint(this, translate_x, translate_y, props);
    return;
  }
  TextView* view = block->view;
  TextViewListener* listener = view->listener_;
  if (IsBreak()) listener->OnLineBreakPainted();
  FontFace* face = props->GetFace();
  // The view's own font steps in when no face is found for the current style.
  if (!face) face = view->font_;
  const Color color = props->GetCurrent()->color;
  int px = translate_x + x, py = translate_y + y;
  const char* s = Str();
  // Tested before the whitespace flag, so with both set the markers still replace the text.
  if (view->HasFlag(kTextPassword)) {
    int w = block->MeasureString(face, kPasswordMarker, 1);
    // Counts characters, not bytes: three characters in four bytes give three markers.
    size_t count = utf8::CountCharacters(s, length);
    for (size_t i = 0; i < count; ++i) listener->DrawText(px + int(i) * w, py, face, color, kPasswordMarker, 1);
  } else if (view->HasFlag(kTextShowWhitespace)) {
    // The last argument counts bytes, so the space marker, one character in two UTF-8 bytes, needs
    // 2.
    if (IsTab() || IsBreak()) listener->DrawText(px, py, face, color, kWhitespaceMarker, 1);
    else if (IsSpace()) listener->DrawText(px, py, face, color, kSpaceMarker, 2);
    else if (length) listener->DrawText(px, py, face, color, s, int(length));
  } else if (length && !IsTab() && !IsBreak() && !IsSpace()) {
    listener->DrawText(px, py, face, color, s, int(length));
  }
  if (props->GetCurrent()->underline) {
    // Sits one pixel below the baseline. A face 18 high gives a line of 1 pixel, and smaller ones
    // are held at 1 as the division would give 0.
    listener->FillRect(Rect(px, py + face->GetAscent() + 1, GetWidth(face), std::max(face->GetHeight() / 16, 1)),
                       color);
  }
}

void TextFragment::CollectSelectionRect(int translate_x, int translate_y, TextProps* props,
                                        util::RectRegion* background, util::RectRegion* foreground) {
  const Selection& selection = block->view->selection;
  if (!selection.IsFragmentSelected(this)) return;
  FontFace* face = props->GetFace();
  if (!face) face = block->view->font_;
  int px = translate_x + x, py = translate_y + y;
  if (content) {
    // A content is selected whole. Its rectangle goes to the foreground list, drawn after the
    // fragments, so it is not covered by what the content paints.
    foreground->IncludeRect(Rect(px, py, GetWidth(face), content->GetHeight(face, this)));
    return;
  }
  // A block between the two ends of the selection is taken from 0 to its full length.
  size_t first = block == selection.start.block ? selection.start.offset : 0;
  size_t last = block == selection.stop.block ? selection.stop.offset : block->Length();
  // Clips the selection to this fragment. For "abcdef" with 2 to 4 selected and glyphs 7 wide,
  // left and width are both 14.
  size_t s1 = std::max(first, size_t(offset));
  size_t s2 = std::min(size_t(End()), last);
  if (s2 <= s1) return;
  const char* s = Str();
  int left = MeasurePart(face, s, uint32_t(s1 - offset));
  int width = MeasurePart(face, s + (s1 - offset), uint32_t(s2 - s1));
  background->IncludeRect(Rect(px + left, py, width, face->GetHeight()));
}

// The listener must be set before this is called.
void TextView::Paint(const Rect& rect, const FontSpec& font, const Color& color) {
  props_.Reset(font, color);
  // Passes over blocks that end above the top of the view. The sum is made in 64 bits so that a
  // large ypos plus height cannot overflow.
  TextBlock* first = blocks.GetFirst();
  while (first && int64_t(first->ypos) + first->height - scroll_y_ < 0) first = first->Next();
  // Blocks run downwards, so the first one that starts below the rectangle ends the loop, as does
  // the end of the list.
  auto visible = [&](TextBlock* block) { return block && block->ypos - scroll_y_ <= rect.Bottom(); };
  if (selection.IsSelected()) {
    // The regions are members reused by each pass, so the last pass's rectangles must go first.
    selection_background_.RemoveAll();
    selection_foreground_.RemoveAll();
    for (TextBlock* block = first; visible(block); block = block->Next()) {
      block->CollectSelectionRects(-scroll_x_, -scroll_y_, &props_, &selection_background_, &selection_foreground_);
    }
    for (const Rect& r : selection_background_.rects()) listener_->DrawSelectionBackground(r);
  }
  for (TextBlock* block = first; visible(block); block = block->Next()) {
    for (TextFragment* f = block->fragments.GetFirst(); f; f = f->GetNext()) {
      f->Paint(-scroll_x_, block->ypos - scroll_y_, &props_);
    }
  }
  if (selection.IsSelected()) {
    for (const Rect& r : selection_foreground_.rects()) listener_->DrawSelectionBackground(r);
  }
  // While a selection is being made the caret shows even if it is hidden otherwise.
  if (caret.visible || select_state_ != 0) {
    listener_->DrawCaret(Rect(caret.x - scroll_x_, caret.y - scroll_y_, caret.width, caret.height));
  }
  // Tags never closed leave their entries on the stack.
  props_.PopAll();
}

}  // namespace vlq::text
