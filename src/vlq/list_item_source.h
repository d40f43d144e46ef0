#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vlq/name_id.h"
#include "vlq/util/intrusive_list.h"
#include "vlq/value.h"

namespace vlq {

class Element;
class ListItemObserver;

namespace parsing {
class ParseNode;
}

// The items a list-like widget shows. Widgets observe a source and rebuild
// when it tells them items were added, changed or removed.
class ListItemSource {
 public:
  enum class SortOrder : uint32_t { None = 0, Ascending = 1, Descending = 2 };

  ListItemSource() = default;
  ListItemSource(const ListItemSource&) = delete;
  ListItemSource& operator=(const ListItemSource&) = delete;
  virtual ~ListItemSource();

  // True when the item's text holds the filter, ignoring ASCII case; an
  // empty filter matches nothing.
  virtual bool Filter(int index, const char* filter);
  virtual const char* GetItemText(int index) = 0;
  virtual ListItemSource* GetSubSource(int) { return nullptr; }
  virtual NameId GetItemImage(int) { return NameId(); }
  virtual NameId GetItemId(int) { return NameId(); }
  // A new element owned by the caller: an icon or sub-menu row, a
  // separator for texts beginning with '-', else a left-aligned label.
  virtual Element* CreateItemElement(int index, ListItemObserver* observer);
  virtual int GetItemCount() = 0;

  void InvokeItemAdded(int index);
  void InvokeAllItemsRemoved();

  SortOrder GetSortOrder() const { return sort_order_; }

 private:
  friend class ListItemObserver;
  util::IntrusiveListOf<ListItemObserver> observers_;
  SortOrder sort_order_ = SortOrder::None;
};

// A widget side of a source. It is linked into its source's observer list
// while it has one.
class ListItemObserver : public util::IntrusiveListEntryOf<ListItemObserver> {
 public:
  ListItemObserver() = default;
  ListItemObserver(const ListItemObserver&) = delete;
  ListItemObserver& operator=(const ListItemObserver&) = delete;
  virtual ~ListItemObserver();

  virtual void OnSourceChanged() {}
  virtual void OnItemChanged(int) {}
  virtual void OnItemAdded(int) {}
  virtual void OnItemRemoved(int) {}
  virtual void OnAllItemsRemoved() {}

  void SetSource(ListItemSource* source);
  ListItemSource* GetSource() const { return source_; }

 private:
  friend class ListItemSource;
  ListItemSource* source_ = nullptr;
};

// The item record of GenericStringItemSource (and the members every item
// type of ListItemSourceList has).
struct GenericStringItem {
  GenericStringItem(const char* text, NameId id) : text(text ? text : ""), id(id) {}

  std::string text;
  NameId id;
  NameId image;
  ListItemSource* sub_source = nullptr;
  Value tag;
};

// Shared by every ListItemSourceList: the default element with the item's
// id set on it.
Element* CreateItemElementWithId(ListItemSource* source, int index, ListItemObserver* observer,
                                 NameId id);

// A source over an array of items it owns.
template <class T>
class ListItemSourceList : public ListItemSource {
 public:
  ~ListItemSourceList() override {
    if (!items_.empty()) DeleteAllItems();
  }

  const char* GetItemText(int index) override { return item(index) ? item(index)->text.c_str() : nullptr; }
  ListItemSource* GetSubSource(int index) override { return item(index) ? item(index)->sub_source : nullptr; }
  NameId GetItemImage(int index) override { return item(index) ? item(index)->image : NameId(); }
  NameId GetItemId(int index) override { return item(index) ? item(index)->id : NameId(); }
  int GetItemCount() override { return int(items_.size()); }
  Element* CreateItemElement(int index, ListItemObserver* observer) override {
    return CreateItemElementWithId(this, index, observer, GetItemId(index));
  }

  void AddItem(T* item) {
    items_.emplace_back(item);
    InvokeItemAdded(int(items_.size()) - 1);
  }
  void DeleteAllItems() {
    items_.clear();
    InvokeAllItemsRemoved();
  }
  T* GetItem(int index) { return item(index); }

 private:
  T* item(int index) {
    return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)].get() : nullptr;
  }

  std::vector<std::unique_ptr<T>> items_;
};

class GenericStringItemSource : public ListItemSourceList<GenericStringItem> {};

// Appends one item per "item" child of the node's "items" child: its
// "text" (language references resolved) and its "id" (a text's NameId, an
// int, or a truncated float).
void ReadItemsFromNode(parsing::ParseNode* node, GenericStringItemSource* source);

}  // namespace vlq
