#pragma once

#include "vlq/element.h"

namespace vlq::elements {

namespace parts {

// The shared part of check boxes and radio buttons: an int value shown
// as the Selected state, exclusive within its group.
class BaseRadioCheckBox : public Element {
 public:
  VLQ_TYPED_OBJECT(BaseRadioCheckBox, Element)

  BaseRadioCheckBox();

  int GetValue() const override { return value_; }
  void SetValue(int value) override;
  PreferredSize ComputePreferredSize(const SizeConstraints& constraints) override;
  bool OnEvent(const Event& event) override;

  // Clears every other element with the element's group id under its group
  // root (the nearest ancestor marked as one, else the top-most).
  static void UpdateGroup(Element* element);

 private:
  int value_ = 0;
};

}  // namespace parts

class CheckBox : public parts::BaseRadioCheckBox {
 public:
  VLQ_TYPED_OBJECT(CheckBox, parts::BaseRadioCheckBox)
  CheckBox() { SetSkinBg(NameId("CheckBox")); }
  static void RegisterInflater();
};

class RadioButton : public parts::BaseRadioCheckBox {
 public:
  VLQ_TYPED_OBJECT(RadioButton, parts::BaseRadioCheckBox)
  RadioButton() { SetSkinBg(NameId("RadioButton")); }
  static void RegisterInflater();
};

}  // namespace vlq::elements
