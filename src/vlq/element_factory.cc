/*
 * Builds element trees from node text. LoadData parses the text, and CreateElement looks up an
 * inflater by node name, makes the element, loads its properties and recurses into the child
 * nodes. RegisterAllInflaters fills the current factory, so SetElementFactory has to be called
 * before it.
 */
#include "vlq/element_factory.h"

#include "vlq/elements/widgets.h"

#include "vlq/elements/designer_form.h"

#include "vlq/parse_node.h"
#include "vlq/util/number_text.h"

namespace vlq {

namespace {
// A plain pointer that is never deleted here; whoever sets it keeps the ownership.
ElementFactory* element_factory = nullptr;
}  // namespace

ElementFactory* GetElementFactory() { return element_factory; }
void SetElementFactory(ElementFactory* factory) { element_factory = factory; }

void ElementFactory::AddInflater(std::unique_ptr<parsing::ElementInflater> inflater) {
  inflaters_.push_back(std::move(inflater));
}

// Scans in registration order, so the earlier inflater wins if two share a name. A null name finds
// nothing.
parsing::ElementInflater* ElementFactory::FindInflater(const char* name) const {
  if (!name) return nullptr;
  for (const auto& inflater : inflaters_) {
    if (inflater->name() == name) return inflater.get();
  }
  return nullptr;
}

// The parsed root is only a container: its children become elements, it does not. Nodes without an
// inflater are passed over and the result is still true.
bool ElementFactory::LoadData(Element* parent, const char* text, size_t length) {
  parsing::ParseNode root;
  root.ReadData(text, length);
  for (parsing::ParseNode* node = root.GetFirstChild(); node; node = node->GetNextSibling())
    CreateElement(parent, node);
  return true;
}

namespace {

// "autofocus": a String by its decimal prefix, a Float truncated, an Int.
int AutofocusValue(parsing::ParseNode* node) {
  // The value may sit behind a reference to another node, so that is followed first.
  const Value& value = node->FollowReference()->value();
  switch (value.GetType()) {
    case ValueType::String: {
      const char* text = value.StringOrNull();
      return text ? util::ParseInt(text) : 0;
    }
    // Truncation makes 0.5 count as 0, which means no autofocus.
    case ValueType::Float: return int(value.GetFloat());
    case ValueType::Int: return value.GetInt();
    default: return 0;
  }
}

}  // namespace

bool ElementFactory::CreateElement(Element* parent, parsing::ParseNode* node) {
  parsing::ElementInflater* inflater = FindInflater(node->name());
  // Property nodes such as "autofocus" are tried as elements too; with no inflater of that name
  // they end here without effect.
  if (!inflater) return false;
  InflateArgs args{this, parent->GetContentContainer(), node, inflater->sync_type()};
  Element* element = inflater->Create(args);
  if (!element) return false;
  // Properties come before the child nodes, so the children are created in an element that is
  // already set up.
  element->LoadFromNode(args);
  for (parsing::ParseNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    CreateElement(element, child);
  // Handled after the children, so the subtree is complete when the focus arrives. If several
  // nodes ask for it, the request made last comes from the outermost or latest one.
  if (parsing::ParseNode* autofocus = node->GetNode("autofocus")) {
    if (AutofocusValue(autofocus)) element->SetFocus(FocusReason::Programmatic);
  }
  return true;
}

void LoadLayout(Element* parent, const std::string& text) {
  // Without a factory this does nothing.
  if (ElementFactory* factory = GetElementFactory()) factory->LoadData(parent, text.data(), text.size());
}

void Element::RegisterInflater() {
  GetElementFactory()->AddInflater(
      std::make_unique<parsing::SimpleElementInflater<Element>>("Element", ValueType::Null));
}

void RegisterAllInflaters() {
  // Element first, then the widget classes alphabetically: Box, Button,
  // CheckBox, Dimmer, DropDownButton, GroupBox, IconBox, ImageBox, Label,
  // LabelContainer, LayoutBox, ListBox, Mover, ProgressSpinner, RadioButton,
  // Resizer, ScrollBar, ScrollContainer, Separator, Slider, SpinBox,
  // SplitContainer, TabContainer, TextBox, ToggleContainer. Each class adds
  // its call at its place.
  Element::RegisterInflater();
  elements::Box::RegisterInflater();
  elements::Button::RegisterInflater();
  elements::CheckBox::RegisterInflater();
  elements::Dimmer::RegisterInflater();
  elements::DropDownButton::RegisterInflater();
  elements::GroupBox::RegisterInflater();
  elements::IconBox::RegisterInflater();
  elements::ImageBox::RegisterInflater();
  elements::Label::RegisterInflater();
  elements::LabelContainer::RegisterInflater();
  elements::LayoutBox::RegisterInflater();
  elements::ListBox::RegisterInflater();
  elements::Mover::RegisterInflater();
  elements::ProgressSpinner::RegisterInflater();
  elements::RadioButton::RegisterInflater();
  elements::Resizer::RegisterInflater();
  elements::ScrollBar::RegisterInflater();
  elements::ScrollContainer::RegisterInflater();
  elements::Separator::RegisterInflater();
  elements::Slider::RegisterInflater();
  elements::SpinBox::RegisterInflater();
  elements::SplitContainer::RegisterInflater();
  elements::TabContainer::RegisterInflater();
  elements::TextBox::RegisterInflater();
  elements::ToggleContainer::RegisterInflater();
  // The design button of every form opens the designer.
  elements::Form::SetOpenDesignerHook(&design::OpenDesigner);
}

}  // namespace vlq
