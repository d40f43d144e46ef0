#pragma once

#include <string>

#include "vlq/element.h"
#include "vlq/elements/layout_box.h"

namespace vlq::elements {

enum class TextAlign : int32_t { Left = 0, Right = 1, Center = 2 };

// One line of text, cut with "..." at the end when it does not fit.
class Label : public Element {
 public:
  VLQ_TYPED_OBJECT(Label, Element)

  Label();

  void LoadFromNode(InflateArgs& args) override;
  std::string GetText() const override { return text_; }
  void SetText(const char* text) override;
  void OnFontChanged() override;
  PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;
  void OnPaint(const PaintParams& params) override;

  void SetTextAlign(TextAlign align);
  TextAlign GetTextAlign() const { return align_; }
  // A squeezable label may shrink to nothing in a layout.
  void SetSqueezable(bool squeezable);
  bool GetSqueezable() const { return squeezable_; }
  void PaintText(const Rect& rect, const Color& color);

  static void RegisterInflater();

 private:
  int TextWidth();

  std::string text_;
  TextAlign align_ = TextAlign::Center;
  int cached_width_ = -1;
  bool squeezable_ = false;
};

// How many bytes of the text go before "..." in a width: the longest
// prefix ending at a character boundary whose width plus the ellipsis'
// fits.
size_t FitBeforeEllipsis(text::FontFace* font, const std::string& text, int ellipsis_width, int width);

// A label beside a content element; presses on the label go to the content.
class LabelContainer : public Element {
 public:
  VLQ_TYPED_OBJECT(LabelContainer, Element)

  LabelContainer();
  ~LabelContainer() override;

  Element* GetContentContainer() override { return &layout_; }
  Axis GetAxis() const override { return layout_.GetAxis(); }
  void SetAxis(Axis axis) override { layout_.SetAxis(axis); }
  std::string GetText() const override { return label_.GetText(); }
  void SetText(const char* text) override { label_.SetText(text); }
  PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;
  bool OnEvent(const Event& event) override;

  static void RegisterInflater();

 private:
  LayoutBox layout_;
  Label label_;
};

}  // namespace vlq::elements
