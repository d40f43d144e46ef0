/*
 * Shows the items of a source as a scrolling column and keeps one of them selected by its source
 * index. Changes to the source or the filter only mark the list invalid; the next update rebuilds
 * the item elements in ValidateList, and scrolling to the selection waits until the children have
 * been updated. Each item element carries its source index in its data, which links clicks, keys
 * and the stored value to the source whatever the filtering or sorting. A choice is announced as a
 * Changed event from SetValue, and a click on an item also sends a Click event.
 */
#include "vlq/elements/list_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vlq/element_listener.h"
#include "vlq/elements/label.h"
#include "vlq/elements/menu_form.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/language.h"
#include "vlq/util/string_util.h"

namespace vlq::elements {

namespace {

constexpr const char* kDefaultHeader = "Showing %d of %d";

// Accepts nothing between the percent sign and the d, so "%5d" and "%ld" are refused along with
// "%s".
bool IsTwoCountFormat(const std::string& format) {
  int counts = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 >= format.size()) return false;
    // Steps over the character after the percent sign, so the second half of "%%" is not taken for
    // the start of another conversion.
    char next = format[++i];
    if (next == '%') continue;
    if (next != 'd') return false;
    ++counts;
  }
  return counts == 2;
}

// Starts at the element itself and climbs to the root, so inside a disabled parent every item
// counts as disabled.
bool IsDisabledWithAncestors(Element* element) {
  for (Element* e = element; e; e = e->GetParent()) {
    if (e->GetState(ElementState::Disabled)) return true;
  }
  return false;
}

}  // namespace

std::string FormatListHeader(const std::string& format, int shown, int total) {
  const char* checked = IsTwoCountFormat(format) ? format.c_str() : kDefaultHeader;
  // Checked above: exactly two int conversions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return util::FormatString(checked, shown, total);
#pragma GCC diagnostic pop
}

ListBox::ListBox() {
  SetSource(&default_source_);
  SetFocusable(true);
  SetSkinBg(NameId("ListBox"));
  container_.SetGravity(Gravity::All);
  container_.SetScrollMode(ScrollMode::YAuto);
  container_.SetAdaptContentSize(true);
  layout_.SetGravity(Gravity::All);
  layout_.SetAxis(Axis::Y);
  layout_.SetSpacing(0);
  layout_.SetLayoutSize(LayoutSize::Available);
  layout_.SetLayoutPosition(LayoutPosition::LeftTop);
  layout_.SetLayoutDistributionPosition(LayoutDistributionPosition::LeftTop);
  AddChild(&container_);
  container_.GetContentContainer()->AddChild(&layout_);
  container_.SetRect(GetInnerRect());
}

// The container and the layout are members, so they are unlinked before the base class deals with
// its children. The layout goes first because it is declared after the container and therefore
// destroyed before it. The source is let go last, while this object can still act as its observer.
ListBox::~ListBox() {
  // The item elements are the layout's own children and go with it.
  if (Element* parent = layout_.GetParent()) parent->RemoveChild(&layout_);
  RemoveChild(&container_);
  SetSource(nullptr);
}

// Several changes between two updates cost one rebuild. Until then the old item elements stay in
// place, so GetItemElement may still return them.
void ListBox::InvalidateList() {
  if (list_invalid_) return;
  list_invalid_ = true;
  Invalidate();
}

void ListBox::OnAllItemsRemoved() {
  InvalidateList();
  // Written directly instead of through SetValue, so no Changed event is sent.
  value_ = -1;
}

// Swaps a single element without a full rebuild. A pending rebuild makes this needless, and an
// item hidden by the filter has no element to swap. The new element goes in after the old one
// before that is removed, which keeps its place in the column, and it takes over the stored state
// so a selection survives.
void ListBox::OnItemChanged(int index) {
  if (list_invalid_) return;
  Element* old_element = GetItemElement(index);
  if (!old_element) return;
  if (Element* replacement = CreateItemElementAfter(index, old_element)) {
    if (replacement->GetStoredState() != old_element->GetStoredState()) {
      replacement->SetState(ElementState::All, false);
      replacement->SetState(old_element->GetStoredState(), true);
    }
  }
  layout_.RemoveChild(old_element);
  delete old_element;
}

void ListBox::SetFilter(const char* filter) {
  std::string updated = filter ? filter : "";
  if (updated == filter_) return;
  filter_ = std::move(updated);
  InvalidateList();
}

Element* ListBox::GetItemElement(int index) {
  // The filter header carries -1 as its index, so without this check "nothing selected" would find
  // the header.
  if (index == -1) return nullptr;
  for (Element* child = layout_.GetFirstChild(); child; child = child->GetNextSibling()) {
    if (child->data().GetInt() == index) return child;
  }
  return nullptr;
}

// A null reference appends at the end, which is how ValidateList keeps its order. Returns null
// when there is no source or the source makes no element.
Element* ListBox::CreateItemElementAfter(int index, Element* reference) {
  ListItemSource* source = GetSource();
  Element* element = source ? source->CreateItemElement(index, this) : nullptr;
  if (!element) return nullptr;
  element->data().SetInt(index);
  layout_.AddChild(element, ChildPosition::After, reference);
  return element;
}

void ListBox::ValidateList() {
  if (!list_invalid_) return;
  // Cleared before the work starts, so a change reported while the items are being created asks
  // for another rebuild and is not lost.
  list_invalid_ = false;
  while (Element* child = layout_.GetFirstChild()) {
    layout_.RemoveChild(child);
    delete child;
  }
  ListItemSource* source = GetSource();
  // An empty source leaves the column empty, without even the filter header.
  if (!source || source->GetItemCount() == 0) return;
  const int count = source->GetItemCount();
  std::vector<int> shown;
  for (int i = 0; i < count; ++i) {
    if (filter_.empty() || source->Filter(i, filter_.c_str())) shown.push_back(i);
  }
  if (source->GetSortOrder() != ListItemSource::SortOrder::None) {
    bool descending = source->GetSortOrder() == ListItemSource::SortOrder::Descending;
    // Sorts the indices and leaves the source as it is. Texts compare byte by byte, so "Zoo" comes
    // before "apple"; a missing text counts as empty, and equal texts keep their source order.
    // Both directions use a strict comparison, as stable_sort requires.
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
      const char* ta = source->GetItemText(a);
      const char* tb = source->GetItemText(b);
      int order = std::strcmp(ta ? ta : "", tb ? tb : "");
      return descending ? order > 0 : order < 0;
    });
  }
  if (!filter_.empty()) {
    Label* header = new Label();
    header->SetText(FormatListHeader(Translate(header_string_), int(shown.size()), count).c_str());
    header->SetSkinBg(NameId("ListBox.header"));
    // Makes ChangeValue pass over the header when keys move the selection.
    header->SetState(ElementState::Disabled, true);
    header->SetGravity(Gravity::All);
    header->data().SetInt(-1);
    layout_.AddChild(header);
  }
  for (int index : shown) CreateItemElementAfter(index, nullptr);
  // The elements are new, so the selection has to be marked again. If the filter hides the
  // selected item, the value stays and nothing is marked.
  if (Element* current = GetItemElement(value_)) current->SetState(ElementState::Selected, true);
  scroll_to_current_ = true;
}

// The old element is looked up before the value is overwritten. An index without an element is
// stored all the same, which lets a value be set before the list is built. The event goes out
// last, because a handler may delete this list.
void ListBox::SetValue(int index) {
  if (index == value_) return;
  if (Element* old_element = GetItemElement(value_)) old_element->SetState(ElementState::Selected, false);
  value_ = index;
  Element* new_element = GetItemElement(value_);
  if (new_element) new_element->SetState(ElementState::Selected, true);
  ScrollToCurrent();
  Event changed(EventType::Changed);
  changed.ref_id = new_element ? new_element->GetId() : NameId();
  DispatchEvent(this, changed);
}

void ListBox::ScrollToCurrent() {
  if (list_invalid_) {
    scroll_to_current_ = true;
    return;
  }
  scroll_to_current_ = false;
  if (Element* current = GetItemElement(value_)) {
    container_.ScrollIntoView(current->GetRect());
  } else {
    container_.ScrollTo(0, 0);
  }
}

void ListBox::OnUpdateAfterChildren() {
  if (scroll_to_current_) ScrollToCurrent();
}

void ListBox::OnSkinChanged() { container_.SetRect(GetInnerRect()); }

void ListBox::LoadFromNode(InflateArgs& args) {
  ReadItemsFromNode(args.node, &default_source_);
  Element::LoadFromNode(args);
}

// Returns true when an item that can be chosen was found, even if it was already selected, as with
// Home on the first item. Down and Home search forward, Up and End backward; with nothing
// selected, Down starts at the first child and Up at the last. The search does not wrap around.
bool ListBox::ChangeValue(SpecialKey key) {
  if (!GetSource() || !layout_.GetFirstChild()) return false;
  bool forward;
  switch (key) {
    case SpecialKey::Down:
    case SpecialKey::Home:
      forward = true;
      break;
    case SpecialKey::Up:
    case SpecialKey::End:
      forward = false;
      break;
    default:
      return false;
  }
  Element* current = GetItemElement(value_);
  // Stays null for Home and End, so the element they start at may itself be chosen, whereas Up and
  // Down have to leave the current one.
  Element* origin = nullptr;
  Element* start;
  if (key == SpecialKey::Home || (key == SpecialKey::Down && !current)) {
    start = layout_.GetFirstChild();
  } else if (key == SpecialKey::End || (key == SpecialKey::Up && !current)) {
    start = layout_.GetLastChild();
  } else {
    start = origin = current;
  }
  for (Element* e = start; e; e = forward ? e->GetNextSibling() : e->GetPrevSibling()) {
    if (e != origin && !IsDisabledWithAncestors(e)) {
      SetValue(e->data().GetInt());
      return true;
    }
  }
  return false;
}

bool ListBox::OnEvent(const Event& event) {
  if (event.type == EventType::Click && event.target && event.target->GetParent() == &layout_) {
    // SetValue sends Changed, and a handler may delete this list before the Click is sent.
    WeakElementPointer self(this);
    SetValue(event.target->data().GetInt());
    if (self.Get()) {
      // A choice in a sub-menu is told to the opener of the top-most menu.
      ListBox* target_list = this;
      Element* form = GetParentForm();
      // Climbs from this menu to the item that opened it, then to the menu holding that item,
      // until the form is no longer a menu. A list outside any menu sends the event from itself.
      while (MenuForm* menu = util::SafeCast<MenuForm>(form)) {
        target_list = &menu->list();
        Element* opener = menu->GetEventParent();
        form = opener ? opener->GetParentForm() : nullptr;
      }
      // Looked up afresh, because a Changed handler may have altered the value or the elements.
      Element* chosen = GetItemElement(value_);
      Event click(EventType::Click);
      click.ref_id = chosen ? chosen->GetId() : NameId();
      DispatchEvent(target_list, click);
    }
    return true;
  }
  if (event.type == EventType::KeyDown) {
    if (ChangeValue(event.special_key)) return true;
    return container_.OnEvent(event);
  }
  return Element::OnEvent(event);
}

void ListBox::RegisterInflater() { RegisterWidgetInflater<ListBox>("ListBox", ValueType::Int, false); }

}  // namespace vlq::elements
