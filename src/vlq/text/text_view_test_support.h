#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vlq/text/font.h"
#include "vlq/text/text_view.h"

namespace vlq::text::testing_support {

// Records what a text view asks of its owner.
class RecordingTextViewListener : public TextViewListener {
 public:
  struct Text {
    int x, y;
    Color color;
    std::string bytes;
  };

  void OnTextChanged() override { ++text_changes; }
  bool OnEnterPressed() override {
    ++enter_presses;
    return consume_enter;
  }
  void InvalidateRect(const Rect& rect) override { invalidated.push_back(rect); }
  void DrawText(int x, int y, FontFace*, const Color& color, const char* text, int length) override {
    texts.push_back(Text{x, y, color, length < 0 ? std::string(text) : std::string(text, size_t(length))});
  }
  void DrawRectOutline(const Rect&, const Color&) override {}
  void FillRect(const Rect& rect, const Color& color) override { fills.push_back({rect, color}); }
  void DrawSelectionBackground(const Rect& rect) override { selections.push_back(rect); }
  void DrawSelectionForeground(const Rect&) override {}
  void DrawCaret(const Rect& rect) override { carets.push_back(rect); }
  void ScrollBy(int dx, int dy) override {
    scrolled_x += dx;
    scrolled_y += dy;
  }
  void UpdateScrollBars() override { ++scroll_bar_updates; }
  void StartCaretBlink() override { ++blink_starts; }
  void StopCaretBlink() override { ++blink_stops; }
  void OnLineBreakPainted() override { ++line_breaks_painted; }

  void ClearPaint() {
    texts.clear();
    fills.clear();
    selections.clear();
    carets.clear();
  }

  bool consume_enter = false;
  int text_changes = 0, enter_presses = 0, scroll_bar_updates = 0;
  int blink_starts = 0, blink_stops = 0, line_breaks_painted = 0;
  int scrolled_x = 0, scrolled_y = 0;
  std::vector<Rect> invalidated, selections, carets;
  std::vector<Text> texts;
  std::vector<std::pair<Rect, Color>> fills;
};

// A view over the test face at 18 px: every glyph is 7 px wide, lines are
// 18 px high with an ascent of 14.
class TextViewTest : public ::testing::Test {
 protected:
  static constexpr int kGlyph = 7;
  static constexpr int kLine = 18;

  void SetUp() override {
    SetFontManager(&fonts);
    fonts.LoadFace(kSpec);
    fonts.SetDefaultFontSpec(kSpec);
    Fresh();
  }
  // A new view, for each case of a table.
  void Fresh() {
    view.reset();
    listener = RecordingTextViewListener();
    view = std::make_unique<TextView>();
    view->SetListener(&listener);
  }
  void TearDown() override {
    view.reset();
    SetFontManager(nullptr);
  }

  void Make(uint32_t flags, const std::string& text, int width = 700, int height = 180) {
    view->SetFlag(flags, true);
    view->SetLayoutSize(width, height, false);
    view->SetText(text.data(), int64_t(text.size()));
  }

  int CountBlocks() const { return int(view->blocks.CountEntries()); }

  // The line breaks of a text: CR LF is one, a lone CR or LF one each.
  static size_t CountBreaks(const std::string& text) {
    size_t breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (!IsLineBreakByte(text[i])) continue;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++breaks;
    }
    return breaks;
  }

  // The laid-out lines that end in a line break: a break fragment ends its
  // line and is never followed on it. As many as the text read back has.
  size_t CountClosedLines() const {
    size_t closed = 0;
    for (TextBlock* block = view->GetFirstBlock(); block; block = block->Next()) {
      for (TextFragment* f = block->fragments.GetFirst(); f; f = f->GetNext()) closed += f->IsBreak();
    }
    return closed;
  }

  // Each line as "x:text", x being that of its first fragment.
  std::vector<std::string> LineTexts() const {
    std::vector<std::string> lines;
    for (TextBlock* block = view->GetFirstBlock(); block; block = block->Next()) {
      int line_y = -1;
      for (TextFragment* f = block->fragments.GetFirst(); f; f = f->GetNext()) {
        if (f->line_y != line_y) {
          line_y = f->line_y;
          lines.push_back(std::to_string(f->x) + ":");
        }
        lines.back().append(f->Str(), f->length);
      }
    }
    return lines;
  }

  static constexpr FontSpec kSpec{NameId(0u), 18};
  FontManager fonts;
  RecordingTextViewListener listener;
  std::unique_ptr<TextView> view;
};

}  // namespace vlq::text::testing_support
