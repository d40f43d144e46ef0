#pragma once

#include <cstdint>

#include "vlq/element.h"
#include "vlq/element_hooks.h"
#include "vlq/element_listener.h"
#include "vlq/elements/button.h"
#include "vlq/elements/label.h"
#include "vlq/elements/widget_type.h"

namespace vlq::elements {

class Form;

// Drags its parent (the form) by the point where it was pressed.
class Mover : public Element {
 public:
  VLQ_TYPED_OBJECT(Mover, Element)
  Mover() { SetSkinBg(NameId("Mover")); }
  bool OnEvent(const Event& event) override;
  static void RegisterInflater();
};

// Resizes its parent from the lower-right corner, never below 50 x 50.
class Resizer : public Element {
 public:
  VLQ_TYPED_OBJECT(Resizer, Element)
  Resizer() { SetSkinBg(NameId("Resizer")); }
  HitStatus HitTest(int x, int y) override;
  bool OnEvent(const Event& event) override;
  static void RegisterInflater();
};

// Covers its parent, behind a modal form.
class Dimmer : public Element {
 public:
  VLQ_TYPED_OBJECT_WITH_ID(Dimmer, Element, DimmerTypeId)
  Dimmer();
  void OnAdded() override;
  static void RegisterInflater();
};

// The toolkit's window: a title bar that drags it, a close button and a
// corner resizer. Among sibling forms the top-most one that can activate is
// active and keeps the focus inside it.
class Form : public Element {
 public:
  VLQ_TYPED_OBJECT_WITH_ID(Form, Element, FormTypeId)

  enum Settings : uint32_t {
    kSettingTitleBar = 1,
    kSettingCloseButton = 4,
    kSettingCanActivate = 8,
    kSettingDesignButton = 16,
    kSettingFullScreen = 32,
  };

  Form();
  ~Form() override;

  bool OnEvent(const Event& event) override;
  void OnChildAdded(Element* child) override;
  void OnAdded() override;
  void OnRemoving() override;
  void OnResized(int old_w, int old_h) override;
  std::string GetText() const override { return title_.GetText(); }
  void SetText(const char* text) override { title_.SetText(text); }
  Rect GetInnerRect() override;
  PreferredSize ComputePreferredSize(const SizeConstraints& constraints) override;

  void Activate();
  Form* FindTopmostOtherForm();
  void SetActive(bool active);
  bool IsActive() const { return GetState(ElementState::Selected); }
  bool EnsureFocus();
  void ClearSettings();
  uint32_t GetSettings() const { return settings_; }
  bool CanActivate() const { return settings_ & kSettingCanActivate; }
  void OpenDesigner();
  WeakElementPointer& last_focus() { return last_focus_; }
  Mover& mover() { return mover_; }

  // The designer lives with the text widgets; until it is installed the
  // design button does nothing.
  using DesignerHook = void (*)(Form* form);
  static void SetOpenDesignerHook(DesignerHook hook);

 protected:
  int TitleHeight();

 private:
  Mover mover_;
  Resizer resizer_;
  Label title_;
  Button design_;
  Button close_;
  uint32_t settings_ = 31;
  WeakElementPointer last_focus_;
};

}  // namespace vlq::elements
