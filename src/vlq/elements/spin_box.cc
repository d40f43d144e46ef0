/*
 * Keeps an integer and its text field in step. Keys and the two buttons change the value by one
 * and rewrite the field, while typing changes the value and leaves the text as it was entered.
 * Both ways end in SetValueInternal, which limits the number, stops if nothing changed and
 * otherwise announces Changed. The field's own Changed event bubbles back into OnEvent, so the
 * order of the assignments there matters.
 */
#include "vlq/elements/spin_box.h"

#include <limits>

#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"
#include "vlq/util/number_text.h"
#include "vlq/util/string_util.h"

namespace vlq::elements {

int ReadLeadingDigits(const char* text) {
  constexpr int kMax = std::numeric_limits<int>::max();
  int value = 0;
  for (const char* p = text; p && util::IsDecimalDigit(*p); ++p) {
    int digit = *p - '0';
    // A long digit string stays at the maximum instead of overflowing.
    if (value > (kMax - digit) / 10) return kMax;
    // Cannot overflow after the check above. With 214748364 read so far, a 7 passes, as
    // (2147483647 - 7) / 10 is 214748364, but an 8 gives 214748363 and returns the maximum.
    value = value * 10 + digit;
  }
  return value;
}

SpinBox::SpinBox() {
  SetSkinBg(NameId("SpinBox"));
  layout_.SetGravity(Gravity::All);
  layout_.SetSpacing(0);
  AddChild(&layout_);
  layout_.SetRect(GetInnerRect());
  layout_.AddChild(&dec_);
  layout_.AddChild(&text_box_);
  layout_.AddChild(&inc_);
  struct Part {
    Button& button;
    IconBox& icon;
    const char* id;
  };
  for (const Part& part : {Part{dec_, dec_icon_, "dec"}, Part{inc_, inc_icon_, "inc"}}) {
    part.button.SetSkinBg(NameId("Button.flat"));
    part.button.SetFocusable(false);
    part.button.SetAutoRepeat(true);
    part.button.GetContentContainer()->AddChild(&part.icon);
    // OnEvent tells the buttons apart by these ids, so the names must match the ones it compares.
    part.button.SetId(NameId(part.id));
  }
  Element::states_dirty = true;
  text_box_.view().SetAlignCentered();
  text_box_.SetEditType(EditType::Number);
  // Agrees with the initial value_ of 0, so the field's change event finds nothing to update.
  text_box_.SetText("0");
}

// The parts are members and are destroyed before the Element base, so each one is unlinked from
// its parent first, from the icons outward.
SpinBox::~SpinBox() {
  inc_.GetContentContainer()->RemoveChild(&inc_icon_);
  dec_.GetContentContainer()->RemoveChild(&dec_icon_);
  layout_.RemoveChild(&inc_);
  layout_.RemoveChild(&text_box_);
  layout_.RemoveChild(&dec_);
  RemoveChild(&layout_);
}

void SpinBox::SetValueInternal(int value, bool update_text) {
  if (value > max_) {
    value = max_;
  } else if (value < min_) {
    value = min_;
  }
  // Compared after limiting, so a step past the maximum ends here without an event.
  if (value == value_) return;
  // Stored before the field is written. SetText("7") sends a Changed event that comes back here
  // with 7, and the comparison above ends it only because value_ already holds 7.
  value_ = value;
  if (update_text) text_box_.SetText(IntToString(value).c_str());
  Event changed(EventType::Changed);
  DispatchEvent(this, changed);
}

void SpinBox::OnSkinChanged() { layout_.SetRect(GetInnerRect()); }

void SpinBox::LoadFromNode(InflateArgs& args) {
  min_ = args.node->GetValueInt("min", min_);
  max_ = args.node->GetValueInt("max", max_);
  // Applies the limits just read to the current value: with a minimum of 10 the initial 0 becomes
  // 10, in the field too.
  SetValue(value_);
  Element::LoadFromNode(args);
}

bool SpinBox::OnEvent(const Event& event) {
  // Steps saturate so that a step past the int range cannot overflow.
  auto step = [this](int delta) {
    // SetValue then applies the limits. The step counts as handled even when the value stays put.
    long long next = (long long)value_ + delta;
    SetValue(next > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
             : next < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                      : int(next));
    return true;
  };
  if (event.type == EventType::KeyDown) {
    if (event.special_key == SpecialKey::Up) return step(1);
    if (event.special_key == SpecialKey::Down) return step(-1);
  }
  if (event.type == EventType::Click && event.target) {
    if (event.target->GetId() == NameId("dec")) return step(-1);
    if (event.target->GetId() == NameId("inc")) return step(1);
  }
  // The text is not rewritten, so typing 250 with a maximum of 100 sets 100 and leaves 250 in the
  // field. The event is then passed on, not consumed, so that listeners further up still get it.
  if (event.type == EventType::Changed && event.target == &text_box_)
    SetValueInternal(ReadLeadingDigits(text_box_.GetText().c_str()), false);
  return Element::OnEvent(event);
}

void SpinBox::RegisterInflater() { RegisterWidgetInflater<SpinBox>("SpinBox", ValueType::Int, false); }

}  // namespace vlq::elements
