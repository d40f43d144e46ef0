/*
 * Draws a single line of text and measures it for the layout, and adds a container that pairs such
 * a label with one other element. The text width is cached and thrown away when the text or font
 * changes; layout and painting share it. Text that is too wide is cut at a character start and
 * ends in an ellipsis. The container forwards events to its content, so that pressing the label
 * works like pressing the content itself.
 */
#include "vlq/elements/label.h"

#include <algorithm>

#include "vlq/element_listener.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"

namespace vlq::elements {

namespace {
constexpr const char* kEllipsis = "...";
}

Label::Label() { SetSkinBg(NameId("Label")); }

void Label::LoadFromNode(InflateArgs& args) {
  // An absent or unknown value matches none of the three and leaves the alignment as it is.
  std::string align = args.node->GetValueString("text-align", "");
  if (align == "left") SetTextAlign(TextAlign::Left);
  if (align == "right") SetTextAlign(TextAlign::Right);
  if (align == "center") SetTextAlign(TextAlign::Center);
  Element::LoadFromNode(args);
}

void Label::SetText(const char* text) {
  std::string updated = text ? text : "";
  // Null counts as empty text, and setting the same text again costs neither a repaint nor a
  // layout.
  if (updated == text_) return;
  cached_width_ = -1;
  Invalidate();
  MarkLayoutDirty(InvalidationMode::Recursive);
  text_ = std::move(updated);
}

void Label::OnFontChanged() {
  cached_width_ = -1;
  MarkLayoutDirty(InvalidationMode::Recursive);
}

void Label::SetTextAlign(TextAlign align) {
  if (align == align_) return;
  align_ = align;
  // Alignment moves the text inside the same box, so unlike SetSqueezable this needs no new
  // layout.
  Invalidate();
}

void Label::SetSqueezable(bool squeezable) {
  if (squeezable == squeezable_) return;
  squeezable_ = squeezable;
  Invalidate();
  MarkLayoutDirty(InvalidationMode::Recursive);
}

int Label::TextWidth() {
  // Negative means not measured yet; 0 is a valid result for empty text or a missing font.
  if (cached_width_ < 0) {
    text::FontFace* font = GetFontFace();
    cached_width_ = font ? font->GetStringWidth(text_.c_str(), text_.size()) : 0;
  }
  return cached_width_;
}

PreferredSize Label::ComputeContentSize(const SizeConstraints&) {
  text::FontFace* font = GetFontFace();
  int height = font ? font->GetHeight() : 0;
  PreferredSize size;
  // The minimum equals the full text width, so a layout may cut the text only when the label is
  // squeezable.
  size.min_w = size.pref_w = TextWidth();
  size.min_h = size.pref_h = height;
  size.max_w = kUnboundedSize;
  size.max_h = Has(GetGravity(), Gravity::Top | Gravity::Bottom) ? kUnboundedSize : height;
  if (squeezable_) size.min_w = 0;
  return size;
}

void Label::OnPaint(const PaintParams& params) { PaintText(GetInnerRect(), params.text_color); }

// Returns a byte count, which may be 0. If each character is 10 wide, the ellipsis 30 and the room
// 65, three characters are kept: 30 + 30 fits, 40 + 30 does not. The whole prefix is measured at
// each step, not the sum of single characters.
size_t FitBeforeEllipsis(text::FontFace* font, const std::string& text, int ellipsis_width, int width) {
  // Only character starts are tried, so no broken character is drawn.
  size_t fitting = 0;
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + 1;
    while (next < text.size() && (uint8_t(text[next]) & 0xC0) == 0x80) ++next;
    if (font->GetStringWidth(text.data(), next) + ellipsis_width > width) break;
    fitting = end = next;
  }
  return fitting;
}

void Label::PaintText(const Rect& rect, const Color& color) {
  text::FontFace* font = GetFontFace();
  if (!font) return;
  int width = TextWidth();
  int x = rect.x;
  if (align_ == TextAlign::Right) {
    x += rect.w - width;
  } else if (align_ == TextAlign::Center) {
    // Text wider than the rectangle starts at its left edge, not at a negative offset.
    x += std::max(0, (rect.w - width) / 2);
  }
  int y = rect.y + (rect.h - font->GetHeight()) / 2;
  if (width <= rect.w) {
    font->DrawString(x, y, color, text_.c_str(), text_.size());
    return;
  }
  int ellipsis_width = font->GetStringWidth(kEllipsis);
  size_t kept = FitBeforeEllipsis(font, text_, ellipsis_width, rect.w);
  font->DrawString(x, y, color, text_.c_str(), kept);
  font->DrawString(x + font->GetStringWidth(text_.c_str(), kept), y, color, kEllipsis);
}

LabelContainer::LabelContainer() {
  layout_.SetGravity(Gravity::All);
  layout_.SetLayoutDistributionPosition(LayoutDistributionPosition::LeftTop);
  AddChild(&layout_);
  layout_.SetRect(GetInnerRect());
  layout_.AddChild(&label_);
}

LabelContainer::~LabelContainer() {
  // Both are members, so they are detached from the inside out before they are destroyed.
  layout_.RemoveChild(&label_);
  RemoveChild(&layout_);
}

PreferredSize LabelContainer::ComputeContentSize(const SizeConstraints&) {
  return layout_.GetPreferredSize(SizeConstraints{});
}

bool LabelContainer::OnEvent(const Event& event) {
  Element* content = nullptr;
  if (layout_.GetFirstChild() && layout_.GetFirstChild() != layout_.GetLastChild()) {
    // The label may come before or after the content, so whichever end of the layout is not the
    // label is taken.
    content = layout_.GetFirstChild() == &label_ ? layout_.GetLastChild() : layout_.GetFirstChild();
  }
  // Events from inside the content went through it already; passed on
  // again, those of a container nested in another would come back up here
  // for ever.
  if (content && !content->IsAncestorOf(event.target)) {
    if (event.type == EventType::Click) content->SetFocus(FocusReason::Pointer);
    // Clicks and releases clear the pressed look; other events copy it from the element they were
    // aimed at.
    bool pressed = event.type != EventType::Click && event.type != EventType::PointerUp && event.target &&
                   Any(event.target->GetAutoState() & ElementState::Pressed);
    content->SetState(ElementState::Pressed, pressed);
    // Coordinates are shifted into the content's own space: with the content at x = 20, an event
    // at 30 arrives as 10.
    Event copy(event.type, event.target_x - content->GetRect().x, event.target_y - content->GetRect().y,
               event.modifierkeys, event.touch);
    copy.count = 1;
    if (Element::DispatchEvent(content, copy)) return true;
  }
  return Element::OnEvent(event);
}

void Label::RegisterInflater() { RegisterWidgetInflater<Label>("Label", ValueType::String, false); }
void LabelContainer::RegisterInflater() { RegisterWidgetInflater<LabelContainer>("LabelContainer", ValueType::String, true); }

}  // namespace vlq::elements
