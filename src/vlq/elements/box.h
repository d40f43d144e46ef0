#pragma once

#include "vlq/element.h"

namespace vlq::elements {

// A plain skinned frame.
class Box : public Element {
 public:
  VLQ_TYPED_OBJECT(Box, Element)
  Box() { SetSkinBg(NameId("Box")); }
  static void RegisterInflater();
};

// A skin element at its natural size: icons and arrows.
class IconBox : public Element {
 public:
  VLQ_TYPED_OBJECT(IconBox, Element)
  IconBox() = default;
  explicit IconBox(NameId skin) {
    SetSkinBg(skin);
    OnSkinChanged();
  }
  PreferredSize ComputePreferredSize(const SizeConstraints& constraints) override {
    PreferredSize size = Element::ComputePreferredSize(constraints);
    size.max_w = size.pref_w;
    size.max_h = size.pref_h;
    return size;
  }
  static void RegisterInflater();
};

// A divider line; disabled, so it never takes input.
class Separator : public Element {
 public:
  VLQ_TYPED_OBJECT(Separator, Element)
  Separator() {
    SetSkinBg(NameId("Separator"));
    SetState(ElementState::Disabled, true);
  }
  static void RegisterInflater();
};

}  // namespace vlq::elements
