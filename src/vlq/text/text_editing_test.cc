/*
 * Checks editing through the calls that user input makes: keys, clipboard pastes and pointer
 * drags. The key table holds scripts that Play turns into key events, followed by checks of text,
 * caret, selection and both undo stacks. The paste tests build on the same fixture and compare the
 * number of blocks as well. Carets in the tables are global byte offsets, in which a CR LF counts
 * two. The key and paste tables start each case on a fresh view, while the pointer drags share one
 * because they leave the text alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "vlq/text/text_view.h"
#include "vlq/text/text_view_test_support.h"
#include "vlq/util/clipboard.h"
#include "vlq/util/utf8.h"

namespace vlq::text {
namespace {

using testing_support::TextViewTest;

struct NamedKey {
  const char* name;
  SpecialKey key;
};

// The names scripts may use in braces. Play looks them up after stripping the modifiers, so a name
// must not have a dash as its second character.
constexpr NamedKey kKeys[] = {
    {"BS", SpecialKey::Backspace}, {"DEL", SpecialKey::Delete}, {"L", SpecialKey::Left},
    {"R", SpecialKey::Right},      {"U", SpecialKey::Up},       {"D", SpecialKey::Down},
    {"HOME", SpecialKey::Home},    {"END", SpecialKey::End},    {"ENTER", SpecialKey::Enter},
    {"TAB", SpecialKey::Tab},
};

class TextEditingTest : public TextViewTest {
 protected:
  // Plays a script: text is typed, "{C-S-NAME}" presses a named key with
  // Ctrl and Shift, "{UNDO}" and "{REDO}" step the undo stack and "{PD}"
  // presses the pointer at the top-left corner. Answers the last key's
  // handled result.
  bool Play(const std::string& script) {
    // An empty script answers true. Undo, redo and the pointer press leave the last key's result
    // as it was.
    bool handled = true;
    for (size_t i = 0; i < script.size();) {
      if (script[i] != '{') {
        // DecodeAt moves i past the character it reads, so the loop has no step of its own, and a
        // character of several bytes is one key press.
        uint32_t c = utf8::DecodeAt(script.data(), i, script.size());
        handled = view->HandleKeyDown(c, SpecialKey::None, kModifierNone);
        continue;
      }
      // An opening brace starts a name and cannot be typed, and it needs its closing brace for i
      // to move on.
      size_t end = script.find('}', i);
      std::string name = script.substr(i + 1, end - i - 1);
      i = end + 1;
      if (name == "UNDO") {
        view->undo.Undo(view.get());
      } else if (name == "REDO") {
        view->undo.Redo(view.get());
      } else if (name == "PD") {
        view->HandlePointerDown(0, 0, 1);
      } else {
        uint32_t modifiers = 0;
        // Takes one modifier off the front per turn: "C-S-R" sets Ctrl, then Shift, and leaves
        // "R". A prefix other than C means Shift.
        for (; name.size() > 2 && name[1] == '-'; name.erase(0, 2)) {
          modifiers |= name[0] == 'C' ? kModifierCtrl : kModifierShift;
        }
        SpecialKey key = SpecialKey::None;
        for (const NamedKey& k : kKeys) {
          if (name == k.name) key = k.key;
        }
        // A misspelt name fails the test with that name instead of passing as a key that does
        // nothing.
        EXPECT_NE(key, SpecialKey::None) << name;
        handled = view->HandleKeyDown(0, key, modifiers);
      }
    }
    return handled;
  }
};

TEST_F(TextEditingTest, ScriptedKeys) {
  // The caret is a global offset set before the script runs. Selected, undos and redos describe
  // the view after it, and handled is the answer to the last key.
  struct Case {
    uint32_t flags;
    const char* text;
    size_t caret;
    const char* script;
    const char* result;
    size_t result_caret;
    const char* selected;
    size_t undos, redos;
    bool handled;
  };
  constexpr uint32_t kML = kTextMultiline;
  // In "ab\ncd" a caret at 3 starts behind the LF in the first block, so Backspace cuts the LF
  // there and the open block takes in "cd", which gives "abcd" and 2. Typing over a selection
  // counts two undo events, one for the removal and one for the insertion.
  const Case cases[] = {
      // A word and the spaces typed after it are one undo event.
      {kML, "", 0, "ab cd", "ab cd", 5, "", 2, 0, true},
      {kML, "", 0, "ab cd{UNDO}", "ab ", 3, "", 1, 1, true},
      {kML, "", 0, "ab cd{UNDO}{UNDO}", "", 0, "", 0, 2, true},
      {kML, "", 0, "ab cd{UNDO}{UNDO}{REDO}", "ab ", 3, "ab ", 1, 1, true},
      {kML, "abc def", 7, "{BS}", "abc de", 6, "", 1, 0, true},
      {kML, "abc def", 7, "{C-BS}", "abc ", 4, "", 1, 0, true},
      {kML, "abc def", 7, "{C-BS}{UNDO}", "abc def", 7, "def", 0, 1, true},
      {kML, "abc def", 0, "{DEL}", "bc def", 0, "", 1, 0, true},
      {kML, "abc def", 0, "{C-DEL}", "def", 0, "", 1, 0, true},
      {kML, "ab\ncd", 3, "{BS}", "abcd", 2, "", 1, 0, true},
      {kML, "abc def", 0, "{C-R}", "abc def", 4, "", 0, 0, true},
      {kML, "abc def", 0, "{C-R}{C-R}", "abc def", 7, "", 0, 0, true},
      {kML, "abc def", 7, "{C-L}", "abc def", 4, "", 0, 0, true},
      {kML, "a..b", 1, "{C-R}", "a..b", 3, "", 0, 0, true},
      // Up and Down aim at the column of the last horizontal move.
      {kML, "abcdef\nab\nabcdef", 5, "{D}", "abcdef\nab\nabcdef", 9, "", 0, 0, true},
      {kML, "abcdef\nab\nabcdef", 5, "{D}{D}", "abcdef\nab\nabcdef", 15, "", 0, 0, true},
      {kML, "abcdef\nab\nabcdef", 5, "{D}{D}{U}{U}", "abcdef\nab\nabcdef", 5, "", 0, 0, true},
      {kML, "abc\ndef", 5, "{HOME}", "abc\ndef", 4, "", 0, 0, true},
      {kML, "abc\ndef", 5, "{END}", "abc\ndef", 7, "", 0, 0, true},
      {kML, "abc\ndef", 1, "{END}", "abc\ndef", 3, "", 0, 0, true},
      {kML, "abc\ndef", 5, "{C-HOME}", "abc\ndef", 0, "", 0, 0, true},
      {kML, "abc\ndef", 0, "{C-END}", "abc\ndef", 7, "", 0, 0, true},
      {kML, "ab\r\ncd", 4, "{L}", "ab\r\ncd", 2, "", 0, 0, true},
      // Enter at the end of the last line doubles the break.
      {kML, "ab", 2, "{ENTER}", "ab\r\n\r\n", 4, "", 1, 0, true},
      {kML, "abcd", 2, "{ENTER}", "ab\r\ncd", 4, "", 1, 0, true},
      {kML, "abcd\nef", 2, "{ENTER}", "ab\r\ncd\nef", 4, "", 1, 0, true},
      // A LF right behind a lone CR completes its break, whether typed there
      // or left there by a removal; undo splits them again.
      {kML, "ab\rcd", 4, "{L}\nX", "ab\r\nXcd", 5, "", 2, 0, true},
      {kML, "ab\rX\ncd", 4, "{BS}", "ab\r\ncd", 2, "", 1, 0, true},
      {kML, "ab\rX\ncd", 4, "{BS}{UNDO}", "ab\rX\ncd", 4, "", 0, 1, true},
      {kML, "ab\r\n\ncd", 3, "{S-R}{DEL}", "ab\r\ncd", 2, "", 1, 0, true},
      {kML, "ab", 1, "{TAB}", "a\tb", 2, "", 1, 0, true},
      {kML, "abcd", 0, "{S-R}{S-R}", "abcd", 2, "ab", 0, 0, true},
      {kML, "abcd", 0, "{S-R}{S-R}x", "xcd", 1, "", 2, 0, true},
      // Removal across blocks, and its undo restoring every byte.
      {kML, "ab\ncd\nef", 1, "{S-D}{S-D}{DEL}", "af", 1, "", 1, 0, true},
      {kML, "ab\ncd\nef", 1, "{S-D}{S-D}{DEL}{UNDO}", "ab\ncd\nef", 7, "b\ncd\ne", 0, 1, true},
      {kML, "ab\ncd\nef", 1, "{S-D}{S-D}{DEL}{UNDO}{REDO}", "af", 1, "", 1, 0, true},
      // Editing keys in a read-only view bubble; moves still work.
      {kML | kTextReadOnly, "abc", 3, "{BS}", "abc", 3, "", 0, 0, false},
      {kML | kTextReadOnly, "abc", 3, "x", "abc", 3, "", 0, 0, false},
      {kML | kTextReadOnly, "abc", 3, "{L}", "abc", 2, "", 0, 0, true},
      // A single line takes neither Enter nor Tab.
      {0, "ab", 2, "{ENTER}", "ab", 2, "", 0, 0, false},
      {0, "ab", 2, "{TAB}", "ab", 2, "", 0, 0, false},
      {0, "ab", 2, "{S-TAB}", "ab", 2, "", 0, 0, false},
      // No key counts while the pointer selects.
      {kML, "ab", 2, "{PD}x", "ab", 0, "", 0, 0, false},
  };
  for (const Case& c : cases) {
    Fresh();
    Make(c.flags, c.text);
    // Unsnapped, so a case can start behind a break or between CR and LF, where caret keys do not
    // stop.
    view->caret.PlaceAtGlobalOffset(c.caret, false);
    // Placing does not set the wanted column; without this line Up and Down would aim at an older
    // one.
    view->caret.wanted_x = view->caret.x;
    bool handled = Play(c.script);
    std::string where = std::string(c.text) + " / " + c.script;
    EXPECT_EQ(view->GetText(), c.result) << where;
    EXPECT_EQ(CountClosedLines(), CountBreaks(view->GetText())) << where;
    EXPECT_EQ(view->caret.GetGlobalOffset(), c.result_caret) << where;
    EXPECT_EQ(view->selection.GetText(), c.selected) << where;
    EXPECT_EQ(view->undo.undos.size(), c.undos) << where;
    EXPECT_EQ(view->undo.redos.size(), c.redos) << where;
    EXPECT_EQ(handled, c.handled) << where;
  }
}

TEST_F(TextEditingTest, TextChangesAndEnterReachTheListener) {
  Make(0, "ab");
  EXPECT_EQ(listener.text_changes, 1);
  Play("x{L}");
  EXPECT_EQ(listener.text_changes, 2);
  listener.consume_enter = true;
  // A single-line view inserts nothing on Enter, so the true comes from the listener's answer.
  // With Ctrl the listener is not asked, and the key stays unhandled.
  EXPECT_TRUE(Play("{ENTER}"));
  EXPECT_EQ(listener.enter_presses, 1);
  EXPECT_FALSE(Play("{C-ENTER}"));
  EXPECT_EQ(listener.enter_presses, 1);
}

TEST_F(TextEditingTest, CtrlEightTogglesWhitespace) {
  // Read-only, because the toggle must also work where edits are refused.
  Make(kTextReadOnly, "ab");
  EXPECT_TRUE(view->HandleKeyDown('8', SpecialKey::None, kModifierCtrl));
  EXPECT_TRUE(view->HasFlag(kTextShowWhitespace));
  EXPECT_TRUE(view->HandleKeyDown('8', SpecialKey::None, kModifierCtrl));
  EXPECT_FALSE(view->HasFlag(kTextShowWhitespace));
}

class TextPasteTest : public TextEditingTest {
 protected:
  void TearDown() override {
    util::Clipboard::GetDefaultBackend()->Clear();
    TextEditingTest::TearDown();
  }
};

TEST_F(TextPasteTest, PastesLines) {
  // The clip is a std::string because one case has a NUL inside, which a C string would cut off
  // before the view sees it.
  struct Case {
    uint32_t flags;
    const char* text;
    size_t caret;
    std::string clip;
    const char* result;
    size_t result_caret;
    int blocks;
  };
  // The caret ends behind the pasted text: 2 + 3 = 5 for "X\nY" at 2 in "abcd", which becomes the
  // blocks "abX\n" and "Ycd". Where less is taken, the caret counts just that: a single-line view
  // stops at the first break and a NUL ends the paste, so both cases advance by 1.
  const Case cases[] = {
      {kTextMultiline, "abcd", 2, "X\nY", "abX\nYcd", 5, 2},
      {kTextMultiline, "ab", 2, "X\nY\nZ", "abX\nY\nZ", 7, 3},
      {kTextMultiline, "ab", 1, "X\r\nY", "aX\r\nYb", 5, 2},
      // A pasted line break goes to the start of the next line.
      {kTextMultiline, "abcd", 2, "X\n", "abX\ncd", 4, 2},
      {0, "ab", 2, "X\nY\nZ", "abX", 3, 1},
      // Behind the last block's break, and between CR and LF: each line
      // follows the one before it, whatever blocks the first split off.
      {kTextMultiline, "ab\r\n", 4, "X\nY", "ab\r\nX\nY", 7, 3},
      {kTextMultiline, "ab\r\ncd", 3, "X\nY", "ab\rX\nY\ncd", 6, 4},
      {kTextMultiline, "ab", 1, std::string("X\0Y\nZ", 5), "aXb", 2, 1},
      {kTextMultiline, "ab\r", 3, "\nX", "ab\r\nX", 5, 2},
  };
  for (const Case& c : cases) {
    Fresh();
    Make(c.flags, c.text);
    view->caret.PlaceAtGlobalOffset(c.caret, false);
    ASSERT_TRUE(util::Clipboard::SetText(c.clip));
    // Make has reported a change already, so the paste is measured from here. A paste of several
    // lines must report one change, not one per line.
    int changes = listener.text_changes;
    view->PasteClipboard();
    EXPECT_EQ(view->GetText(), c.result) << c.clip;
    EXPECT_EQ(view->caret.GetGlobalOffset(), c.result_caret) << c.clip;
    EXPECT_EQ(CountBlocks(), c.blocks) << c.clip;
    EXPECT_EQ(listener.text_changes, changes + 1) << c.clip;
  }
}

// An empty paste is no edit: undoing "it" must not leave the caret behind a
// block's line break, where typing would cut a paragraph in two.
TEST_F(TextPasteTest, EmptyPasteRecordsNothing) {
  Make(kTextMultiline, "ab\r\ncd");
  view->caret.PlaceAtGlobalOffset(4, true);
  ASSERT_TRUE(util::Clipboard::SetText(""));
  view->PasteClipboard();
  EXPECT_TRUE(view->undo.undos.empty());
  // With nothing recorded this must leave text and caret alone, so the X lands at the start of
  // "cd".
  view->undo.Undo(view.get());
  view->HandleKeyDown('X', SpecialKey::None, kModifierNone);
  EXPECT_EQ(view->GetText(), "ab\r\nXcd");
  EXPECT_EQ(CountBlocks(), 2);
}

TEST_F(TextPasteTest, CopyTakesTheSelectionUnlessPassword) {
  Make(kTextMultiline, "ab\ncd");
  view->selection.SelectRange(1, 4);
  view->CopySelection();
  EXPECT_EQ(util::Clipboard::GetText(), "b\nc");
  // Emptied so that text found below could come just from the copy that the password flag must
  // refuse.
  util::Clipboard::GetDefaultBackend()->Clear();
  view->SetFlag(kTextPassword, true);
  view->CopySelection();
  EXPECT_FALSE(util::Clipboard::HasText());
}

TEST_F(TextViewTest, NulEndsEveryInput) {
  Make(0, std::string("a\0b", 3));
  EXPECT_EQ(view->GetText(), "a");
  EXPECT_EQ(CountBlocks(), 1);
  view->SetFlag(kTextMultiline, true);
  view->caret.PlaceAtGlobalOffset(1, false);
  // The count says 4 bytes, but the NUL ends the text after "x". The view takes several lines
  // here, so reading on to the LF would show as a second block.
  view->InsertText("x\0\ny", 4);
  EXPECT_EQ(view->GetText(), "ax");
  EXPECT_EQ(CountBlocks(), 1);
}

TEST_F(TextViewTest, PointerSelection) {
  Make(kTextMultiline, "hello world foo");
  // One click selects characters: 7 to 35 are offsets 1 to 5, "ello", in either direction. Two
  // clicks widen the range to words: 50 to 10 is 7 back to 1, which grows to 12 and 0. Three
  // clicks act as one.
  struct Case {
    int clicks, down_x, move_x;
    const char* selected;
  };
  // Glyphs are 7 wide: x 10 is in "hello", 50 in "world", 100 in "foo".
  const Case cases[] = {
      {1, 7, 35, "ello"},
      {1, 35, 7, "ello"},
      {1, 10, 10, ""},
      {2, 10, 10, "hello "},
      {2, 50, 10, "hello world "},
      {2, 10, 100, "hello world foo"},
      {3, 7, 35, "ello"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(view->HandlePointerDown(c.down_x, 5, c.clicks));
    EXPECT_TRUE(view->HandlePointerMove(c.move_x, 5));
    EXPECT_TRUE(view->HandlePointerUp(c.move_x, 5));
    EXPECT_EQ(view->selection.GetText(), c.selected) << c.clicks << " " << c.down_x << " " << c.move_x;
    EXPECT_EQ(view->GetSelectState(), 0);
  }
  // After the release no pointer selection is open, so a move is refused.
  EXPECT_FALSE(view->HandlePointerMove(50, 5));
}

TEST_F(TextViewTest, RemovalAcrossBlocksMovesTheRestUp) {
  Make(kTextMultiline, "ab\ncd\nef\ngh");
  // Leaves "a" of the first block and "f\n" of the third, which join, and "gh" moves from the
  // fourth row to the second.
  view->selection.SelectRange(1, 7);
  view->selection.RemoveContent();
  EXPECT_EQ(view->GetText(), "af\ngh");
  ASSERT_EQ(CountBlocks(), 2);
  EXPECT_EQ(view->GetLastBlock()->ypos, kLine);
  EXPECT_EQ(view->GetContentHeight(), 2 * kLine);
}

TEST_F(TextViewTest, SelectRangeNormalizes) {
  Make(kTextMultiline, "ab\ncdef");
  // 5 is offset 2 in "cdef" and 2 is right before the LF, so the ends are swapped and the LF comes
  // along.
  view->selection.SelectRange(5, 2);
  EXPECT_EQ(view->selection.GetText(), "\ncd");
  view->selection.SelectRange(3, 3);
  EXPECT_FALSE(view->selection.IsSelected());
  // 99 lies past the 7 bytes, and the range is dropped rather than cut to the text's end.
  view->selection.SelectRange(1, 99);
  EXPECT_FALSE(view->selection.IsSelected());
}

}  // namespace
}  // namespace vlq::text
