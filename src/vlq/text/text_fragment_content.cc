/*
 * Keeps the style stack of a paint pass and the contents that markup tags become. The factory
 * measures a tag and makes its content; painted in text order, an opening tag pushes a changed
 * copy of the current style and a closing tag pops one, so the text between them is drawn with the
 * change.
 */
#include "vlq/text/text_fragment_content.h"

#include <cstring>

#include "vlq/text/text_view.h"

namespace vlq::text {

void TextProps::Reset(const FontSpec& font, const Color& color) {
  pushed_.clear();
  base_ = TextPropsEntry{font, color, false};
}

TextPropsEntry* TextProps::Push() {
  // Copying the current entry lets nested tags add up, such as colour inside underline. Entries
  // live on the heap, so the returned pointer survives growth of the vector, until its entry is
  // dropped.
  pushed_.push_back(std::make_unique<TextPropsEntry>(*GetCurrent()));
  return pushed_.back().get();
}

void TextProps::Pop() {
  if (!pushed_.empty()) pushed_.pop_back();
}

FontFace* TextProps::GetFace() {
  FontManager* manager = GetFontManager();
  return manager ? manager->GetFontFace(GetCurrent()->font) : nullptr;
}

void TextFragmentContent::SetPosition(int, int) {}
void TextFragmentContent::Paint(TextFragment*, int, int, TextProps*) {}
void TextFragmentContent::OnClick(TextFragment*, int, uint32_t) {}
int TextFragmentContent::GetWidth(FontFace*, TextFragment*) { return 0; }
int TextFragmentContent::GetHeight(FontFace*, TextFragment*) { return 0; }
int TextFragmentContent::GetBaseline(FontFace* face, TextFragment* fragment) { return GetHeight(face, fragment); }

int TextFragmentContentHR::GetWidth(FontFace*, TextFragment* fragment) {
  // Claims the full layout width whatever the percentage; Paint centres the bar inside it.
  int width = fragment->block->view->GetLayoutWidth();
  return width < 0 ? 0 : width;
}

void TextFragmentContentHR::Paint(TextFragment* fragment, int translate_x, int translate_y, TextProps* props) {
  TextView* view = fragment->block->view;
  int layout_width = view->GetLayoutWidth();
  // Multiplies before dividing to keep the integer precision: 50 percent of 70 gives 35, and the
  // bar starts 17 pixels in.
  int w = layout_width * width_percent_ / 100;
  Rect bar(translate_x + fragment->x + (layout_width - w) / 2, translate_y + fragment->y, w, size_);
  view->GetListener()->FillRect(bar, props->GetCurrent()->color);
}

void TextFragmentContentUnderline::Paint(TextFragment*, int, int, TextProps* props) {
  props->Push()->underline = true;
}

void TextFragmentContentTextColor::Paint(TextFragment*, int, int, TextProps* props) {
  props->Push()->color = color_;
}

void TextFragmentContentStylePop::Paint(TextFragment*, int, int, TextProps* props) { props->Pop(); }

int TextFragmentContentFactory::GetContentLength(const char* text) {
  if (text[0] != '<') return 0;
  // There is no length limit, so text must end in a zero byte, which stops the scan like any
  // control byte. A line break inside a tag also means no tag.
  for (int i = 1;; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '>') return i + 1;
    if (c < 0x20 || c >= 0x80) return 0;
  }
}

std::unique_ptr<TextFragmentContent> TextFragmentContentFactory::CreateContent(const char* text, int length) {
  auto starts = [&](const char* tag) {
    size_t n = strlen(tag);
    return size_t(length) >= n && memcmp(text, tag, n) == 0;
  };
  if (length == 4 && starts("<hr>")) return std::make_unique<TextFragmentContentHR>(100, 2);
  if (length == 3 && starts("<u>")) return std::make_unique<TextFragmentContentUnderline>();
  if (starts("<color ")) {
    Color color;
    // Skips the seven leading bytes and leaves out the closing bracket: a 12-byte tag with "#f00"
    // passes those 4 bytes. The length must count that bracket.
    ParseColor(color, text + 7, size_t(length - 8));
    return std::make_unique<TextFragmentContentTextColor>(color);
  }
  // The name after the slash is ignored, so closing goes by nesting.
  if (starts("</")) return std::make_unique<TextFragmentContentStylePop>();
  return nullptr;
}

}  // namespace vlq::text
