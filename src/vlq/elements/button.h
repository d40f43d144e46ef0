#pragma once

#include "vlq/element.h"
#include "vlq/elements/label.h"
#include "vlq/elements/layout_box.h"
#include "vlq/message_handler.h"

namespace vlq::elements {

// A push or toggle button: a row holding its label and inflated children
// (icons go before the label). With auto-repeat it clicks while held.
class Button : public Element, public MessageHandler {
 public:
  VLQ_TYPED_OBJECT(Button, Element)

  // The content row; keeps the label gone while the text is empty and
  // something else (an icon) is shown.
  class ButtonLayoutBox : public LayoutBox {
   public:
    explicit ButtonLayoutBox(Button* button) : button_(button) {}
    void OnChildAdded(Element* child) override;
    void OnChildRemoving(Element* child) override;

   private:
    Button* button_;
  };

  Button();
  ~Button() override;

  bool OnEvent(const Event& event) override;
  void OnSkinChanged() override;
  void OnCaptureChanged(bool captured) override;
  void LoadFromNode(InflateArgs& args) override;
  HitStatus HitTest(int x, int y) override;
  Element* GetContentContainer() override { return &layout_; }
  Axis GetAxis() const override { return layout_.GetAxis(); }
  void SetAxis(Axis axis) override { layout_.SetAxis(axis); }
  int GetValue() const override { return GetState(ElementState::Pressed) ? 1 : 0; }
  void SetValue(int value) override;
  std::string GetText() const override { return label_.GetText(); }
  void SetText(const char* text) override;
  PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;
  void OnMessageReceived(Message* message) override;

  void SetAutoRepeat(bool on) { auto_repeat_ = on; }
  bool GetAutoRepeat() const { return auto_repeat_; }
  void SetToggleMode(bool on) { toggle_mode_ = on; }
  bool GetToggleMode() const { return toggle_mode_; }
  Label& label() { return label_; }
  LayoutBox& layout() { return layout_; }

  static void RegisterInflater();

 private:
  // Gone when the text is empty and the row holds something besides it
  // (leaving out the child about to be removed).
  void UpdateLabelVisibility(Element* leaving = nullptr);

  ButtonLayoutBox layout_;
  Label label_;
  bool auto_repeat_ = false;
  bool toggle_mode_ = false;
};

}  // namespace vlq::elements
