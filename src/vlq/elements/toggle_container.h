/*
 * Declares an element driven by its value and a foldable group box made from it. The group box
 * owns its layout, header and content as plain members linked into the element tree, and takes its
 * text from the header and its value from the content.
 */
#pragma once

#include "vlq/element.h"
#include "vlq/elements/button.h"
#include "vlq/elements/layout_box.h"

namespace vlq::elements {

enum class ToggleAction : int32_t { Nothing = 0, Enabled = 1, Opacity = 2, Expanded = 3 };

// An element whose enabled state, opacity or visibility follows its value.
class ToggleContainer : public Element {
 public:
  VLQ_TYPED_OBJECT(ToggleContainer, Element)

  ToggleContainer() { SetSkinBg(NameId("ToggleContainer")); }

  void LoadFromNode(InflateArgs& args) override;
  int GetValue() const override { return value_; }
  void SetValue(int value) override;

  void SetToggleAction(ToggleAction action);
  ToggleAction GetToggleAction() const { return action_; }
  void SetInvert(bool invert);
  bool GetInvert() const { return invert_; }

  static void RegisterInflater();

 private:
  // Applies the value, the action and the inversion together; each setter calls it after a real
  // change.
  void UpdateInternal();

  ToggleAction action_ = ToggleAction::Nothing;
  bool invert_ = false;
  // Kept as given, though only zero or non-zero matters to the action.
  int value_ = 0;
};

// A heading toggle button that expands and collapses its content.
class GroupBox : public Element {
 public:
  VLQ_TYPED_OBJECT(GroupBox, Element)

  class Header : public Button {
   public:
    VLQ_TYPED_OBJECT(Header, Button)
    Header();
    bool OnEvent(const Event& event) override;
  };

  GroupBox();
  ~GroupBox() override;

  int GetValue() const override { return content_.GetValue(); }
  void SetValue(int value) override;
  std::string GetText() const override { return header_.GetText(); }
  void SetText(const char* text) override { header_.SetText(text); }
  // Children from a layout go into the part that folds, not beside the header.
  Element* GetContentContainer() override { return &content_; }
  void OnUpdateAfterChildren() override;
  PreferredSize ComputePreferredSize(const SizeConstraints& constraints) override;

  Header& header() { return header_; }
  ToggleContainer& content() { return content_; }

  static void RegisterInflater();

 private:
  LayoutBox layout_;
  Header header_;
  ToggleContainer content_;
  // Set when the header opens the box, cleared when it closes it or once the scroll is done.
  bool scroll_pending_ = false;
};

}  // namespace vlq::elements
