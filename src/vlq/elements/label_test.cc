#include "vlq/elements/label.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vlq/elements/check_box.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

class LabelTest : public ::testing::Test {
 protected:
  text::FontFace* Face() { return world.fonts.GetFontFace(world.fonts.GetTestFontSpec()); }
  int Glyph() { return Face()->GetStringWidth("a"); }
  // The left edge of everything drawn since the last call.
  int DrawnLeft() {
    world.renderer.FlushBatch();
    float left = 1e9f;
    for (const auto& batch : world.renderer.batches) {
      for (const auto& vertex : batch.vertices) left = std::min(left, vertex.x);
    }
    world.renderer.batches.clear();
    return int(left);
  }

  testing::WidgetWorld world;
};

TEST_F(LabelTest, EllipsisKeepsWholeCharacters) {
  const int g = Glyph();
  struct Case {
    const char* text;
    int width_in_glyphs;
    size_t kept_bytes;
  };
  const Case cases[] = {
      {"abcdef", 7, 4},
      {"abcdef", 3, 0},
      {"abcdef", 2, 0},  // Not even "..." fits: nothing before it.
      {"a\xC3\xA9" "bc", 5, 3},
      {"a\xC3\xA9" "bc", 4, 1},  // The cut never falls inside the two-byte character.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " in " << c.width_in_glyphs);
    EXPECT_EQ(FitBeforeEllipsis(Face(), c.text, 3 * g, c.width_in_glyphs * g), c.kept_bytes);
  }
}

TEST_F(LabelTest, AlignmentPlacesTextAndCutsFromThere) {
  const int g = Glyph();
  struct Case {
    TextAlign align;
    const char* text;
    int left;  // Relative to the label's x of 100.
  };
  const Case cases[] = {
      {TextAlign::Left, "ab", 0},
      {TextAlign::Center, "ab", 4 * g},  // 10 glyphs wide, 2 of text.
      {TextAlign::Right, "ab", 8 * g},
      {TextAlign::Right, "abcdefghijkl", -2 * g},  // Wider than the label: starts left of it.
      {TextAlign::Center, "abcdefghijkl", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label label;
    label.SetTextAlign(c.align);
    label.SetText(c.text);
    label.PaintText(Rect(100, 0, 10 * g, 20), Color(255, 255, 255));
    EXPECT_EQ(DrawnLeft(), 100 + c.left);
  }
}

TEST_F(LabelTest, SizeFollowsTextAndSqueezable) {
  auto* label = util::SafeCast<Label>(world.Inflate("Label: text: abc, text-align: right"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetTextAlign(), TextAlign::Right);
  PreferredSize size = label->GetPreferredSize();
  EXPECT_EQ(size.min_w, 3 * Glyph());
  EXPECT_EQ(size.max_h, Face()->GetHeight());
  label->SetText("abcd");
  EXPECT_EQ(label->GetPreferredSize().pref_w, 4 * Glyph()) << "a new text is measured again";
  label->SetSqueezable(true);
  EXPECT_EQ(label->GetPreferredSize().min_w, 0);
}

TEST_F(LabelTest, LabelContainerPassesPressesToItsContent) {
  auto* container = world.Inflate("LabelContainer: text: Check\n\tCheckBox\n");
  ASSERT_NE(container, nullptr);
  container->SetRect(Rect(0, 0, 300, 40));
  world.Frame();
  Element* layout = container->GetContentContainer();
  auto* check = util::SafeCast<CheckBox>(layout->GetFirstChild());
  ASSERT_NE(check, nullptr) << "inflated children go before the label";
  Element* label = layout->GetLastChild();
  int x = label->GetRect().x + 2, y = label->GetRect().y + 2;
  world.root.FeedPointerDown(x, y, 1, 0);
  EXPECT_TRUE(check->GetState(ElementState::Pressed));
  world.root.FeedPointerUp(x, y, 0);
  EXPECT_FALSE(check->GetState(ElementState::Pressed));
  EXPECT_EQ(check->GetValue(), 1);
  EXPECT_EQ(Element::focused_element, check) << "focusable content takes the focus";
}

// A label container whose content is a label container again: a press on
// either label or on the check box reaches the check box once, and events
// the check box leaves alone (a move) no longer come back up to be passed
// on to the content without end.
TEST_F(LabelTest, NestedLabelContainersPassEventsOnOnce) {
  Element* outer = world.Inflate("LabelContainer: text: Outer\n\tLabelContainer: text: Inner\n\t\tCheckBox\n");
  ASSERT_NE(outer, nullptr);
  outer->SetRect(Rect(0, 0, 300, 40));
  world.Frame();
  Element* inner = outer->GetContentContainer()->GetFirstChild();
  ASSERT_NE(inner, nullptr);
  auto* check = util::SafeCast<CheckBox>(inner->GetContentContainer()->GetFirstChild());
  ASSERT_NE(check, nullptr);
  Element* const targets[] = {outer->GetContentContainer()->GetLastChild(),
                              inner->GetContentContainer()->GetLastChild(), check};
  int expected = 0;
  for (Element* target : targets) {
    int x = target->GetRect().w / 2, y = target->GetRect().h / 2;
    target->LocalToRoot(x, y);
    world.root.FeedPointerMove(x, y, 0);
    world.Click(x, y);
    expected = 1 - expected;
    EXPECT_EQ(check->GetValue(), expected) << target->GetTypeName();
  }
}

}  // namespace
}  // namespace vlq::elements
