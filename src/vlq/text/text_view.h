#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vlq/color.h"
#include "vlq/event.h"
#include "vlq/rect.h"
#include "vlq/text/font.h"
#include "vlq/text/text_fragment_content.h"
#include "vlq/util/intrusive_list.h"
#include "vlq/util/rect_region.h"

namespace vlq::text {

class TextBlock;
class TextView;

// What password mode shows for every character.
inline constexpr char kPasswordMarker[] = "?";

inline bool IsLineBreakByte(char c) { return c == '\r' || c == '\n'; }

enum class TextAlign : int32_t { Left = 0, Right = 1, Center = 2 };

enum TextViewFlags : uint32_t {
  kTextMultiline = 1 << 0,
  kTextStyling = 1 << 1,
  kTextReadOnly = 1 << 2,
  kTextSelection = 1 << 3,
  kTextShowWhitespace = 1 << 4,
  kTextPassword = 1 << 5,
  kTextWrapping = 1 << 6,
  kTextCrLf = 1 << 7,
  kTextContentWidthDirty = 1 << 8,
};

// What the view asks of its owner: repaints, drawing and scrolling. All
// coordinates are in the visible area.
class TextViewListener {
 public:
  virtual ~TextViewListener() = default;
  virtual void OnTextChanged() = 0;
  // True when the owner consumed Enter.
  virtual bool OnEnterPressed() = 0;
  virtual void InvalidateRect(const Rect& rect) = 0;
  // A length of -1 draws up to the NUL.
  virtual void DrawText(int x, int y, FontFace* face, const Color& color, const char* text, int length) = 0;
  virtual void DrawRectOutline(const Rect& rect, const Color& color) = 0;
  virtual void FillRect(const Rect& rect, const Color& color) = 0;
  virtual void DrawSelectionBackground(const Rect& rect) = 0;
  virtual void DrawSelectionForeground(const Rect& rect) = 0;
  virtual void DrawCaret(const Rect& rect) = 0;
  virtual void ScrollBy(int dx, int dy) = 0;
  virtual void UpdateScrollBars() = 0;
  virtual void StartCaretBlink() = 0;
  virtual void StopCaretBlink() = 0;
  virtual void OnLineBreakPainted() = 0;
};

// A measured piece of a block: a content, a line break, a tab, one
// word-break character or a run of other bytes. Fields are 32 bits wide so
// long paragraphs and wide lines keep exact places.
class TextFragment : public util::IntrusiveListEntryOf<TextFragment> {
 public:
  TextFragment(TextBlock* block, uint32_t offset, uint32_t length) : offset(offset), length(length), block(block) {}

  const char* Str() const;
  uint32_t End() const { return offset + length; }
  bool IsBreak() const;
  bool IsTab() const;
  bool IsSpace() const;
  bool AllowsBreakBefore() const;
  bool AllowsBreakAfter() const;

  int GetWidth(FontFace* face) const;
  int GetHeight(FontFace* face);
  int GetBaseline(FontFace* face);
  int GetCharX(FontFace* face, uint32_t offset_in_fragment) const;
  uint32_t GetCharOffset(FontFace* face, int x) const;
  int MeasurePart(FontFace* face, const char* text, uint32_t part_length) const;

  void Paint(int translate_x, int translate_y, TextProps* props);
  void CollectSelectionRect(int translate_x, int translate_y, TextProps* props, util::RectRegion* background,
                            util::RectRegion* foreground);

  int32_t x = 0, y = 0;
  uint32_t offset, length;
  int32_t line_y = 0, line_height = 0;
  TextBlock* block;
  std::unique_ptr<TextFragmentContent> content;

 private:
  int TabWidth(FontFace* face) const;
};

// One paragraph: its bytes end with its line break, when it has one.
class TextBlock : public util::IntrusiveListEntryOf<TextBlock> {
 public:
  explicit TextBlock(TextView* view);
  ~TextBlock();

  size_t Length() const { return text.size(); }
  TextBlock* Next() const { return GetNext(); }
  TextBlock* Prev() const { return GetPrev(); }

  void SetText(const char* bytes, size_t length);
  // Inserts the first line at offset; with spreading, later lines go into
  // the blocks that follow. Answers the bytes inserted.
  size_t InsertText(size_t offset, const char* bytes, size_t length, bool spread_lines);
  void SplitAtBreak();
  // Takes in the next block when this one is still open, or ends in a lone
  // CR whose LF the next one begins with. Answers whether it did.
  bool MergeWithNext();
  bool EndsInCr() const { return !text.empty() && text.back() == '\r'; }
  // The block after this one, appended empty when this is the last.
  TextBlock* NextOrNew();
  void Layout(bool rebuild_fragments, bool propagate_height);
  void SetSize(int32_t old_line_width_max, int32_t new_line_width_max, int32_t new_height, bool propagate_height);
  void InvalidateRow();
  // Every later block takes its place below the one before it.
  void RestackFollowing();

  int MeasureString(FontFace* face, const char* bytes, size_t length) const;
  int GetFirstLineIndent(FontFace* face, size_t byte_count) const;
  TextFragment* FragmentAtOffset(size_t offset, bool prefer_first) const;
  TextFragment* FragmentAtPoint(int x, int y) const;

  void CollectSelectionRects(int translate_x, int translate_y, TextProps* props, util::RectRegion* background,
                             util::RectRegion* foreground);

  TextView* view;
  util::IntrusiveListOf<TextFragment> fragments;
  int32_t ypos = 0;
  int32_t height = 0;
  TextAlign align;
  int32_t line_width_max = 0;
  std::string text;

 private:
  void BuildFragments();
  void LayoutLine(TextFragment* first, TextFragment* last, int32_t line_y, int32_t line_width, int32_t* adjusted);
};

// A place in the text: a block and a byte offset in it.
struct TextOffset {
  TextBlock* block = nullptr;
  size_t offset = 0;

  size_t GetGlobalOffset() const;
  friend bool operator==(const TextOffset&, const TextOffset&) = default;
};

class Caret {
 public:
  explicit Caret(TextView* view) : view(view) {}

  void UpdatePosition();
  void Invalidate();
  // With snapping, an offset inside a line break goes to its start, or to
  // the next block when snapping forward. Answers whether the place changed.
  bool Place(TextBlock* block, size_t offset, bool snap = true, bool snap_forward = false);
  // At a point in content coordinates.
  bool Place(int point_x, int point_y);
  void PlaceAtGlobalOffset(size_t offset, bool snap);
  void Move(bool forward, bool by_word);
  size_t GetGlobalOffset() const { return pos.GetGlobalOffset(); }
  TextFragment* GetFragment() const;
  Rect GetRect() const { return Rect(x, y, width, height); }

  TextView* view;
  int32_t x = 0, y = 0, width = 2, height = 0;
  int32_t wanted_x = 0;
  bool visible = false;
  bool prefer_first = true;
  TextOffset pos;
};

// Start before stop, or nothing selected (start's block null).
class Selection {
 public:
  explicit Selection(TextView* view) : view(view) {}

  bool IsSelected() const { return start.block != nullptr; }
  void Invalidate() const;
  void Clear();
  void Normalize();
  void SelectPoints(int ax, int ay, int bx, int by);
  void SelectRange(size_t global_a, size_t global_b);
  void ExtendToCaret(const TextOffset& old_caret);
  bool IsFragmentSelected(const TextFragment* fragment) const;
  std::string GetText() const;
  void RemoveContent();

  TextView* view;
  TextOffset start, stop;
};

struct UndoEvent {
  size_t offset;
  std::string text;
  bool insert;
};

class UndoStack {
 public:
  // Null when nothing is recorded (while applying, read-only, or an empty edit).
  UndoEvent* Commit(TextView* view, size_t global_offset, size_t length, const char* text, bool insert);
  void Undo(TextView* view);
  void Redo(TextView* view);
  void Apply(TextView* view, UndoEvent* event, bool reverse);
  void ClearList(std::vector<std::unique_ptr<UndoEvent>>& list) { list.clear(); }

  std::vector<std::unique_ptr<UndoEvent>> undos;
  std::vector<std::unique_ptr<UndoEvent>> redos;
  bool applying = false;
};

// The toolkit's text engine: a UTF-8 text as paragraphs cut into measured
// fragments and laid out into lines. It draws and repaints only through its
// listener.
class TextView {
 public:
  TextView();
  TextView(const TextView&) = delete;
  TextView& operator=(const TextView&) = delete;
  virtual ~TextView();

  void SetListener(TextViewListener* listener) { listener_ = listener; }
  TextViewListener* GetListener() const { return listener_; }
  void SetContentFactory(TextFragmentContentFactory* factory);
  TextFragmentContentFactory* GetContentFactory() const { return content_factory_; }

  void Clear(bool create_block);
  // Cut at the first NUL within length; -1 reads up to the NUL.
  void SetText(const char* text, int64_t length = -1);
  std::string GetText() const;
  bool IsEmpty() const;

  void SetFont(const FontSpec& font_spec);
  FontFace* GetFont() const { return font_; }
  const FontSpec& GetFontSpec() const { return font_spec_; }

  void SetLayoutSize(int width, int height, bool keep_scroll);
  void Relayout(bool rebuild_fragments);
  void SetScrollPosition(int x, int y);
  void SetAlignCentered();
  void ScrollToCaret(bool vertical);
  void UpdateContentWidth();

  // Editing.
  void InsertText(const char* text, int64_t length = -1);
  void InsertBreak();
  bool HandleKeyDown(uint32_t character, SpecialKey special, uint32_t modifiers);
  // Points are in the visible area.
  bool HandlePointerDown(int x, int y, int click_count);
  bool HandlePointerMove(int x, int y);
  // A press cancelled by panning runs no content's click.
  bool HandlePointerUp(int x, int y, bool click_cancelled = false);
  void SetFocused(bool focused);
  void CopySelection();
  void PasteClipboard();

  void Paint(const Rect& rect, const FontSpec& font, const Color& color);

  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  void SetFlag(uint32_t flag, bool on) { flags_ = on ? flags_ | flag : flags_ & ~flag; }
  uint32_t GetFlags() const { return flags_; }
  void LockScrollBars();
  // Answers true when the last lock went away.
  bool UnlockScrollBars();
  bool ScrollBarsLocked() const { return (flags_ >> kLockShift & kLockMask) != 0; }

  int GetLayoutWidth() const { return layout_width_; }
  int GetLayoutHeight() const { return layout_height_; }
  int GetContentWidth() const { return content_width_; }
  int GetContentHeight() const { return content_height_; }
  int GetScrollX() const { return scroll_x_; }
  int GetScrollY() const { return scroll_y_; }
  int GetSelectState() const { return select_state_; }
  TextAlign GetDefaultAlign() const { return align_; }
  TextBlock* GetFirstBlock() const { return blocks.GetFirst(); }
  TextBlock* GetLastBlock() const { return blocks.GetLast(); }
  TextBlock* BlockAtY(int y) const;
  // Whether a comes before b in the text.
  bool IsBlockBefore(const TextBlock* a, const TextBlock* b) const;

  util::IntrusiveListOf<TextBlock> blocks;
  Caret caret{this};
  Selection selection{this};
  UndoStack undo;

 private:
  friend class TextBlock;
  friend class TextFragment;
  friend class Caret;
  friend class Selection;
  friend class UndoStack;
  static constexpr uint32_t kLockShift = 9;
  static constexpr uint32_t kLockMask = 31;

  void RestartBlink();

  TextViewListener* listener_ = nullptr;
  TextFragmentContentFactory default_content_factory_;
  TextFragmentContentFactory* content_factory_ = &default_content_factory_;
  int32_t layout_width_ = 0, layout_height_ = 0;
  int32_t content_width_ = 0, content_height_ = 0;
  int32_t scroll_x_ = 0, scroll_y_ = 0;
  uint8_t select_state_ = 0;
  int32_t pointer_down_x_ = 0, pointer_down_y_ = 0;
  TextFragment* pointer_down_fragment_ = nullptr;
  FontFace* font_ = nullptr;
  FontSpec font_spec_;
  TextAlign align_ = TextAlign::Left;
  uint32_t flags_ = kTextSelection | kTextCrLf;
  TextProps props_;
  util::RectRegion selection_background_;
  util::RectRegion selection_foreground_;
};

}  // namespace vlq::text
