/*
 * Keeps sources and their observers linked both ways and fills a source from node text. Either
 * side may die first: each destructor undoes the link on both sides.
 */
#include "vlq/list_item_source.h"

#include <cmath>

#include "vlq/parse_node.h"
#include "vlq/util/string_util.h"

namespace vlq {

ListItemSource::~ListItemSource() {
  // Observers that outlive their source must not keep pointing at it.
  while (ListItemObserver* observer = observers_.GetFirst()) {
    observers_.Remove(observer);
    // Set directly rather than through SetSource, so no OnSourceChanged is sent.
    observer->source_ = nullptr;
  }
}

bool ListItemSource::Filter(int index, const char* filter) {
  const char* text = GetItemText(index);
  return text && FindTextCaseInsensitive(text, filter) != nullptr;
}

void ListItemSource::InvokeItemAdded(int index) {
  // GetAndStep moves on before the call, so an observer may detach itself inside its callback.
  auto it = observers_.IterateForward();
  while (ListItemObserver* observer = it.GetAndStep()) observer->OnItemAdded(index);
}

void ListItemSource::InvokeAllItemsRemoved() {
  auto it = observers_.IterateForward();
  while (ListItemObserver* observer = it.GetAndStep()) observer->OnAllItemsRemoved();
}

// From a destructor the OnSourceChanged call reaches the base version, not a derived override.
ListItemObserver::~ListItemObserver() { SetSource(nullptr); }

void ListItemObserver::SetSource(ListItemSource* source) {
  if (source == source_) return;
  if (source_) source_->observers_.Remove(this);
  if (source) source->observers_.AddLast(this);
  source_ = source;
  // Last, so the callback sees the new source and is already linked to it.
  OnSourceChanged();
}

namespace {

NameId ReadId(parsing::ParseNode* node) {
  if (!node) return NameId();
  Value& value = node->FollowReference()->value();
  switch (value.GetType()) {
    case ValueType::String:
      return NameId(value.StringOrNull());
    case ValueType::Int:
      return NameId(int32_t(value.GetInt()));
    case ValueType::Float: {
      // Truncation goes toward zero, 2.9 to 2 and -2.9 to -2; NaN fails the comparisons in the
      // return and gives no id.
      float f = std::trunc(value.GetFloat());
      // Out-of-range floats would be undefined to convert.
      return f > -2147483648.0f && f < 2147483648.0f ? NameId(int32_t(f)) : NameId();
    }
    default:
      return NameId();
  }
}

}  // namespace

void ReadItemsFromNode(parsing::ParseNode* node, GenericStringItemSource* source) {
  parsing::ParseNode* items = node ? node->GetNode("items") : nullptr;
  if (!items) return;
  for (parsing::ParseNode* child = items->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (std::string_view(child->name()) != "item") continue;
    std::string text = child->GetValueString("text", "");
    // The source owns the item; without an "id" child the id is 0.
    source->AddItem(new GenericStringItem(text.c_str(), ReadId(child->GetNode("id"))));
  }
}

}  // namespace vlq
