#pragma once

#include <cstdint>

#include "vlq/element.h"
#include "vlq/elements/box.h"
#include "vlq/elements/button.h"
#include "vlq/elements/layout_box.h"
#include "vlq/elements/text_box.h"

namespace vlq::elements {

// Edits an integer between a minimum and a maximum: a decrement button, a
// centred number field and an increment button in a row.
class SpinBox : public Element {
 public:
  VLQ_TYPED_OBJECT(SpinBox, Element)

  SpinBox();
  ~SpinBox() override;

  bool OnEvent(const Event& event) override;
  void OnSkinChanged() override;
  void LoadFromNode(InflateArgs& args) override;
  Axis GetAxis() const override { return layout_.GetAxis(); }
  void SetAxis(Axis axis) override { layout_.SetAxis(axis); }
  int GetValue() const override { return value_; }
  void SetValue(int value) override { SetValueInternal(value, true); }

  // Limits the value to min..max (the maximum wins when they cross); a change
  // is announced, and with update_text written into the field.
  void SetValueInternal(int value, bool update_text);
  int GetMin() const { return min_; }
  int GetMax() const { return max_; }
  TextBox& text_box() { return text_box_; }

  static void RegisterInflater();

 private:
  Button dec_;
  Button inc_;
  IconBox dec_icon_{NameId("arrow.left")};
  IconBox inc_icon_{NameId("arrow.right")};
  LayoutBox layout_;
  TextBox text_box_;
  int value_ = 0;
  int min_ = 0;
  int max_ = 100;
};

// The leading decimal digits of text as a number, saturated at the int
// maximum; 0 when the text does not start with a digit.
int ReadLeadingDigits(const char* text);

}  // namespace vlq::elements
