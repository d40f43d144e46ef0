/*
 * Answers what layout, caret and painting ask of one fragment: where a line may break beside it,
 * how large it is, and which byte lies at a pixel. A fragment holds no bytes itself, just an
 * offset and length into its block's text, so its neighbours' bytes are in reach of the same
 * pointer. When content is set, the content object takes over breaks and sizes.
 */
#include "vlq/text/text_view.h"


namespace vlq::text {

namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool NeverBreakBefore(char c) {
  switch (c) {
    case '\n': case '\r': case ' ': case '!': case ')': case ',': case '-': case '.':
    case ':': case ';': case '>': case '?': case ']': case '}':
      return true;
    default:
      return false;
  }
}

bool NeverBreakAfter(char c) { return c == '(' || c == '<' || c == '[' || c == '{'; }

}  // namespace

const char* TextFragment::Str() const { return block->text.c_str() + offset; }

bool TextFragment::IsBreak() const { return !content && length && IsLineBreakByte(Str()[0]); }
bool TextFragment::IsTab() const { return !content && Str()[0] == '\t'; }
bool TextFragment::IsSpace() const { return !content && Str()[0] == ' '; }

bool TextFragment::AllowsBreakBefore() const {
  if (content) return content->AllowsBreakBefore();
  if (!length) return false;
  const char* s = Str();
  if (NeverBreakBefore(s[0])) return false;
  // A quote after a blank opens a quotation and may start a line; after another byte it stays
  // attached. The offset test keeps s[-1] inside the block.
  return !(IsQuote(s[0]) && offset > 0 && s[-1] != ' ');
}

bool TextFragment::AllowsBreakAfter() const {
  if (content) return content->AllowsBreakAfter();
  if (!length) return false;
  const char* s = Str();
  char last = s[length - 1];
  if (NeverBreakAfter(last)) return false;
  // At the end of the block s[length] is the terminating zero, so a final quote allows no break
  // after it.
  return !(IsQuote(last) && s[length] != ' ');
}

int TextFragment::TabWidth(FontFace* face) const {
  int stop = 4 * block->MeasureString(face, "x", 1);
  if (stop <= 0) return 0;
  // Depends on the current x, so x must be set first. With stops every 28 pixels, x 30 gives 26,
  // and x 28 gives a full 28.
  return (x / stop + 1) * stop - x;
}

int TextFragment::GetWidth(FontFace* face) const {
  if (content) return content->GetWidth(face, const_cast<TextFragment*>(this));
  if (IsBreak()) return 0;
  if (IsTab()) return TabWidth(face);
  return block->MeasureString(face, Str(), length);
}

int TextFragment::GetHeight(FontFace* face) {
  return content ? content->GetHeight(face, this) : face->GetHeight();
}

int TextFragment::GetBaseline(FontFace* face) {
  return content ? content->GetBaseline(face, this) : face->GetAscent();
}

int TextFragment::GetCharX(FontFace* face, uint32_t offset_in_fragment) const {
  if (content || IsTab()) return offset_in_fragment ? GetWidth(face) : 0;
  if (IsBreak()) return 0;
  return block->MeasureString(face, Str(), offset_in_fragment);
}

uint32_t TextFragment::GetCharOffset(FontFace* face, int px) const {
  // A content is one unit: the caret never lands inside its tag.
  if (content || IsTab()) return px > GetWidth(face) / 2 ? length : 0;
  if (IsBreak()) return 0;
  const char* s = Str();
  uint32_t start = 0;
  int a = 0;
  while (start < length) {
    // Takes a UTF-8 character whole, so the caret never lands between its bytes.
    uint32_t end = start + 1;
    while (end < length && end - start < 4 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    int b = block->MeasureString(face, s, end);
    // The nearer edge wins: for a glyph from 7 to 14 the limit is 11, so px 10 returns its start
    // and 11 moves on.
    if (px < b - (b - a) / 2) return start;
    a = b;
    start = end;
  }
  return length;
}

int TextFragment::MeasurePart(FontFace* face, const char* bytes, uint32_t part_length) const {
  if (IsTab()) return part_length ? TabWidth(face) : 0;
  // A break has no width in GetWidth, but counts 8 pixels here so that a selected one can be seen.
  if (IsBreak()) return part_length ? 8 : 0;
  return block->MeasureString(face, bytes, part_length);
}

}  // namespace vlq::text
