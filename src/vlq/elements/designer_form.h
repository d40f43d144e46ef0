#pragma once

#include <string>

#include "vlq/element_listener.h"
#include "vlq/elements/form.h"
#include "vlq/elements/list_box.h"
#include "vlq/elements/text_box.h"
#include "vlq/list_item_source.h"
#include "vlq/message_handler.h"

namespace vlq::design {

// A live layout editor: node text on the left, the elements it builds on
// the right, rebuilt on every edit; the title names the designed form or
// says "INVALID" when the text does not inflate.
class DesignerForm : public elements::Form, public MessageHandler, public ElementListener {
 public:
  VLQ_TYPED_OBJECT(DesignerForm, elements::Form)

  struct ElementItem : GenericStringItem {
    ElementItem(const char* text, NameId id, Element* element) : GenericStringItem(text, id), element(element) {}
    Element* element;  // Not owned.
  };

  DesignerForm();
  ~DesignerForm() override;

  // Designs the form (or nothing): its source starts as a label "foo".
  void SetTarget(Form* form);
  Form* GetTarget() const { return static_cast<Form*>(target_.Get()); }
  void Rebuild();
  void UpdateElementList();

  elements::TextBox* source_text_box() const { return source_text_box_; }
  Element* build_root() const { return build_root_; }
  elements::ListBox* element_list_box() const { return element_list_box_; }

 private:
  EventHandlerGroup handlers_{this};
  elements::ListBox* element_list_box_ = nullptr;
  ListItemSourceList<ElementItem> element_list_;
  elements::TextBox* source_text_box_ = nullptr;
  Element* build_container_ = nullptr;
  Element* build_root_ = nullptr;
  WeakElementPointer target_;
};

// Whether node text inflates: it parses without an error and every
// top-level node names a registered element class.
bool LayoutInflates(const std::string& text);

// What a form's design button does: a designer for it on the form's root.
void OpenDesigner(elements::Form* form);

}  // namespace vlq::design
