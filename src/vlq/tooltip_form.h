#pragma once

#include "vlq/elements/popup_form.h"
#include "vlq/elements/text_box.h"
#include "vlq/rect.h"

namespace vlq {

// The popup that shows an element's tooltip text beside the pointer.
class TooltipForm : public elements::PopupForm {
 public:
  VLQ_TYPED_OBJECT(TooltipForm, elements::PopupForm)

  explicit TooltipForm(Element* target);
  ~TooltipForm() override;

  // Adds the form on top of its target's root at the point, kept on screen.
  void Show(int x, int y);
  // Opens to the left of or above the point where it would leave the root.
  Rect GetAlignedRect(int x, int y);

  int show_x() const { return show_x_; }
  int show_y() const { return show_y_; }
  elements::TextBox& content() { return content_; }

 private:
  elements::TextBox content_;
  int show_x_ = 0;
  int show_y_ = 0;
};

}  // namespace vlq
