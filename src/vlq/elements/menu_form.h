#pragma once

#include "vlq/element_listener.h"
#include "vlq/elements/box.h"
#include "vlq/elements/label.h"
#include "vlq/elements/layout_box.h"
#include "vlq/elements/list_box.h"
#include "vlq/elements/popup_form.h"

namespace vlq::elements {

// A popup menu over a source. The chosen item reaches the element that
// opened it as a Click whose reference id is the item's id.
class MenuForm : public PopupForm {
 public:
  VLQ_TYPED_OBJECT(MenuForm, PopupForm)

  MenuForm(Element* target, NameId id);
  ~MenuForm() override;

  bool OnEvent(const Event& event) override;
  void Show(ListItemSource* source, const PopupAlignment& alignment, int initial_index);
  ListBox& list() { return list_; }

 private:
  ListBox list_;
};

}  // namespace vlq::elements

namespace vlq {

// A list row with an optional icon and, for items with a sub source, an
// arrow; clicking such a row opens the sub-menu beside it.
class SimpleBoxItemElement : public elements::LayoutBox, public ElementListener {
 public:
  SimpleBoxItemElement(NameId image, ListItemSource* sub_source, const char* text);
  ~SimpleBoxItemElement() override;

  bool OnEvent(const Event& event) override;
  void OnElementDeleted(Element* element) override;

  void OpenSubMenu();
  void CloseSubMenu();
  elements::MenuForm* GetSubMenu() const { return menu_; }

 private:
  ListItemSource* sub_source_;
  elements::Label label_;
  elements::IconBox image_;
  elements::IconBox arrow_;
  elements::MenuForm* menu_ = nullptr;
};

}  // namespace vlq
