/*
 * Drives a text view through long random sequences of edits and checks its block structure after
 * each step. Step makes one change picked by a seeded generator and describes it, and ModelHolds
 * walks the blocks and compares offsets, lengths and heights with the rules. A run then undoes the
 * recorded edits and redoes them, expecting the first and the last text again. Each run starts
 * with a fresh view and its own seed, so it does not depend on the runs before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "vlq/text/text_view.h"
#include "vlq/text/text_view_test_support.h"
#include "vlq/util/clipboard.h"
#include "vlq/util/utf8.h"

namespace vlq::text {
namespace {

using testing_support::TextViewTest;

// The bytes of a block's closing line break: 2 for CR LF, 1 for CR or LF,
// 0 when the block has none.
size_t FinalBreak(const std::string& text) {
  size_t n = text.size();
  // CR LF is tested first, or its LF alone would count as a break of 1.
  if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n') return 2;
  return n >= 1 && IsLineBreakByte(text[n - 1]) ? 1 : 0;
}

class TextEditSequenceTest : public TextViewTest {
 protected:
  // Paste and copy steps leave text on the default clipboard, which outlives the view.
  void TearDown() override {
    util::Clipboard::GetDefaultBackend()->Clear();
    TextViewTest::TearDown();
  }

  // Answers 0 to n - 1, so n must not be 0. Callers drawing an offset pass length + 1 to include
  // the text's end.
  uint32_t Pick(uint32_t n) { return uint32_t(random_() % n); }

  // The paragraph model after any step: a line break only at a block's end,
  // every block but the last closed by one, one block in a single-line
  // view, fragments covering each block's bytes, blocks stacked without
  // gaps, the layout ending as many lines with a break as the text read
  // back has breaks, and the caret and the selection inside the text with
  // the caret never behind a line break.
  ::testing::AssertionResult ModelHolds() const {
    bool multiline = view->HasFlag(kTextMultiline);
    if (!multiline && CountBlocks() != 1) return ::testing::AssertionFailure() << "single line has blocks";
    bool caret_seen = false, start_seen = false, stop_seen = false;
    int32_t y = 0;
    for (TextBlock* block = view->GetFirstBlock(); block; block = block->Next()) {
      const std::string& text = block->text;
      size_t closing = FinalBreak(text);
      // Leaves out the closing break: in "ab\r\n" it checks the bytes 0 and 1. A NUL fails too,
      // since it ends input and must not be stored.
      for (size_t i = 0; i + closing < text.size(); ++i) {
        if (IsLineBreakByte(text[i]) || text[i] == 0) {
          return ::testing::AssertionFailure() << "break inside block \"" << text << "\"";
        }
      }
      if (block->Next() && closing == 0) return ::testing::AssertionFailure() << "open block \"" << text << "\"";
      uint32_t offset = 0;
      for (TextFragment* f = block->fragments.GetFirst(); f; f = f->GetNext()) {
        if (f->offset != offset) return ::testing::AssertionFailure() << "fragment gap in \"" << text << "\"";
        offset += f->length;
      }
      if (offset != text.size()) return ::testing::AssertionFailure() << "fragments miss bytes of \"" << text << "\"";
      // y sums the heights so far, so a block not restacked after a change above it fails here.
      // The full sum must equal the content height below.
      if (block->ypos != y) return ::testing::AssertionFailure() << "block at y " << block->ypos << ", not " << y;
      y += block->height;
      const TextOffset& caret = view->caret.pos;
      // Compares pointers without following them, so a caret left in a deleted block shows up as
      // one that was not seen.
      if (caret.block == block) {
        caret_seen = true;
        // The caret may stand right before the break: at most 4 - 2 = 2 in "ab\r\n".
        if (caret.offset > text.size() - closing) {
          return ::testing::AssertionFailure() << "caret " << caret.offset << " behind the break of \"" << text << "\"";
        }
      }
      const Selection& selection = view->selection;
      if (selection.start.block == block) start_seen = selection.start.offset <= text.size();
      if (selection.stop.block == block) stop_seen = selection.stop.offset <= text.size();
    }
    if (!caret_seen) return ::testing::AssertionFailure() << "caret outside the text";
    if (view->selection.IsSelected() && !(start_seen && stop_seen)) {
      return ::testing::AssertionFailure() << "selection outside the text";
    }
    if (view->GetContentHeight() != y) return ::testing::AssertionFailure() << "content height";
    size_t breaks = CountBreaks(view->GetText()), closed = CountClosedLines();
    if (closed != breaks) {
      return ::testing::AssertionFailure() << closed << " lines closed by a break, the text has " << breaks;
    }
    return ::testing::AssertionSuccess();
  }

  // One random edit, move, selection or undo step; answers what it did.
  std::string Step() {
    // Covers empty text, breaks alone and inside text, halves that can complete a CR LF,
    // characters of one to four bytes, and markup.
    static const char* const kTexts[] = {"",     "x",    "ab cd",    "\r\n",         "\n",
                                         "\r",   "p\r\nq", "1\n2\n3",  "\n\n",           "\nz",
                                         "y\r",  "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\t",
                                         "<u>w</u>"};
    static const uint32_t kChars[] = {'a', 'b', ' ', '.', '\r', '\n', 0xE9, 0x20AC, 0x1F600};
    static const SpecialKey kKeysPool[] = {
        SpecialKey::Backspace, SpecialKey::Delete, SpecialKey::Left,   SpecialKey::Right,
        SpecialKey::Up,        SpecialKey::Down,   SpecialKey::Home,   SpecialKey::End,
        SpecialKey::PageUp,    SpecialKey::PageDown, SpecialKey::Enter, SpecialKey::Tab,
    };
    size_t length = view->GetText().size();
    // Of ten draws, typing and keys get two each and the other six actions one.
    switch (Pick(10)) {
      case 0:
      case 1: {
        uint32_t c = kChars[Pick(std::size(kChars))];
        view->HandleKeyDown(c, SpecialKey::None, kModifierNone);
        return "type " + std::to_string(c);
      }
      case 2:
      case 3: {
        SpecialKey key = kKeysPool[Pick(std::size(kKeysPool))];
        uint32_t modifiers = Pick(4);
        view->HandleKeyDown(0, key, modifiers);
        return "key " + std::to_string(int(key)) + " mods " + std::to_string(modifiers);
      }
      case 4: {
        const char* text = kTexts[Pick(std::size(kTexts))];
        if (Pick(2)) {
          view->InsertText(text);
        } else {
          util::Clipboard::SetText(text);
          view->PasteClipboard();
        }
        return std::string("insert \"") + text + "\"";
      }
      case 5:
        view->undo.Undo(view.get());
        return "undo";
      case 6:
        view->undo.Redo(view.get());
        return "redo";
      case 7: {
        size_t a = Pick(uint32_t(length + 1)), b = Pick(uint32_t(length + 1));
        view->selection.SelectRange(a, b);
        // Otherwise the selection stays, so later steps can type over it or extend it.
        if (Pick(2)) {
          view->CopySelection();
          view->selection.RemoveContent();
        }
        return "select " + std::to_string(a) + ".." + std::to_string(b);
      }
      case 8: {
        int x = int(Pick(120)), y = int(Pick(120)), x2 = int(Pick(120)), y2 = int(Pick(120));
        int clicks = int(Pick(2)) + 1;
        view->HandlePointerDown(x, y, clicks);
        view->HandlePointerMove(x2, y2);
        // The release is needed: while a pointer selection is open, HandleKeyDown refuses keys.
        view->HandlePointerUp(x2, y2);
        return "drag " + std::to_string(clicks);
      }
      default: {
        size_t at = Pick(uint32_t(length + 1));
        // Snaps, because an unsnapped offset could stand behind a break, which ModelHolds rejects.
        view->caret.PlaceAtGlobalOffset(at, true);
        return "caret " + std::to_string(at);
      }
    }
  }

  std::mt19937 random_;
};

TEST_F(TextEditSequenceTest, RandomEditsKeepTheParagraphModel) {
  struct Setting {
    uint32_t flags;
    bool crlf;
  };
  const Setting settings[] = {
      {kTextMultiline, true},
      {kTextMultiline | kTextWrapping, true},
      {kTextMultiline | kTextStyling, true},
      {kTextMultiline, false},
      {0, true},
  };
  // Many short runs find more than a few long ones: each ends with a whole
  // undo and redo.
  constexpr uint32_t kRuns = 30;
  constexpr int kSteps = 3000;
  for (uint32_t seed = 1; seed <= kRuns; ++seed) {
    // Seeds 1 to 30 over five settings give each setting six runs; seed 1 takes the second entry.
    const Setting& setting = settings[seed % std::size(settings)];
    Fresh();
    // Makes a failing run repeatable from the seed in its message.
    random_.seed(seed);
    view->SetFlag(kTextCrLf, setting.crlf);
    Make(setting.flags, "ab\r\ncd\nef", 60, 40);
    // Read back from the view, as a single-line view may hold less than it was given.
    std::string first = view->GetText();
    for (int step = 0; step < kSteps; ++step) {
      std::string what = Step();
      ASSERT_TRUE(ModelHolds()) << "seed " << seed << " step " << step << ": " << what;
    }
    // Every recorded edit undoes back to the first text and redoes to the
    // last one.
    std::string last = view->GetText();
    // Counted before undoing, because redos may already hold edits undone by random steps. With 5
    // undos and 2 redos left, five undo calls make 7 redos, and just five redo calls lead back to
    // the last text.
    size_t recorded = view->undo.undos.size();
    while (!view->undo.undos.empty()) {
      view->undo.Undo(view.get());
      ASSERT_TRUE(ModelHolds()) << "seed " << seed << " undoing";
    }
    EXPECT_EQ(view->GetText(), first) << "seed " << seed;
    for (size_t i = 0; i < recorded; ++i) {
      view->undo.Redo(view.get());
      ASSERT_TRUE(ModelHolds()) << "seed " << seed << " redoing";
    }
    EXPECT_EQ(view->GetText(), last) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vlq::text
