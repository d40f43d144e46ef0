/*
 * Builds a tabbed pane from nested elements: a root layout that holds a page container and a tab
 * bar. A page and its tab are matched purely by position among their siblings, so SetValue walks
 * both lists in step, showing one page and switching on one tab. A press on a tab reaches OnEvent,
 * which turns the tab into an index and hands it to SetValue. The first OnUpdate replays the
 * current page once, which brings tabs and pages added before it into line.
 */
#include "vlq/elements/tab_container.h"

#include <algorithm>
#include <string>

#include "vlq/element_factory.h"
#include "vlq/element_listener.h"
#include "vlq/elements/button.h"
#include "vlq/elements/widget_inflater.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"

namespace vlq::elements {

namespace {

const NameId kTabId("tab");

const char* AlignName(Align align) {
  switch (align) {
    case Align::Left:
      return "left";
    case Align::Right:
      return "right";
    case Align::Bottom:
      return "bottom";
    default:
      return "top";
  }
}

}  // namespace

// Gives a button the shared id that OnEvent looks for, replacing the one it had on arrival.
// Children of other types get no id here but still occupy a position, so they shift the index of
// the tabs after them.
void TabContainer::TabLayoutBox::OnChildAdded(Element* child) {
  if (Button* button = util::SafeCast<Button>(child)) {
    button->label().SetSqueezable(true);
    button->SetSkinBg(NameId("TabContainer.tab"));
    button->SetId(kTabId);
  }
  LayoutBox::OnChildAdded(child);
}

PreferredSize TabContainer::TabLayoutBox::ComputeContentSize(const SizeConstraints& constraints) {
  PreferredSize size = LayoutBox::ComputeContentSize(constraints);
  // The bar may shrink to nothing.
  if (GetAxis() == Axis::X) {
    // Caps the minimum along the bar at 1, so a bar that asks for 240 reports 1 and one that asks
    // for 0 keeps 0.
    size.min_w = std::min(size.min_w, 1);
  } else {
    size.min_h = std::min(size.min_h, 1);
  }
  return size;
}

TabContainer::TabContainer() {
  // The cast is unchecked, so callers of this hook must pass a TabContainer. The lambda captures
  // nothing; each new container just installs the same function again.
  GetFormHooks().tab_alignment_name = [](Element* tabs) {
    return AlignName(static_cast<TabContainer*>(tabs)->GetAlignment());
  };
  root_.SetSkinBg(NameId("TabContainer.rootlayout"));
  root_.SetAxis(Axis::Y);
  root_.SetGravity(Gravity::All);
  root_.SetLayoutDistribution(LayoutDistribution::Available);
  root_.SetLayoutOrder(true);
  tab_bar_.SetSkinBg(NameId("TabContainer.tablayout_x"));
  tab_bar_.SetAxis(Axis::X);
  tab_bar_.SetLayoutDistributionPosition(LayoutDistributionPosition::Center);
  tab_bar_.SetLayoutPosition(LayoutPosition::RightBottom);
  content_.SetSkinBg(NameId("TabContainer.container"));
  content_.SetGravity(Gravity::All);
  AddChild(&root_);
  root_.AddChild(&content_);
  root_.AddChild(&tab_bar_);
}

// The three children are members, destroyed in reverse order of declaration, so the pages and the
// bar die before the root. Unlinking them first keeps the root from holding pointers to destroyed
// elements.
TabContainer::~TabContainer() {
  root_.RemoveChild(&tab_bar_);
  root_.RemoveChild(&content_);
  RemoveChild(&root_);
}

void TabContainer::SetAxis(Axis axis) {
  root_.SetAxis(axis);
  // The bar runs across the root's axis: a root along Y gets a bar along X.
  tab_bar_.SetAxis(axis == Axis::X ? Axis::Y : Axis::X);
  tab_bar_.SetSkinBg(NameId(axis == Axis::Y ? "TabContainer.tablayout_x" : "TabContainer.tablayout_y"));
}

void TabContainer::SetAlignment(Align align) {
  bool horizontal_bar = align == Align::Top || align == Align::Bottom;
  SetAxis(horizontal_bar ? Axis::Y : Axis::X);
  // The bar was added after the pages, so the layout order has to change with the side it is shown
  // on.
  root_.SetLayoutOrder(align == Align::Left || align == Align::Top);
  tab_bar_.SetLayoutPosition(align == Align::Left || align == Align::Top ? LayoutPosition::RightBottom
                                                                        : LayoutPosition::LeftTop);
  align_ = align;
}

void TabContainer::SetValue(int page) {
  if (page == current_page_) return;
  // Stored before the walk, so a changed handler that reads the value gets the new page.
  current_page_ = page;
  WeakElementPointer self(this);
  Element* content = content_.GetFirstChild();
  Element* tab = tab_bar_.GetFirstChild();
  for (int i = 0; content && tab; ++i, content = content->GetNextSibling(), tab = tab->GetNextSibling()) {
    content->SetVisibility(i == page ? Visibility::Visible : Visibility::Invisible);
    WeakElementPointer alive_content(content);
    WeakElementPointer alive_tab(tab);
    tab->SetValue(i == page ? 1 : 0);
    // The changed handler of a toggling tab may have deleted the container,
    // the tab or its page; the walk cannot go on from a freed element.
    if (!self.Get() || !alive_tab.Get() || !alive_content.Get()) return;
  }
}

bool TabContainer::OnEvent(const Event& event) {
  // The parent test also guarantees that the counting loop below meets the target before the list
  // runs out.
  if ((event.type == EventType::Click || event.type == EventType::PointerDown) && event.target &&
      event.target->GetId() == kTabId && event.target->GetParent() == &tab_bar_) {
    int index = 0;
    for (Element* tab = tab_bar_.GetFirstChild(); tab != event.target; tab = tab->GetNextSibling()) ++index;
    SetValue(index);
    return true;
  }
  return Element::OnEvent(event);
}

void TabContainer::OnUpdate() {
  if (!pages_pending_) return;
  pages_pending_ = false;
  int page = current_page_;
  // Resetting to -1 gets the saved page past SetValue's early return, even when it is page 0.
  current_page_ = -1;
  SetValue(page);
}

void TabContainer::LoadFromNode(InflateArgs& args) {
  Element::LoadFromNode(args);
  parsing::ParseNode* node = args.node;
  if (node->GetNode("align")) {
    std::string align = node->GetValueString("align", "");
    if (align == "left") SetAlignment(Align::Left);
    if (align == "top") SetAlignment(Align::Top);
    if (align == "right") SetAlignment(Align::Right);
    if (align == "bottom") SetAlignment(Align::Bottom);
  }
  if (parsing::ParseNode* tabs = node->GetNode("tabs")) {
    for (parsing::ParseNode* child = tabs->GetFirstChild(); child; child = child->GetNextSibling()) {
      args.factory->CreateElement(&tab_bar_, child);
    }
    // The children were created by the loop above; this pass applies the properties of the tabs
    // node to the bar itself.
    InflateArgs tab_args{args.factory, nullptr, tabs, ValueType::Null};
    tab_bar_.LoadFromNode(tab_args);
  }
  if (parsing::ParseNode* content = node->GetNode("content")) {
    InflateArgs content_args{args.factory, nullptr, content, ValueType::Null};
    content_.LoadFromNode(content_args);
  }
  if (parsing::ParseNode* root = node->GetNode("root")) {
    InflateArgs root_args{args.factory, nullptr, root, ValueType::Null};
    root_.LoadFromNode(root_args);
  }
}

void TabContainer::RegisterInflater() { RegisterWidgetInflater<TabContainer>("TabContainer", ValueType::Null, false); }

}  // namespace vlq::elements
