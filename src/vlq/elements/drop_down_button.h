#pragma once

#include "vlq/element_listener.h"
#include "vlq/elements/box.h"
#include "vlq/elements/button.h"
#include "vlq/list_item_source.h"

namespace vlq::elements {

class MenuForm;

// A button showing the text of its source's selected item; clicking it
// opens a menu to choose another.
class DropDownButton : public Button, public ListItemObserver {
 public:
  VLQ_TYPED_OBJECT(DropDownButton, Button)

  DropDownButton();
  ~DropDownButton() override;

  int GetValue() const override { return value_; }
  void SetValue(int index) override;
  bool OnEvent(const Event& event) override;
  void LoadFromNode(InflateArgs& args) override;
  void OnSourceChanged() override;

  void OpenMenu();
  MenuForm* GetMenuIfOpen() const;
  GenericStringItemSource* GetDefaultSource() { return &default_source_; }

  static void RegisterInflater();

 private:
  GenericStringItemSource default_source_;
  IconBox arrow_;
  int value_ = -1;
  WeakElementPointer menu_;
  // Inflation sets the value only when the layout gives one.
  bool ignore_value_ = false;
};

}  // namespace vlq::elements
