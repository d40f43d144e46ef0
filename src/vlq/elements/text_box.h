/*
 * Declares an editable text element built around a text::TextView, which holds the text and the
 * mode flags. The view calls back through TextViewListener to draw, scroll, update the scroll bars
 * and start or stop the caret blink, while timed work arrives through MessageHandler. Elements
 * embedded in styled text sit under scroll_root_, which is also the box's content container, so
 * they move with the text.
 */
#pragma once

#include <memory>
#include <string>

#include "vlq/element.h"
#include "vlq/elements/label.h"
#include "vlq/elements/scroll_bar.h"
#include "vlq/message_handler.h"
#include "vlq/text/text_view.h"

namespace vlq::elements {

enum class EditType : int32_t { Text = 0, Search = 1, Password = 2, Email = 3, Phone = 4, Url = 5, Number = 6 };

// An editable text field, single- or multi-line, over a text view that it
// paints, scrolls and feeds with input.
class TextBox : public Element, public text::TextViewListener, public MessageHandler {
 public:
  VLQ_TYPED_OBJECT(TextBox, Element)

  // Holds the elements embedded in the text; they scroll with it.
  class TextBoxScrollRoot : public Element {
   public:
    explicit TextBoxScrollRoot(TextBox* box) : box_(box) {}
    void OnPaintChildren(const PaintParams& params) override;
    HitStatus HitTest(int x, int y) override;
    // Shifts the children by the scroll position: with the text scrolled to 5, x comes out as -5.
    void GetChildOffset(int& x, int& y) const override;

   private:
    TextBox* box_;
  };

  // Makes "<element ...>" tags live elements.
  class TextBoxContentFactory : public text::TextFragmentContentFactory {
   public:
    explicit TextBoxContentFactory(TextBox* box) : box_(box) {}
    std::unique_ptr<text::TextFragmentContent> CreateContent(const char* text, int length) override;

   private:
    TextBox* box_;
  };

  TextBox();
  ~TextBox() override;

  // The result tells whether the event was used. A Shortcut event names its command in ref_id, and
  // a command the mode forbids, such as cut in a read-only box, returns false.
  bool OnEvent(const Event& event) override;
  void OnPaint(const PaintParams& params) override;
  void OnPaintChildren(const PaintParams& params) override;
  void OnFontChanged() override;
  void OnAdded() override;
  void OnFocusChanged(bool focused) override;
  void OnResized(int old_w, int old_h) override;
  void LoadFromNode(InflateArgs& args) override;
  bool TestCustomSkinCondition(const SkinConditionProperty& property) override;
  // Children added through the container land in the scroll root, not directly in the box.
  Element* GetContentContainer() override { return &scroll_root_; }
  Element* GetScrollTarget() override { return &scroll_root_; }
  void ScrollTo(int x, int y) override;
  ScrollState GetScrollState() const override;
  std::string GetText() const override { return view_.GetText(); }
  void SetText(const char* text) override;
  // With an 18-pixel face a single-line box reports a maximum height of 18, and an empty
  // multi-line one prefers 90, which is five lines.
  PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;

  virtual std::string GetPlaceholderText() const { return placeholder_.GetText(); }
  virtual void SetPlaceholderText(const char* text) { placeholder_.SetText(text); }

  void SetMultiline(bool multiline);
  // The flag is read from the view itself, so there is no second copy in the box to keep in step.
  bool GetMultiline() const { return view_.HasFlag(text::kTextMultiline); }
  void SetWrapping(bool wrapping);
  bool GetWrapping() const { return view_.HasFlag(text::kTextWrapping); }
  void SetStyling(bool styling) { view_.SetFlag(text::kTextStyling, styling); }
  void SetReadOnly(bool read_only);
  bool GetReadOnly() const { return view_.HasFlag(text::kTextReadOnly); }
  void SetEditType(EditType type);
  EditType GetEditType() const { return edit_type_; }
  void SetAdaptToContent(bool adapt);
  Rect GetVisibleRect();

  text::TextView& view() { return view_; }
  ScrollBar& scroll_bar_x() { return scroll_bar_x_; }
  ScrollBar& scroll_bar_y() { return scroll_bar_y_; }

  // What the view asks.
  void OnTextChanged() override;
  bool OnEnterPressed() override { return false; }
  // The rectangle is ignored and the whole element is invalidated.
  void InvalidateRect(const Rect&) override { Invalidate(); }
  void DrawText(int x, int y, text::FontFace* face, const Color& color, const char* text, int length) override;
  void DrawRectOutline(const Rect& rect, const Color& color) override;
  void FillRect(const Rect& rect, const Color& color) override;
  void DrawSelectionBackground(const Rect& rect) override;
  void DrawSelectionForeground(const Rect& rect) override { DrawSelectionBackground(rect); }
  void DrawCaret(const Rect& rect) override;
  void ScrollBy(int dx, int dy) override;
  void UpdateScrollBars() override;
  void StartCaretBlink() override;
  void StopCaretBlink() override;
  void OnLineBreakPainted() override {}

  // Handles the "blink" and "selscroll" messages. Each is pending again after its tick for as long
  // as the box has focus or the selection drag goes on.
  void OnMessageReceived(Message* message) override;

  static void RegisterInflater();

 private:
  void ShowVerticalBarIfScrolling();
  bool RunCommand(NameId command);
  void OpenContextMenu(int x, int y);
  void AdoptComputedFont();

  ScrollBar scroll_bar_x_;
  ScrollBar scroll_bar_y_;
  Label placeholder_;
  EditType edit_type_ = EditType::Text;
  // The constructor only stores the pointer, which matters because the box is still being built at
  // this point.
  TextBoxScrollRoot scroll_root_{this};
  TextBoxContentFactory content_factory_{this};
  // Members are destroyed in reverse order, so the view goes first, while the scroll root and the
  // content factory still exist.
  text::TextView view_;
  bool adapt_to_content_ = false;
  int virtual_width_ = 250;
};

// An element embedded in a styled text, centred on its line.
class TextFragmentContentElement : public text::TextFragmentContent {
 public:
  explicit TextFragmentContentElement(Element* element) : element_(element) {}
  ~TextFragmentContentElement() override;

  void SetPosition(int x, int y) override;
  int GetWidth(text::FontFace* face, text::TextFragment* fragment) override;
  int GetHeight(text::FontFace* face, text::TextFragment* fragment) override;
  int GetBaseline(text::FontFace* face, text::TextFragment* fragment) override;
  Element* element() const { return element_; }

 private:
  Element* element_;
};

}  // namespace vlq::elements
