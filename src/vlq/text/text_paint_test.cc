#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlq/text/text_view.h"
#include "vlq/text/text_view_test_support.h"

namespace vlq::text {
namespace {

using testing_support::TextViewTest;

// The base colour differs from both tag colours, so a recorded colour tells which style was
// current.
constexpr Color kInk(1, 2, 3);
constexpr Color kRed(0xFF, 0, 0);
constexpr Color kGreen(0, 0xFF, 0);

class TextPaintTest : public TextViewTest {
 protected:
  void Paint() {
    listener.ClearPaint();
    view->Paint(Rect(0, 0, view->GetLayoutWidth(), view->GetLayoutHeight()), kSpec, kInk);
  }

  // Drawn texts as "bytes@x,y".
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& t : listener.texts) {
      texts.push_back(t.bytes + "@" + std::to_string(t.x) + "," + std::to_string(t.y));
    }
    return texts;
  }

  // One colour for each text drawn, in drawing order. Tags and breaks draw no text here, so they
  // add none.
  std::vector<Color> TextColors() const {
    std::vector<Color> colors;
    for (const auto& t : listener.texts) colors.push_back(t.color);
    return colors;
  }
};

TEST_F(TextPaintTest, ColourTagsCarryAcrossLines) {
  struct Case {
    const char* text;
    std::vector<Color> colors;
  };
  // A colour lasts over a line break until it is closed, or to the end when it is not. In the last
  // case the inner closing tag returns to green, the outer one to the base colour.
  const Case cases[] = {
      {"a<color #ff0000>b\nc</>d", {kInk, kRed, kRed, kInk}},
      {"<color #00ff00>a\nb", {kGreen, kGreen}},
      {"<color #00ff00>a<color #ff0000>b</>c</>d", {kGreen, kRed, kGreen, kInk}},
  };
  for (const Case& c : cases) {
    Fresh();
    Make(kTextMultiline | kTextStyling, c.text);
    Paint();
    EXPECT_EQ(TextColors(), c.colors) << c.text;
  }
}

TEST_F(TextPaintTest, UnderlineBelowTheBaseline) {
  Make(kTextMultiline | kTextStyling, "<u>ab</u> c");
  Paint();
  ASSERT_EQ(listener.fills.size(), 1u);
  // The two underlined letters are 14 wide, the line lies one pixel under the baseline at 14, and
  // 18 / 16 gives a thickness of 1.
  EXPECT_EQ(listener.fills[0].first, Rect(0, 15, 14, 1));
  EXPECT_EQ(listener.fills[0].second, kInk);
}

TEST_F(TextPaintTest, RuleSpansTheLayoutWidth) {
  Make(kTextMultiline | kTextStyling, "a\n<hr>\nb", 70);
  Paint();
  ASSERT_EQ(listener.fills.size(), 1u);
  // On the line of its break, sitting on the baseline.
  EXPECT_EQ(listener.fills[0].first, Rect(0, kLine + 14 - 2, 70, 2));
  // The rule shares a line with its break, and that line keeps the full 18 pixels, so "b" starts
  // at 36.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a@0,0", "b@0,36"}));
}

TEST_F(TextPaintTest, PasswordDrawsOneMarkerPerCharacter) {
  // The middle character takes two bytes but gets one marker.
  Make(kTextPassword, "a\xC3\xA9z");
  Paint();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"?@0,0", "?@7,0", "?@14,0"}));
}

TEST_F(TextPaintTest, WhitespaceMarkers) {
  Make(kTextMultiline, "a b\tc\nd");
  Paint();
  // "a b" ends at 21 and the tab reaches the stop at 28. Blank, tab and break take their places
  // without being drawn.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a@0,0", "b@14,0", "c@28,0", "d@0,18"}));
  EXPECT_EQ(listener.line_breaks_painted, 1);
  view->SetFlag(kTextShowWhitespace, true);
  Paint();
  // The break's marker comes right after "c", at 28 + 7.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a@0,0", "\xC2\xB7@7,0", "b@14,0", "?@21,0", "c@28,0", "?@35,0",
                                               "d@0,18"}));
}

TEST_F(TextPaintTest, SelectionRectangles) {
  struct Case {
    const char* text;
    size_t from, to;
    std::vector<Rect> rects;
  };
  // A selected break adds 8 pixels, so "abc" with its break is 21 + 8 = 29 wide. Rectangles of
  // equal width on neighbouring lines are joined, while a last line without a break stays separate
  // at 21.
  const Case cases[] = {
      // Three equal lines: one rectangle.
      {"abc\ndef\nghi\n", 0, 12, {{0, 0, 29, 54}}},
      {"abc\ndef\nghi", 0, 11, {{0, 0, 29, 36}, {0, 36, 21, 18}}},
      // A selected empty line shows its 8-pixel break.
      {"a\n\nb", 1, 3, {{7, 0, 8, 18}, {0, 18, 8, 18}}},
      {"abcdef", 2, 4, {{14, 0, 14, 18}}},
  };
  for (const Case& c : cases) {
    Fresh();
    Make(kTextMultiline, c.text);
    view->selection.SelectRange(c.from, c.to);
    Paint();
    EXPECT_EQ(listener.selections, c.rects) << c.text;
  }
}

TEST_F(TextPaintTest, OnlyVisibleBlocksPaint) {
  Make(kTextMultiline, "a\nb\nc\nd", 70, 30);
  view->SetScrollPosition(0, 20);
  EXPECT_EQ(view->GetScrollY(), 20);
  // The listener gets the old position minus the new one, so scrolling down by 20 reports -20.
  EXPECT_EQ(listener.scrolled_y, -20);
  Paint();
  // The first block ends at 18, above the view's top at 20. The last starts at 54, which is 34 in
  // the view and below its height of 30.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"b@0,-2", "c@0,16"}));
}

TEST_F(TextPaintTest, CaretWhileVisibleOrSelecting) {
  Make(kTextMultiline, "abc");
  view->caret.PlaceAtGlobalOffset(2, false);
  Paint();
  // Placing the caret does not show it; focus does.
  EXPECT_TRUE(listener.carets.empty());
  view->SetFocused(true);
  EXPECT_EQ(listener.blink_starts, 1);
  Paint();
  EXPECT_EQ(listener.carets, (std::vector<Rect>{{14, 0, 2, 18}}));
  view->SetFocused(false);
  EXPECT_EQ(listener.blink_stops, 1);
  view->HandlePointerDown(7, 5, 1);
  Paint();
  // The view has lost focus, yet the press begins a selection, and that is enough for the caret to
  // be drawn.
  EXPECT_EQ(listener.carets, (std::vector<Rect>{{7, 0, 2, 18}}));
}

}  // namespace
}  // namespace vlq::text
