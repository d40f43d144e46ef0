#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "vlq/color.h"
#include "vlq/event.h"
#include "vlq/text/font.h"

namespace vlq::text {

class TextFragment;

// One style of painted text.
struct TextPropsEntry {
  FontSpec font;
  Color color;
  bool underline = false;
};

// The style stack of one paint pass: a base entry and the pushed ones.
class TextProps {
 public:
  void Reset(const FontSpec& font, const Color& color);
  // A copy of the current entry, which becomes current.
  TextPropsEntry* Push();
  // Drops the last pushed entry; nothing when none is pushed.
  void Pop();
  void PopAll() { pushed_.clear(); }
  TextPropsEntry* GetCurrent() { return pushed_.empty() ? &base_ : pushed_.back().get(); }
  size_t CountPushed() const { return pushed_.size(); }
  FontFace* GetFace();

 private:
  TextPropsEntry base_;
  std::vector<std::unique_ptr<TextPropsEntry>> pushed_;
};

// What a markup tag becomes inside the text: it is measured, laid out and
// painted in place of the tag's bytes.
class TextFragmentContent {
 public:
  virtual ~TextFragmentContent() = default;
  // The fragment's final place in content coordinates, after each layout.
  virtual void SetPosition(int x, int y);
  virtual void Paint(TextFragment* fragment, int translate_x, int translate_y, TextProps* props);
  virtual void OnClick(TextFragment* fragment, int button, uint32_t modifiers);
  virtual int GetWidth(FontFace* face, TextFragment* fragment);
  virtual int GetHeight(FontFace* face, TextFragment* fragment);
  virtual int GetBaseline(FontFace* face, TextFragment* fragment);
  virtual bool AllowsBreakBefore() { return true; }
  virtual bool AllowsBreakAfter() { return true; }
  virtual bool IsVisible() { return false; }
};

// A bar across the layout width.
class TextFragmentContentHR : public TextFragmentContent {
 public:
  TextFragmentContentHR(int width_percent, int size) : width_percent_(width_percent), size_(size) {}
  void Paint(TextFragment* fragment, int translate_x, int translate_y, TextProps* props) override;
  int GetWidth(FontFace* face, TextFragment* fragment) override;
  int GetHeight(FontFace*, TextFragment*) override { return size_; }
  int GetBaseline(FontFace*, TextFragment*) override { return size_; }

 private:
  int width_percent_;
  int size_;
};

// Opening tags stay on the line of the word after them.
class TextFragmentContentOpeningTag : public TextFragmentContent {
 public:
  int GetBaseline(FontFace*, TextFragment*) override { return 0; }
  bool AllowsBreakAfter() override { return false; }
};

class TextFragmentContentUnderline : public TextFragmentContentOpeningTag {
 public:
  void Paint(TextFragment* fragment, int translate_x, int translate_y, TextProps* props) override;
};

class TextFragmentContentTextColor : public TextFragmentContentOpeningTag {
 public:
  explicit TextFragmentContentTextColor(const Color& color) : color_(color) {}
  void Paint(TextFragment* fragment, int translate_x, int translate_y, TextProps* props) override;
  const Color& color() const { return color_; }

 private:
  Color color_;
};

// A closing tag stays with the word before it.
class TextFragmentContentStylePop : public TextFragmentContent {
 public:
  void Paint(TextFragment* fragment, int translate_x, int translate_y, TextProps* props) override;
  int GetBaseline(FontFace*, TextFragment*) override { return 0; }
  bool AllowsBreakBefore() override { return false; }
};

// Turns markup tags into contents.
class TextFragmentContentFactory {
 public:
  virtual ~TextFragmentContentFactory() = default;
  // The length of the tag at text, '<' to '>', or 0 when none starts there.
  virtual int GetContentLength(const char* text);
  // Null for a tag that stays text.
  virtual std::unique_ptr<TextFragmentContent> CreateContent(const char* text, int length);
};

}  // namespace vlq::text
