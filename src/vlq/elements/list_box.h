#pragma once

#include <string>

#include "vlq/element.h"
#include "vlq/elements/layout_box.h"
#include "vlq/elements/scroll_container.h"
#include "vlq/list_item_source.h"

namespace vlq::elements {

// The items of a source as a column of item elements in a scroll
// container, with one selected item (the value is its index).
class ListBox : public Element, public ListItemObserver {
 public:
  VLQ_TYPED_OBJECT(ListBox, Element)

  ListBox();
  ~ListBox() override;

  int GetValue() const override { return value_; }
  void SetValue(int index) override;
  bool OnEvent(const Event& event) override;
  void OnUpdate() override { ValidateList(); }
  void OnUpdateAfterChildren() override;
  void OnSkinChanged() override;
  void LoadFromNode(InflateArgs& args) override;

  void OnSourceChanged() override { InvalidateList(); }
  void OnItemAdded(int) override { InvalidateList(); }
  void OnItemRemoved(int) override { InvalidateList(); }
  void OnAllItemsRemoved() override;
  void OnItemChanged(int index) override;

  Element* GetItemElement(int index);
  void ValidateList();
  void ScrollToCurrent();
  bool ChangeValue(SpecialKey key);
  Element* CreateItemElementAfter(int index, Element* reference);

  // Rebuilds the list with only the items holding the text.
  void SetFilter(const char* filter);
  const std::string& GetFilter() const { return filter_; }
  void SetHeaderString(NameId id) { header_string_ = id; }

  GenericStringItemSource* GetDefaultSource() { return &default_source_; }
  ScrollContainer& container() { return container_; }
  LayoutBox& layout() { return layout_; }

  static void RegisterInflater();

 private:
  void InvalidateList();

  ScrollContainer container_;
  LayoutBox layout_;
  GenericStringItemSource default_source_;
  int value_ = -1;
  std::string filter_;
  bool list_invalid_ = false;
  bool scroll_to_current_ = false;
  NameId header_string_ = NameId("ListBox.header");
};

// The header above filtered items: the format when its conversions are two
// "%d" (with any "%%"), filled with the shown and total counts; otherwise
// the built-in "Showing %d of %d". The text is replaceable, so it is never
// trusted as a format.
std::string FormatListHeader(const std::string& format, int shown, int total);

}  // namespace vlq::elements
