/*
 * Checks how text is split into blocks and fragments, wrapped, aligned and measured, and how caret
 * and scrolling follow. The tests build a view with Make from flags, text and often a layout
 * width, then compare blocks, fragments, or lines written as x, a colon and the text. The expected
 * pixels rest on glyphs 7 wide, so a width of 70 holds ten characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlq/text/text_view.h"
#include "vlq/text/text_view_test_support.h"

namespace vlq::text {
namespace {

using testing_support::TextViewTest;
using Lines = std::vector<std::string>;

// Even without text there is a block with a fragment, so the caret has a place to stand.
TEST_F(TextViewTest, EmptyTextHasOneEmptyFragment) {
  Make(kTextMultiline, "");
  ASSERT_EQ(CountBlocks(), 1);
  TextBlock* block = view->GetFirstBlock();
  ASSERT_EQ(block->fragments.CountEntries(), 1u);
  EXPECT_EQ(block->fragments.GetFirst()->length, 0u);
  EXPECT_EQ(view->caret.pos.block, block);
  EXPECT_EQ(view->caret.pos.offset, 0u);
  // SetText returns before OnTextChanged when there are no bytes to insert.
  EXPECT_EQ(listener.text_changes, 0);
  EXPECT_TRUE(view->IsEmpty());
}

TEST_F(TextViewTest, LineBreaksSplitBlocks) {
  struct Case {
    uint32_t flags;
    const char* text;
    std::vector<std::string> blocks;
  };
  // A break stays at the end of its block, and a carriage return with line feed counts as one.
  // Without kTextMultiline the text from the first break on is dropped. A break at the very end
  // opens no further block.
  const Case cases[] = {
      {kTextMultiline, "a\r\nb", {"a\r\n", "b"}},
      {0, "a\r\nb", {"a"}},
      {kTextMultiline, "a\nb\rc\r\n\nd", {"a\n", "b\r", "c\r\n", "\n", "d"}},
      {kTextMultiline, "ab\n", {"ab\n"}},
  };
  for (const Case& c : cases) {
    // Starts from a new view, so that no case depends on the one before.
    Fresh();
    Make(c.flags, c.text);
    std::vector<std::string> blocks;
    for (TextBlock* b = view->GetFirstBlock(); b; b = b->Next()) blocks.push_back(b->text);
    EXPECT_EQ(blocks, c.blocks) << c.text;
  }
}

TEST_F(TextViewTest, WrapsAtBreakPositions) {
  struct Case {
    const char* text;
    int width;
    Lines lines;
  };
  // In the first case "aaa bbb ccc" needs 77 pixels, so the last word moves down while the blank
  // before it stays above. The dash and its blank take 14 pixels, which is the indent of the lines
  // that follow.
  const Case cases[] = {
      {"aaa bbb ccc", 70, {"0:aaa bbb ", "0:ccc"}},
      // Too long a word stays on its line, with what follows up to a break.
      {"abcdefghijklm xy", 70, {"0:abcdefghijklm ", "0:xy"}},
      // No break after an opening bracket, none before a closing one.
      {"aa (bb)", 35, {"0:aa ", "0:(bb)"}},
      {"aa bb!", 35, {"0:aa ", "0:bb!"}},
      // Hanging indent under a dash and a blank, and under a bullet.
      {"- item text here", 70, {"0:- item ", "14:text ", "14:here"}},
      {"\xE2\x80\xA2 aa bb cc dd", 70, {"0:\xE2\x80\xA2 aa bb ", "14:cc dd"}},
  };
  for (const Case& c : cases) {
    Fresh();
    Make(kTextMultiline | kTextWrapping, c.text, c.width);
    EXPECT_EQ(LineTexts(), c.lines) << c.text;
  }
}

TEST_F(TextViewTest, LongWordWidensTheContent) {
  Make(kTextMultiline | kTextWrapping, "abcdefghijklm", 70);
  // Nothing in the word allows a break, so its 91 pixels count although the layout is 70 wide.
  EXPECT_EQ(view->GetContentWidth(), 13 * kGlyph);
}

TEST_F(TextViewTest, TabsReachTheNextStop) {
  Make(kTextMultiline, "\tx");
  TextFragment* tab = view->GetFirstBlock()->fragments.GetFirst();
  EXPECT_EQ(tab->GetWidth(view->GetFont()), 28);
  EXPECT_EQ(tab->GetNext()->x, 28);
  // The width is worked out from x when asked: the next stop after 30 is 56, 26 pixels away.
  tab->x = 30;
  EXPECT_EQ(tab->GetWidth(view->GetFont()), 26);
}

TEST_F(TextViewTest, AlignmentOffsetsLines) {
  Make(kTextMultiline, "abc", 70);
  TextBlock* block = view->GetFirstBlock();
  block->align = TextAlign::Right;
  // Setting align moves nothing until the block is laid out. The text is 21 wide, so right
  // alignment leaves 49 before it.
  block->Layout(false, false);
  EXPECT_EQ(LineTexts(), Lines{"49:abc"});
  view->SetAlignCentered();
  // Half of the spare 49 pixels, rounded down. SetAlignCentered lays out the caret's block itself.
  EXPECT_EQ(LineTexts(), Lines{"24:abc"});
  EXPECT_EQ(view->GetDefaultAlign(), TextAlign::Center);
}

TEST_F(TextViewTest, ContentWidthShrinksLazily) {
  Make(kTextMultiline, "aaaaaa\nbb");
  EXPECT_EQ(view->GetContentWidth(), 6 * kGlyph);
  // Removes the widest line, so the content width should fall from 42 to 14.
  view->selection.SelectRange(0, 6);
  view->selection.RemoveContent();
  EXPECT_EQ(view->GetText(), "\nbb");
  EXPECT_TRUE(view->HasFlag(kTextContentWidthDirty));
  // The old width stands while the flag is set, because finding the new one means walking the
  // blocks. SetScrollPosition does that walk even when the position stays the same.
  EXPECT_EQ(view->GetContentWidth(), 6 * kGlyph);
  view->SetScrollPosition(0, 0);
  EXPECT_FALSE(view->HasFlag(kTextContentWidthDirty));
  EXPECT_EQ(view->GetContentWidth(), 2 * kGlyph);
}

TEST_F(TextViewTest, UnknownTagStaysText) {
  Make(kTextMultiline | kTextStyling, "<color #f00>ab <word> cd");
  TextFragment* tag = view->GetFirstBlock()->fragments.GetFirst();
  ASSERT_NE(tag->content, nullptr);
  EXPECT_EQ(tag->GetWidth(view->GetFont()), 0);
  EXPECT_EQ(tag->GetNext()->x, 0);
  // The colour tag takes 12 bytes and "ab " three more, so offset 16 lies inside the unknown tag,
  // which starts at 15.
  TextFragment* word = view->GetFirstBlock()->FragmentAtOffset(16, false);
  EXPECT_EQ(std::string(word->Str(), word->length), "<word>");
  EXPECT_EQ(word->content, nullptr);
  EXPECT_EQ(word->GetWidth(view->GetFont()), 6 * kGlyph);
}

// Offsets, widths and heights beyond 16 bits.
TEST_F(TextViewTest, HugeParagraphKeepsExactPlaces) {
  // Ends at exactly 70000 bytes, 7000 words of ten bytes with their blank, so each multiple of ten
  // starts a word.
  std::string text;
  while (text.size() < 70000) text += "aaaaaaaaa ";
  Make(kTextMultiline, text, 700, 180);
  TextBlock* block = view->GetFirstBlock();
  ASSERT_EQ(CountBlocks(), 1);
  EXPECT_EQ(block->line_width_max, 70000 * kGlyph);
  view->caret.PlaceAtGlobalOffset(70000, true);
  EXPECT_EQ(view->caret.x, 70000 * kGlyph);
  // End aims at x 32000, which lies inside so wide a line.
  view->caret.PlaceAtGlobalOffset(0, true);
  EXPECT_TRUE(view->HandleKeyDown(0, SpecialKey::End, kModifierNone));
  // Glyph 4571 starts at pixel 31997. The aim is 3 pixels into it, within its left half, so the
  // caret goes before it.
  EXPECT_EQ(view->caret.pos.offset, 32000u / kGlyph);
  view->caret.PlaceAtGlobalOffset(68000, true);
  EXPECT_EQ(view->caret.x, 68000 * kGlyph);
  view->InsertText("XY");
  EXPECT_EQ(view->GetText().substr(67998, 6), "a XYaa");
  EXPECT_EQ(view->caret.pos.offset, 68002u);
  EXPECT_EQ(view->caret.x, 68002 * kGlyph);
  // The inserted letters join the word after them, giving one fragment of 11 bytes.
  TextFragment* f = block->FragmentAtOffset(68001, false);
  EXPECT_EQ(f->offset, 68000u);
  EXPECT_EQ(std::string(f->Str(), f->length), "XYaaaaaaaaa");

  // Wrapped, one word a line: the block is far taller than 32767 px.
  view->SetFlag(kTextWrapping, true);
  view->SetLayoutSize(70, 180, false);
  // The word made longer by the insertion is 77 wide, but has no break inside, so it still takes
  // just one line.
  EXPECT_EQ(block->height, 7000 * kLine);
  EXPECT_EQ(view->GetContentHeight(), 7000 * kLine);
  view->caret.PlaceAtGlobalOffset(69995, true);
  EXPECT_EQ(view->caret.y, 6999 * kLine);
  EXPECT_TRUE(view->caret.Place(3, 6999 * kLine + 5));
  // 6999 lines of ten bytes and the two inserted ones come before the last line; x 3 falls in the
  // left half of its first glyph.
  EXPECT_EQ(view->caret.pos.offset, 69992u);
}

}  // namespace
}  // namespace vlq::text
