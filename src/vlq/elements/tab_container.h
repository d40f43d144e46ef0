#pragma once

#include "vlq/element.h"
#include "vlq/element_hooks.h"
#include "vlq/elements/layout_box.h"
#include "vlq/elements/widget_type.h"
#include "vlq/popup_alignment.h"

namespace vlq::elements {

// A bar of tab buttons on one side of a stack of pages; the selected tab's
// page is shown.
class TabContainer : public Element {
 public:
  VLQ_TYPED_OBJECT_WITH_ID(TabContainer, Element, TabContainerTypeId)

  // The tab bar: buttons added to it become tabs.
  class TabLayoutBox : public LayoutBox {
   public:
    VLQ_TYPED_OBJECT(TabLayoutBox, LayoutBox)
    void OnChildAdded(Element* child) override;
    PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;
  };

  TabContainer();
  ~TabContainer() override;

  void LoadFromNode(InflateArgs& args) override;
  Axis GetAxis() const override { return root_.GetAxis(); }
  void SetAxis(Axis axis) override;
  int GetValue() const override { return current_page_; }
  void SetValue(int page) override;
  bool OnEvent(const Event& event) override;
  void OnUpdate() override;
  Element* GetContentContainer() override { return &content_; }

  void SetAlignment(Align align);
  Align GetAlignment() const { return align_; }
  LayoutBox& tab_bar() { return tab_bar_; }
  LayoutBox& root_layout() { return root_; }

  static void RegisterInflater();

 private:
  LayoutBox root_;
  TabLayoutBox tab_bar_;
  Element content_;
  bool pages_pending_ = true;
  int current_page_ = 0;
  Align align_ = Align::Top;
};

}  // namespace vlq::elements
