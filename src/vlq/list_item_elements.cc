/*
 * Builds the element that shows one list item, choosing its kind from the item's sub-source, image
 * and text.
 */
#include "vlq/elements/box.h"
#include "vlq/elements/label.h"
#include "vlq/elements/menu_form.h"
#include "vlq/list_item_source.h"

namespace vlq {

Element* ListItemSource::CreateItemElement(int index, ListItemObserver*) {
  const char* text = GetItemText(index);
  ListItemSource* sub_source = GetSubSource(index);
  NameId image = GetItemImage(index);
  // Tested first, so an item with an image stays a row even when its text is "-".
  if (sub_source || image != NameId()) return new SimpleBoxItemElement(image, sub_source, text);
  if (text && text[0] == '-') {
    auto* separator = new elements::Separator();
    separator->SetGravity(Gravity::All);
    separator->SetSkinBg(NameId("ListItem.separator"));
    return separator;
  }
  auto* label = new elements::Label();
  label->SetSkinBg(NameId("ListItem"));
  label->SetText(text);
  label->SetTextAlign(elements::TextAlign::Left);
  return label;
}

Element* CreateItemElementWithId(ListItemSource* source, int index, ListItemObserver* observer, NameId id) {
  // The qualified call skips virtual dispatch; ListItemSourceList overrides this method to call
  // here, so a virtual call would recurse without end.
  Element* element = source->ListItemSource::CreateItemElement(index, observer);
  if (element) {
    element->SetId(id);
    Element::states_dirty = true;
  }
  return element;
}

}  // namespace vlq
