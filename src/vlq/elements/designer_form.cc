/*
 * Runs a small live designer: the user edits layout text and sees the elements it builds. The
 * constructor loads the form's own layout and looks up the parts it needs by id; these may be
 * null, so later uses check first. A change of the source text and a call of SetTarget both end in
 * Rebuild, which empties the build area and, while there is a target, fills it again if
 * LayoutInflates accepts the text. Without a target it returns to the empty state.
 */
#include "vlq/elements/designer_form.h"

#include "vlq/element_factory.h"
#include "vlq/event.h"
#include "vlq/parse_node.h"
#include "vlq/text_parser.h"

namespace vlq::design {

namespace {

// The constructor finds the list box, source box and build container by the ids given here, so the
// two must stay in step.
constexpr const char kLayout[] =
    "LayoutBox\n"
    "\tdistribution gravity\n"
    "\tsize available\n"
    "\tLayoutBox\n"
    "\t\tgravity top bottom\n"
    "\t\tdistribution available\n"
    "\t\tdistribution-position top left\n"
    "\t\tsize available\n"
    "\t\taxis y\n"
    "\t\tLayoutBox\n"
    "\t\t\tdistribution available\n"
    "\t\t\tButton\n"
    "\t\t\t\ttext Test\n"
    "\t\t\t\tid test\n"
    "\t\tTextBox\n"
    "\t\t\tplaceholder @search\n"
    "\t\t\ttype search\n"
    "\t\t\tid element_list_search_box\n"
    "\t\tListBox\n"
    "\t\t\tid element_list_box\n"
    "\tLayoutBox\n"
    "\t\tdistribution available\n"
    "\t\tTextBox\n"
    "\t\t\tid source_text_box\n"
    "\t\t\tmultiline 1\n"
    "\t\t\tgravity all\n"
    "\t\tLayoutBox: axis: y, distribution: available, position: left\n"
    "\t\t\tScrollContainer\n"
    "\t\t\t\tid build_container\n"
    "\t\t\t\tgravity all\n"
    "\t\t\tLabelContainer: text: \"Adapt to container\"\n"
    "\t\t\t\tCheckBox: id: \"constrained\"\n";

// Builds the node tree and remembers whether the parser reported an error.
class CheckingTarget : public parsing::ParseNodeTarget {
 public:
  explicit CheckingTarget(parsing::ParseNode* root) : ParseNodeTarget(root, "{designer}") {}
  void OnError(int line, const std::string& message) override {
    // Kept so that LayoutInflates can refuse the text; the base class still gets the error.
    failed = true;
    ParseNodeTarget::OnError(line, message);
  }
  bool failed = false;
};

}  // namespace

bool LayoutInflates(const std::string& text) {
  ElementFactory* factory = GetElementFactory();
  if (!factory) return false;
  parsing::ParseNode root;
  CheckingTarget target(&root);
  if (!parsing::DataTextParserStream::Read(text.data(), text.size(), &target) || target.failed) return false;
  // Conditions are resolved first, so names are checked on the tree that results.
  root.ResolveConditions();
  for (parsing::ParseNode* node = root.GetFirstChild(); node; node = node->GetNextSibling()) {
    if (!factory->FindInflater(node->name())) return false;
  }
  return true;
}

DesignerForm::DesignerForm() {
  SetText("Empty Designer");
  // The size leaves out the terminating null of the array.
  if (ElementFactory* factory = GetElementFactory()) factory->LoadData(this, kLayout, sizeof(kLayout) - 1);
  element_list_box_ = static_cast<elements::ListBox*>(
      GetElementById(NameId("element_list_box"), elements::ListBox::TypeIdOf()));
  if (element_list_box_) element_list_box_->SetSource(nullptr);
  source_text_box_ = static_cast<elements::TextBox*>(
      GetElementById(NameId("source_text_box"), elements::TextBox::TypeIdOf()));
  if (source_text_box_) {
    handlers_.ListenChanged(source_text_box_, [this](const Event&) {
      Rebuild();
      return false;
    });
  }
  build_container_ = GetElementById(NameId("build_container"));
  if (build_container_) build_root_ = build_container_->GetContentContainer();
}

DesignerForm::~DesignerForm() {
  // The list box (a descendant) outlives the element list: take it away.
  target_.Set(nullptr);
  // With no target, Rebuild clears the list box's source and deletes the built elements.
  Rebuild();
}

void DesignerForm::SetTarget(Form* form) {
  target_.Set(nullptr);
  Rebuild();
  target_.Set(form);
  // Set after the target, so a rebuild triggered by the change already sees the new form. With a
  // null form the Rebuild below empties the text again.
  if (source_text_box_) source_text_box_->SetText("Label: text: foo");
  Rebuild();
}

void DesignerForm::Rebuild() {
  if (build_root_) {
    while (Element* child = build_root_->GetFirstChild()) {
      // Each child is unlinked before it is deleted, and the first child is read anew each time,
      // so the loop ends when none is left.
      build_root_->RemoveChild(child);
      delete child;
    }
  }
  if (Element* target = target_.Get()) {
    SetTextFormatted("Designer: %s", target->GetTypeName());
    std::string source = source_text_box_ ? source_text_box_->GetText() : std::string();
    // The factory skips what it cannot build, so the text is checked first.
    if (build_root_ && LayoutInflates(source)) {
      LoadLayout(build_root_, source);
    } else {
      // Replaces the title set above; the build area stays empty.
      SetText("INVALID");
    }
    UpdateElementList();
    if (source_text_box_) source_text_box_->SetFocus(FocusReason::Programmatic);
  } else {
    SetText("Empty Designer");
    if (element_list_box_) element_list_box_->SetSource(nullptr);
    if (source_text_box_) source_text_box_->SetText("");
  }
}

void DesignerForm::UpdateElementList() {
  if (element_list_.GetItemCount() > 0) element_list_.DeleteAllItems();
  element_list_.AddItem(new ElementItem("foo", NameId(0u), nullptr));
  if (element_list_box_) element_list_box_->SetSource(&element_list_);
}

void OpenDesigner(elements::Form* form) {
  Element* root = form;
  while (root->GetParent()) root = root->GetParent();
  auto* designer = new DesignerForm;
  designer->SetRect(Rect(100, 50, 900, 600));
  // Added before SetTarget, whose focus call then finds the designer already in the tree.
  root->AddChild(designer);
  designer->SetTarget(form);
}

}  // namespace vlq::design
