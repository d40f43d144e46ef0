#include "vlq/list_item_source.h"

namespace vlq {

// Filled in once the widget classes exist.
Element* ListItemSource::CreateItemElement(int, ListItemObserver*) { return nullptr; }

Element* CreateItemElementWithId(ListItemSource* source, int index, ListItemObserver* observer,
                                 NameId) {
  return source->ListItemSource::CreateItemElement(index, observer);
}

}  // namespace vlq
