/*
 * Wraps a text view in an element that supplies its scroll bars, focus, font, timers, clipboard
 * commands and painting. Input goes from OnEvent to the view, and the view calls back through its
 * listener to draw, scroll, blink the caret and report changes. The scroll position lives in both
 * the view and the bars: a bar's Changed event moves the view, and ScrollBy copies the view's
 * position back to the bars. Elements embedded in the text are children of the scroll root, which
 * shifts them by the view's scroll position, and each is owned by the text fragment that created
 * it.
 */
#include "vlq/elements/text_box.h"

#include <algorithm>
#include <cstring>

#include "vlq/element_factory.h"
#include "vlq/element_skin_condition_context.h"
#include "vlq/elements/menu_form.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/graphics/renderer.h"
#include "vlq/language.h"
#include "vlq/list_item_source.h"
#include "vlq/parse_node.h"
#include "vlq/popup_alignment.h"
#include "vlq/screen_metrics.h"
#include "vlq/skin.h"

namespace vlq::elements {

namespace {

// The first two ids name delayed messages handled in OnMessageReceived; the third marks the
// context menu, so that OnEvent can recognise its clicks.
const NameId kBlink("blink");
const NameId kSelScroll("selscroll");
const NameId kPopupMenu("popupmenu");
constexpr uint32_t kBlinkMs = 500;
constexpr uint32_t kSelScrollMs = 33;

// The order must match EditType, because LoadFromNode casts an index in this table to the enum and
// TestCustomSkinCondition indexes it by the enum.
constexpr const char* kEditTypeNames[] = {"text", "search", "password", "email", "phone", "url", "number"};

// The auto-scroll step for a pointer d pixels beyond an edge.
int ScrollSpeed(int d) { return d < 0 ? -(d * d / 40) : d * d / 40; }

int EdgeDistance(int p, int start, int size) {
  if (p < start + 2) return p - (start + 2);
  if (p > start + size - 2) return p - (start + size - 2);
  return 0;
}

}  // namespace

TextBox::TextBox() {
  SetFocusable(true);
  scroll_bar_x_.SetAxis(Axis::X);
  scroll_bar_x_.SetGravity(Gravity::Left | Gravity::Right | Gravity::Bottom);
  scroll_bar_y_.SetAxis(Axis::Y);
  scroll_bar_y_.SetGravity(Gravity::Right | Gravity::Top | Gravity::Bottom);
  AddChild(&scroll_bar_x_);
  AddChild(&scroll_bar_y_);
  AddChild(&scroll_root_);
  // Anchored by their gravity: they reach their edges on the first resize.
  PreferredSize x_size = scroll_bar_x_.GetPreferredSize();
  PreferredSize y_size = scroll_bar_y_.GetPreferredSize();
  // The rectangles are offsets from a box of zero size. With bars 16 thick, growing to 200 by 100
  // stretches this one to 184 wide at y 84, and puts the vertical one at x 184 with height 100, so
  // the corner stays free.
  scroll_bar_x_.SetRect(Rect(0, -x_size.pref_h, -y_size.pref_w, x_size.pref_h));
  scroll_bar_y_.SetRect(Rect(-y_size.pref_w, 0, y_size.pref_w, 0));
  // Opacity doubles as the shown flag: GetVisibleRect takes no room away for a bar whose opacity
  // is 0.
  scroll_bar_x_.SetOpacity(0);
  scroll_bar_y_.SetOpacity(0);
  scroll_root_.SetGravity(Gravity::All);
  SetSkinBg(NameId("TextBox"));
  placeholder_.SetTextAlign(TextAlign::Left);
  view_.SetListener(this);
  view_.SetContentFactory(&content_factory_);
  scroll_root_.SetRect(GetVisibleRect());
}

// The bars and the scroll root are detached before the box goes away, and pending blink or scroll
// messages are deleted so that none is left for it.
TextBox::~TextBox() {
  RemoveChild(&scroll_root_);
  RemoveChild(&scroll_bar_y_);
  RemoveChild(&scroll_bar_x_);
  DeleteAllMessages();
}

// The area left for text, in the box's own coordinates. An inner width of 200 with a 16 pixel
// vertical bar shown leaves 184.
Rect TextBox::GetVisibleRect() {
  Rect r = GetInnerRect();
  if (scroll_bar_y_.GetOpacity() != 0) r.w -= scroll_bar_y_.GetRect().w;
  if (scroll_bar_x_.GetOpacity() != 0) r.h -= scroll_bar_x_.GetRect().h;
  return r;
}

// A box that adapts to its content grows instead of scrolling, and a single line has nothing to
// scroll vertically, so both hide the bar. The scroll root is resized here because the visible
// rectangle depends on that choice.
void TextBox::ShowVerticalBarIfScrolling() {
  scroll_bar_y_.SetOpacity(GetMultiline() && !adapt_to_content_ ? 1.0f : 0.0f);
  scroll_root_.SetRect(GetVisibleRect());
}

void TextBox::SetMultiline(bool multiline) {
  if (multiline == GetMultiline()) return;
  view_.SetFlag(text::kTextMultiline, multiline);
  ShowVerticalBarIfScrolling();
  // Wrapping follows the multiline flag, so a caller that wants another combination must call
  // SetWrapping afterwards, as LoadFromNode does.
  SetWrapping(multiline);
  // Skin conditions can test this flag through TestCustomSkinCondition, so the cached states have
  // to be looked at again.
  Element::states_dirty = true;
  Invalidate();
}

void TextBox::SetWrapping(bool wrapping) {
  if (wrapping == GetWrapping()) return;
  view_.SetFlag(text::kTextWrapping, wrapping);
  view_.Relayout(false);
  // Wrapping changes the measured size of a box that adapts to its content, so its layout has to
  // be computed again.
  if (adapt_to_content_) MarkLayoutDirty(InvalidationMode::Recursive);
}

void TextBox::SetReadOnly(bool read_only) {
  if (read_only == GetReadOnly()) return;
  view_.SetFlag(text::kTextReadOnly, read_only);
  Element::states_dirty = true;
  Invalidate();
}

void TextBox::SetEditType(EditType type) {
  if (type == edit_type_) return;
  edit_type_ = type;
  bool password = type == EditType::Password;
  // Going from text to email leaves the layout alone; a new layout is needed just when the
  // password flag flips.
  if (password != view_.HasFlag(text::kTextPassword)) {
    view_.SetFlag(text::kTextPassword, password);
    view_.Relayout(true);
  }
  Element::states_dirty = true;
  Invalidate();
}

void TextBox::SetAdaptToContent(bool adapt) {
  if (adapt == adapt_to_content_) return;
  adapt_to_content_ = adapt;
  ShowVerticalBarIfScrolling();
}

void TextBox::SetText(const char* text) { view_.SetText(text, -1); }

// Missing multiline, styling and readonly settings count as 0, while missing wrap and
// adapt-to-content settings keep the current state. The base class is loaded last, when the flags
// and the edit type are already in place.
void TextBox::LoadFromNode(InflateArgs& args) {
  parsing::ParseNode* node = args.node;
  SetMultiline(node->GetValueInt("multiline", 0) != 0);
  SetStyling(node->GetValueInt("styling", 0) != 0);
  SetReadOnly(node->GetValueInt("readonly", 0) != 0);
  // Must come after SetMultiline, whose choice of wrapping is the default here.
  SetWrapping(node->GetValueInt("wrap", GetWrapping()) != 0);
  SetAdaptToContent(node->GetValueInt("adapt-to-content", adapt_to_content_) != 0);
  if (node->GetNode("virtual-width")) {
    std::string text = node->GetValueString("virtual-width", "");
    Skin* skin = GetSkin();
    int width = skin ? skin->GetDimensionConverter().GetPxFromString(text.c_str(), virtual_width_) : virtual_width_;
    if (width != virtual_width_) {
      virtual_width_ = width;
      // ComputeContentSize uses the virtual width just for a box that both adapts and wraps, so
      // other boxes need no new layout.
      if (adapt_to_content_ && GetWrapping()) MarkLayoutDirty(InvalidationMode::Target);
    }
  }
  if (node->GetNode("placeholder")) SetPlaceholderText(node->GetValueString("placeholder", "").c_str());
  if (node->GetNode("type")) {
    std::string type = node->GetValueString("type", "");
    // A type that matches no name leaves the edit type unchanged.
    for (size_t i = 0; i < std::size(kEditTypeNames); ++i) {
      if (type == kEditTypeNames[i]) SetEditType(EditType(i));
    }
  }
  Element::LoadFromNode(args);
}

bool TextBox::TestCustomSkinCondition(const SkinConditionProperty& property) {
  if (property.custom == NameId("edit-type")) {
    // Here the property value is the id of a name; for the two flags below it is a number, where
    // nonzero asks for the flag to be set.
    return property.value == NameId(kEditTypeNames[int(edit_type_)]).id();
  }
  if (property.custom == NameId("multiline")) return (property.value != 0) == GetMultiline();
  if (property.custom == NameId("readonly")) return (property.value != 0) == GetReadOnly();
  return false;
}

// Compares first, so that being added again with the same font does not reach the view's SetFont.
void TextBox::AdoptComputedFont() {
  text::FontSpec font = GetComputedFont();
  if (!(font == view_.GetFontSpec())) view_.SetFont(font);
}

void TextBox::OnFontChanged() { AdoptComputedFont(); }
void TextBox::OnAdded() { AdoptComputedFont(); }
void TextBox::OnFocusChanged(bool focused) { view_.SetFocused(focused); }

void TextBox::OnResized(int old_w, int old_h) {
  // The base class runs first so that children anchored by gravity follow the new size. The view
  // is then sized to the visible area, and UpdateScrollBars comes last because it reads the view's
  // layout size.
  Element::OnResized(old_w, old_h);
  Rect visible = GetVisibleRect();
  view_.SetLayoutSize(visible.w, visible.h, false);
  UpdateScrollBars();
}

void TextBox::ScrollTo(int x, int y) {
  int old_x = scroll_bar_x_.GetValue(), old_y = scroll_bar_y_.GetValue();
  view_.SetScrollPosition(x, y);
  // The view's move reaches the bars through ScrollBy, so unchanged bar values mean that nothing
  // moved and no repaint is needed.
  if (old_x != scroll_bar_x_.GetValue() || old_y != scroll_bar_y_.GetValue()) Invalidate();
}

ScrollState TextBox::GetScrollState() const {
  ScrollState state;
  state.min_x = int(scroll_bar_x_.GetMinValue());
  state.max_x = int(scroll_bar_x_.GetMaxValue());
  state.x = scroll_bar_x_.GetValue();
  state.min_y = int(scroll_bar_y_.GetMinValue());
  state.max_y = int(scroll_bar_y_.GetMaxValue());
  state.y = scroll_bar_y_.GetValue();
  return state;
}

// Without adapting, the size depends on the line height alone: at 18 pixels, a multiline box
// prefers 180 by 90 and a single-line box is fixed at 18 high. An adapting box lays its text out
// at a trial width, measures it and then restores the old layout size.
PreferredSize TextBox::ComputeContentSize(const SizeConstraints& constraints) {
  text::FontFace* face = view_.GetFont();
  int line = face ? face->GetHeight() : 0;
  PreferredSize size;
  if (!adapt_to_content_) {
    size.min_h = size.pref_h = line;
    if (GetMultiline()) {
      size.pref_w = 10 * line;
      size.pref_h = 5 * line;
    } else {
      size.max_h = line;
    }
    return size;
  }
  int old_w = view_.GetLayoutWidth(), old_h = view_.GetLayoutHeight();
  bool wrapping = GetWrapping();
  if (wrapping) {
    int width = virtual_width_;
    // With 300 available and 8 of padding on each side, the text is measured at 284. With no bound
    // on the width, the virtual width stands in.
    if (constraints.available_w != kUnboundedSize) {
      SkinElement* skin = GetSkinBgElement();
      width = constraints.available_w - (skin ? skin->padding_left + skin->padding_right : 0);
    }
    view_.SetLayoutSize(width, old_h, true);
    size.size_dependency = kSizeDependencyHeightOnWidth;
  }
  view_.UpdateContentWidth();
  int width = view_.GetContentWidth();
  // Empty text still gets the height of one line.
  int height = std::max(view_.GetContentHeight(), line);
  // Measuring must leave no trace, or the text would be painted and hit-tested at the trial width.
  if (wrapping) view_.SetLayoutSize(old_w, old_h, true);
  size.min_w = size.pref_w = width;
  size.min_h = size.max_h = size.pref_h = height;
  return size;
}

// Returns true for a known command that is allowed, even if it found nothing to do; false lets
// OnEvent pass the event on. A read-only box refuses the commands that edit but still accepts copy
// and selectall.
bool TextBox::RunCommand(NameId command) {
  bool read_only = GetReadOnly();
  text::Selection& selection = view_.selection;
  if (command == NameId("cut")) {
    if (read_only) return false;
    // Without a selection a cut has nothing to take, and deletes nothing.
    if (!view_.HasFlag(text::kTextPassword) && selection.IsSelected()) {
      // The copy has to come before the delete, which removes the selection it reads.
      view_.CopySelection();
      view_.HandleKeyDown(0, SpecialKey::Delete, kModifierNone);
    }
  } else if (command == NameId("copy")) {
    view_.CopySelection();
  } else if (command == NameId("paste")) {
    if (read_only) return false;
    view_.PasteClipboard();
  } else if (command == NameId("delete")) {
    if (read_only) return false;
    if (selection.IsSelected()) {
      selection.RemoveContent();
      OnTextChanged();
    }
  } else if (command == NameId("undo") || command == NameId("redo")) {
    if (read_only) return false;
    bool undo = command == NameId("undo");
    // An empty stack is skipped, so that no Changed event is sent when the text stays the same.
    if (!(undo ? view_.undo.undos : view_.undo.redos).empty()) {
      if (undo) view_.undo.Undo(&view_);
      else view_.undo.Redo(&view_);
      OnTextChanged();
    }
  } else if (command == NameId("selectall")) {
    // Invalidated before and after the change, so that both the old and the new extent of the
    // selection are repainted.
    selection.Invalidate();
    text::TextBlock* last = view_.GetLastBlock();
    selection.start = text::TextOffset{view_.GetFirstBlock(), 0};
    selection.stop = text::TextOffset{last, last->Length()};
    selection.Invalidate();
  } else {
    return false;
  }
  return true;
}

// Takes a position in the box's own coordinates, which LocalToRoot converts in place. Each item
// carries its command name as its id, and a click comes back to OnEvent from a target with the
// popup id, which then calls RunCommand.
void TextBox::OpenContextMenu(int x, int y) {
  auto* menu = new MenuForm(this, kPopupMenu);
  GenericStringItemSource* source = menu->list().GetDefaultSource();
  Language* language = GetLanguage();
  for (const char* id : {"cut", "copy", "paste", "delete", "-", "selectall"}) {
    bool separator = id[0] == '-';
    // Without a language the command id itself serves as the label.
    std::string text = separator || !language ? id : language->GetString(NameId(id));
    source->AddItem(new GenericStringItem(text.c_str(), separator ? NameId() : NameId(id)));
  }
  LocalToRoot(x, y);
  PopupAlignment alignment(Align::Bottom);
  alignment.pos_x = x;
  alignment.pos_y = y;
  alignment.expand_to_target_width = true;
  menu->Show(source, alignment, -1);
}

bool TextBox::OnEvent(const Event& event) {
  // The other axis is read from the view, not from its bar. While ScrollBy updates the bars one
  // after the other, the second bar still holds its old value and would undo the view's move.
  if (event.type == EventType::Changed && event.target == &scroll_bar_x_) {
    view_.SetScrollPosition(scroll_bar_x_.GetValue(), view_.GetScrollY());
    OnScrolled(scroll_bar_x_.GetValue(), view_.GetScrollY());
    return true;
  }
  if (event.type == EventType::Changed && event.target == &scroll_bar_y_) {
    view_.SetScrollPosition(view_.GetScrollX(), scroll_bar_y_.GetValue());
    OnScrolled(view_.GetScrollX(), scroll_bar_y_.GetValue());
    return true;
  }
  if (event.type == EventType::Wheel && event.modifierkeys == kModifierNone) {
    int old = scroll_bar_y_.GetValue();
    scroll_bar_y_.SetValue(old + GetPixelsPerWheelLine() * event.delta_y);
    // A bar already at its limit keeps its value; the event then goes to the base class instead of
    // being used up here.
    if (scroll_bar_y_.GetValue() != old) return true;
    return Element::OnEvent(event);
  }
  Rect visible = GetVisibleRect();
  int x = event.target_x - visible.x, y = event.target_y - visible.y;
  // Only the box's own pointer events reach the view, not those bubbling
  // from its bars or embedded elements.
  if (event.target == this) {
    switch (event.type) {
      case EventType::PointerDown:
        // When the view asks for it, this starts the timer that keeps scrolling while the pointer
        // is held outside the text.
        if (view_.HandlePointerDown(x, y, event.count)) PostMessageDelayed(kSelScroll, nullptr, kSelScrollMs);
        return true;
      case EventType::PointerMove:
        return view_.HandlePointerMove(x, y);
      case EventType::PointerUp:
        return view_.HandlePointerUp(x, y, Element::cancel_click);
      case EventType::ContextMenu:
        OpenContextMenu(event.target_x, event.target_y);
        return true;
      default:
        break;
    }
  }
  // The view decides whether a key was used, so an unused one is reported as unhandled.
  if (event.type == EventType::KeyDown) return view_.HandleKeyDown(uint32_t(event.key), event.special_key, event.modifierkeys);
  if (event.type == EventType::KeyUp) return true;
  bool command = event.type == EventType::Shortcut ||
                 (event.type == EventType::Click && event.target && event.target->GetId() == kPopupMenu);
  if (command && RunCommand(event.ref_id)) return true;
  return Element::OnEvent(event);
}

void TextBox::OnPaint(const PaintParams& params) {
  graphics::Renderer* renderer = graphics::GetRenderer();
  if (!renderer) return;
  Rect visible = GetVisibleRect();
  bool clip = scroll_bar_x_.GetVisible() > 0 || scroll_bar_y_.GetVisible() > 0;
  Rect old_clip;
  // The clip is set before the translation and restored after it is undone, so both calls work in
  // the same coordinates.
  if (clip) old_clip = renderer->SetLocalClipRect(visible, true);
  renderer->Translate(visible.x, visible.y);
  view_.Paint(Rect(0, 0, visible.w, visible.h), GetComputedFont(), params.text_color);
  if (view_.IsEmpty()) {
    Skin* skin = GetSkin();
    uint8_t opacity = renderer->GetOpacity();
    float placeholder = skin ? skin->GetDefaultPlaceholderOpacity() : 0.2f;
    // The placeholder is dimmed relative to the current opacity: 255 at 0.2 gives 51. The old
    // value is put back because the renderer is shared.
    renderer->SetOpacity(uint8_t(opacity * placeholder));
    text::FontFace* face = view_.GetFont();
    placeholder_.PaintText(Rect(0, 0, visible.w, face ? face->GetHeight() : 0), params.text_color);
    renderer->SetOpacity(opacity);
  }
  renderer->Translate(-visible.x, -visible.y);
  if (clip) renderer->SetLocalClipRect(old_clip, false);
}

void TextBox::OnPaintChildren(const PaintParams& params) {
  Element::OnPaintChildren(params);
  if (Skin* skin = GetSkin()) {
    int x = scroll_bar_x_.GetValue(), y = scroll_bar_y_.GetValue();
    // Painted after the children, so the fade also covers embedded elements. The last two
    // arguments are the distances still to scroll: a value of 30 with a maximum of 400 leaves 370.
    skin->PaintEdgeFadeout(GetVisibleRect(), NameId("TextBox.fadeout_x"), NameId("TextBox.fadeout_y"), x, y,
                           int(scroll_bar_x_.GetMaxValue()) - x, int(scroll_bar_y_.GetMaxValue()) - y);
  }
}

void TextBox::OnTextChanged() {
  if (adapt_to_content_) MarkLayoutDirty(InvalidationMode::Recursive);
  Event changed(EventType::Changed);
  changed.target = this;
  // The dispatch comes last, so this method touches nothing of the box after a handler has run.
  Element::DispatchEvent(this, changed);
}

void TextBox::DrawText(int x, int y, text::FontFace* face, const Color& color, const char* text, int length) {
  // A negative length stands for the whole string and is passed on as SIZE_MAX; without a font
  // face nothing is drawn.
  if (face) face->DrawString(x, y, color, text, length < 0 ? SIZE_MAX : size_t(length));
}

void TextBox::DrawRectOutline(const Rect& rect, const Color& color) {
  if (graphics::Renderer* renderer = graphics::GetRenderer()) renderer->DrawRect(rect, color);
}

void TextBox::FillRect(const Rect& rect, const Color& color) {
  if (graphics::Renderer* renderer = graphics::GetRenderer()) renderer->DrawRectFill(rect, color);
}

void TextBox::DrawSelectionBackground(const Rect& rect) {
  Skin* skin = GetSkin();
  if (!skin) return;
  ElementSkinConditionContext context(this);
  skin->PaintSkin(rect, NameId("TextBox.selection"), GetAutoState(), context);
}

void TextBox::DrawCaret(const Rect& rect) {
  // The caret is painted with the selection skin, and just for a focused box that can be edited.
  if (Element::focused_element == this && !GetReadOnly()) DrawSelectionBackground(rect);
}

// Ignores the deltas and copies the absolute position from the view, so that repeated calls cannot
// let the bars drift away from it.
void TextBox::ScrollBy(int, int) {
  Invalidate();
  scroll_bar_x_.SetValue(view_.GetScrollX());
  scroll_bar_y_.SetValue(view_.GetScrollY());
}

void TextBox::UpdateScrollBars() {
  // The content width has to be brought up to date before it is read for the limits. Content 500
  // high in a layout of 100 gives a vertical range of 0 to 400.
  view_.UpdateContentWidth();
  int width = view_.GetLayoutWidth(), height = view_.GetLayoutHeight();
  scroll_bar_x_.SetLimits(0, view_.GetContentWidth() - width, width);
  scroll_bar_y_.SetLimits(0, view_.GetContentHeight() - height, height);
}

void TextBox::StartCaretBlink() {
  // A second pending message would toggle the caret twice per period, so one that is already
  // waiting is kept.
  if (!GetMessageById(kBlink)) PostMessageDelayed(kBlink, nullptr, kBlinkMs);
}

void TextBox::StopCaretBlink() {
  if (Message* message = GetMessageById(kBlink)) DeleteMessage(message);
}

// Delayed messages fire once, so each branch posts its own successor. Blinking goes on until
// StopCaretBlink deletes the waiting message; scrolling ends by not posting again, when the box
// has lost the pointer capture or the view is no longer selecting.
void TextBox::OnMessageReceived(Message* message) {
  if (message->id == kBlink) {
    view_.caret.visible = !view_.caret.visible;
    view_.caret.Invalidate();
    PostMessageDelayed(kBlink, nullptr, kBlinkMs);
  } else if (message->id == kSelScroll) {
    if (Element::captured_element != this) return;
    Rect visible = GetVisibleRect();
    int px = Element::pointer_move_x, py = Element::pointer_move_y;
    int speed_x = ScrollSpeed(EdgeDistance(px, visible.x, visible.w));
    int speed_y = ScrollSpeed(EdgeDistance(py, visible.y, visible.h));
    scroll_bar_x_.SetValue(scroll_bar_x_.GetValue() + speed_x);
    scroll_bar_y_.SetValue(scroll_bar_y_.GetValue() + speed_y);
    // The text has moved under a pointer that may be at rest, so the move is repeated to extend
    // the selection to what now lies there.
    if (speed_x || speed_y) view_.HandlePointerMove(px - visible.x, py - visible.y);
    if (view_.GetSelectState() != 0) PostMessageDelayed(kSelScroll, nullptr, kSelScrollMs);
  }
}

void TextBox::TextBoxScrollRoot::OnPaintChildren(const PaintParams& params) {
  graphics::Renderer* renderer = graphics::GetRenderer();
  if (!GetFirstChild() || !renderer) return;
  Rect old_clip = renderer->SetLocalClipRect(GetInnerRect(), true);
  Element::OnPaintChildren(params);
  renderer->SetLocalClipRect(old_clip, false);
}

// Reports a hit just over an embedded element. Elsewhere the scroll root lets the pointer through,
// so that the text box itself becomes the target, which OnEvent requires before it passes pointer
// events to the view.
HitStatus TextBox::TextBoxScrollRoot::HitTest(int x, int y) {
  if (x < 0 || y < 0 || x >= GetRect().w || y >= GetRect().h) return HitStatus::NoHit;
  int offset_x, offset_y;
  GetChildOffset(offset_x, offset_y);
  for (Element* child = GetFirstChild(); child; child = child->GetNextSibling()) {
    const Rect& r = child->GetRect();
    // With the view scrolled down by 40, a child at y 100 is hit from y 60 on, since 60 + 40 - 100
    // = 0.
    if (child->HitTest(x - offset_x - r.x, y - offset_y - r.y) != HitStatus::NoHit) return HitStatus::Hit;
  }
  return HitStatus::NoHit;
}

void TextBox::TextBoxScrollRoot::GetChildOffset(int& x, int& y) const {
  x = -box_->view_.GetScrollX();
  y = -box_->view_.GetScrollY();
}

std::unique_ptr<text::TextFragmentContent> TextBox::TextBoxContentFactory::CreateContent(const char* text,
                                                                                        int length) {
  constexpr char kTag[] = "<element";
  // The tag is 8 characters long, and the ninth is the least that can close it. Other text is left
  // to the base factory.
  if (length < 9 || memcmp(text, kTag, 8) != 0) {
    return TextFragmentContentFactory::CreateContent(text, length);
  }
  auto* element = new Element;
  auto content = std::make_unique<TextFragmentContentElement>(element);
  // Added to the tree before its data is loaded. The content object made above owns the element
  // and deletes it in its destructor.
  box_->GetContentContainer()->AddChild(element);
  // The node text starts after the blanks that follow the tag name: a line
  // starting with a blank would give a node without a name.
  int start = 8;
  while (start < length - 1 && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (ElementFactory* factory = GetElementFactory()) {
    // The final character is taken as the closing bracket and left out. A tag of 11 characters
    // with one blank after the name gives start 9 and a length of 11 - 1 - 9 = 1.
    factory->LoadData(element, text + start, size_t(length - 1 - start));
  }
  return content;
}

TextFragmentContentElement::~TextFragmentContentElement() {
  // Unlinked before it is deleted, so that the parent keeps no pointer to it; the parent may be
  // null if it was removed earlier.
  if (Element* parent = element_->GetParent()) parent->RemoveChild(element_);
  delete element_;
}

void TextFragmentContentElement::SetPosition(int x, int y) {
  // Moves the element but keeps its size. The first call on an element without a size gives it the
  // preferred one, which later calls then find in its rectangle.
  element_->SetRect(Rect(x, y, GetWidth(nullptr, nullptr), GetHeight(nullptr, nullptr)));
}

int TextFragmentContentElement::GetWidth(text::FontFace*, text::TextFragment*) {
  int w = element_->GetRect().w;
  // A width of 0 means not yet sized, so the preferred width is used instead; GetHeight does the
  // same.
  return w ? w : element_->GetPreferredSize().pref_w;
}

int TextFragmentContentElement::GetHeight(text::FontFace*, text::TextFragment*) {
  int h = element_->GetRect().h;
  return h ? h : element_->GetPreferredSize().pref_h;
}

int TextFragmentContentElement::GetBaseline(text::FontFace* face, text::TextFragment* fragment) {
  // Centres the ascent on the element's middle: a height of 30 and an ascent of 14 give (30 + 14)
  // / 2 = 22, which is 7 below the middle at 15.
  return (GetHeight(face, fragment) + (face ? face->GetAscent() : 0)) / 2;
}

void TextBox::RegisterInflater() { RegisterWidgetInflater<TextBox>("TextBox", ValueType::String, false); }

}  // namespace vlq::elements
