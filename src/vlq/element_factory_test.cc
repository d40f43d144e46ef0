/*
 * Loads small indented layout texts into a root element and checks what comes out. The fixture
 * installs a factory, a font manager and two extra inflaters, so that the node names Test and
 * Redirect create the local classes Preset and Redirecting. LoadLayout puts the new elements below
 * root, where the tests find them by position or id. The globals set in SetUp are cleared in
 * TearDown, after the loaded elements are gone.
 */
#include "vlq/element_factory.h"

#include <gtest/gtest.h>

#include <functional>

#include "vlq/core_lists.h"
#include "vlq/testing/test_elements.h"
#include "vlq/text/font.h"
#include "vlq/value_group.h"

namespace vlq {
namespace {

using testing::TestElement;

constexpr const char* kSkin = R"(elements
	Plain
		background-color #000001
)";

// Children of a layout node go into its inner element.
class Redirecting : public TestElement {
 public:
  Redirecting() {
    inner = new TestElement;
    AddChild(inner);
  }
  Element* GetContentContainer() override { return inner; }
  TestElement* inner;
};

// A plain test element that starts with a value, to see inflation reset it.
class Preset : public TestElement {
 public:
  Preset() { value = 99; }
};

class ElementFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.skin_loaded);
    SetElementFactory(&factory);
    text::SetFontManager(&fonts);
    // The factory is installed first because RegisterAllInflaters is not handed one, unlike the
    // two direct AddInflater calls below.
    RegisterAllInflaters();
    factory.AddInflater(std::make_unique<parsing::SimpleElementInflater<Preset>>("Test", ValueType::Int));
    factory.AddInflater(std::make_unique<parsing::SimpleElementInflater<Redirecting>>("Redirect", ValueType::Null));
    root.SetRect({0, 0, 200, 100});
  }
  // Deleting a child has to unlink it from root, or this loop would not end. The globals point at
  // fixture members, so they are reset before those members are destroyed.
  void TearDown() override {
    while (Element* child = root.GetFirstChild()) delete child;
    text::SetFontManager(nullptr);
    SetElementFactory(nullptr);
  }

  // Returns null when root is empty: first and last child are then both null and the EXPECT
  // passes, so Keys checks the pointer itself.
  TestElement* Only() {
    EXPECT_EQ(root.GetFirstChild(), root.GetLastChild());
    return static_cast<TestElement*>(root.GetFirstChild());
  }

  testing::ElementTestWorld world{kSkin};
  ElementFactory factory;
  text::FontManager fonts;
  TestElement root;
};

// Names that are not recognised fall back instead of failing: axis horizontal gives Y, gravity
// centre gives left and top, visibility hidden stays Visible.
TEST_F(ElementFactoryTest, Keys) {
  LayoutParams width_lp;
  width_lp.min_w = width_lp.max_w = width_lp.pref_w = 40;
  width_lp.max_h = 30;
  // keys is the text below one Test node. The loop supplies the tab of its first line, so further
  // lines carry their own: one tab for a sibling key, two for a key nested under lp or font.
  struct Case {
    const char* keys;
    std::function<bool(TestElement*)> check;
  } cases[] = {
      {"id foo", [](TestElement* e) { return e->GetId() == NameId("foo"); }},
      {"id 5", [](TestElement* e) { return e->GetId() == NameId(5); }},
      {"group-id g", [](TestElement* e) { return e->GetGroupId() == NameId("g"); }},
      {"", [](TestElement* e) { return e->value == 0; }},  // the value is always set
      {"value 12", [](TestElement* e) { return e->value == 12; }},
      {"data 42", [](TestElement* e) { return e->data().GetInt() == 42; }},
      {"is-focusable 1", [](TestElement* e) { return e->GetFlag(Element::kFlagFocusable); }},
      {"ignore-input 1", [](TestElement* e) { return e->GetFlag(Element::kFlagIgnoreInput); }},
      {"opacity 0.5", [](TestElement* e) { return e->GetOpacity() == 0.5f; }},
      {"text hello", [](TestElement* e) { return e->text == "hello"; }},
      {"axis horizontal", [](TestElement* e) { return e->axis == Axis::Y; }},
      {"axis x", [](TestElement* e) { return e->axis == Axis::X; }},
      {"gravity right", [](TestElement* e) { return e->GetGravity() == (Gravity::Right | Gravity::Top); }},
      {"gravity all", [](TestElement* e) { return e->GetGravity() == Gravity::All; }},
      {"gravity centre", [](TestElement* e) { return e->GetGravity() == (Gravity::Left | Gravity::Top); }},
      {"gravity \"left bottom\"", [](TestElement* e) { return e->GetGravity() == (Gravity::Left | Gravity::Bottom); }},
      {"visibility hidden", [](TestElement* e) { return e->GetVisibility() == Visibility::Visible; }},
      {"visibility gone", [](TestElement* e) { return e->GetVisibility() == Visibility::Gone; }},
      {"visibility invisible", [](TestElement* e) { return e->GetVisibility() == Visibility::Invisible; }},
      {"state disabled", [](TestElement* e) { return e->GetState(ElementState::Disabled); }},
      {"state enabled", [](TestElement* e) { return !e->GetState(ElementState::Disabled); }},
      {"skin Plain", [](TestElement* e) { return e->GetSkinBg() == NameId("Plain"); }},
      {"tooltip tip", [](TestElement* e) { return e->GetTooltip() == "tip"; }},
      {"lp\n\t\twidth 40\n\t\tmax-height 30",
       [&](TestElement* e) {
         // width 40 fills min_w, max_w and pref_w together, whereas max-height sets max_h alone
         // and leaves the other heights unset.
         const LayoutParams* lp = e->GetLayoutParams();
         return lp && lp->min_w == 40 && lp->max_w == 40 && lp->pref_w == 40 && lp->max_h == 30 &&
                lp->min_h == kLayoutUnset && lp->pref_h == kLayoutUnset;
       }},
      {"lp\n\t\twidth 40", [](TestElement* e) { return e->GetRect() == Rect(0, 0, 40, 0); }},  // placed
      {"lp\n\t\twidth 40\n\trect 1 2 3 4", [](TestElement* e) { return e->GetRect() == Rect(1, 2, 3, 4); }},
      {"gravity all", [](TestElement* e) { return e->GetRect() == Rect(0, 0, 200, 100); }},
      {"rect 1 2 3", [](TestElement* e) { return e->GetRect() == Rect(0, 0, 0, 0); }},
      {"font\n\t\tsize 20", [](TestElement* e) { return e->GetComputedFont() == text::FontSpec(NameId(0u), 20); }},
      // Out of range stores size 0, which inherits the default face.
      {"font\n\t\tsize 40000", [](TestElement* e) { return e->GetComputedFont().GetSize() == 16; }},
  };
  for (const Case& c : cases) {
    LoadLayout(&root, std::string("Test\n\t") + c.keys + "\n");
    TestElement* e = Only();
    ASSERT_NE(e, nullptr) << c.keys;
    EXPECT_TRUE(c.check(e)) << c.keys;
    // The next case needs an empty root again, since Only expects a single child.
    delete e;
  }
}

TEST_F(ElementFactoryTest, UnknownNodesAreSkippedWithTheirSubtree) {
  LoadLayout(&root, "Test\n\tid a\nUnknown\n\tTest\n\t\tid hidden\nTest\n\tid b\n");
  ASSERT_EQ(root.GetFirstChild()->GetId(), NameId("a"));
  // With a and b as direct neighbours, Unknown left no placeholder behind, and the lookup below
  // shows that its Test child was not kept elsewhere in the tree.
  EXPECT_EQ(root.GetFirstChild()->GetNextSibling()->GetId(), NameId("b"));
  EXPECT_EQ(root.GetFirstChild()->GetNextSibling(), root.GetLastChild());
  EXPECT_EQ(root.GetElementById(NameId("hidden")), nullptr);
}

// Both nodes ask for the focus, but the first lacks is-focusable: it still joins the tree, and
// only its request is dropped.
TEST_F(ElementFactoryTest, Autofocus) {
  LoadLayout(&root, "Test\n\tid refused\n\tautofocus 1\nTest\n\tid taken\n\tis-focusable 1\n\tautofocus 1\n");
  EXPECT_NE(root.GetElementById(NameId("refused")), nullptr);
  EXPECT_EQ(Element::focused_element, root.GetElementById(NameId("taken")));
}

TEST_F(ElementFactoryTest, ChildrenGoIntoTheContentContainer) {
  LoadLayout(&root, "Redirect\n\tTest\n\t\tid c\n\tElement\n\t\tid d\n");
  auto* redirect = static_cast<Redirecting*>(root.GetFirstChild());
  Element* c = root.GetElementById(NameId("c"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetParent(), redirect->inner);
  // d follows c directly, so both went into inner in the order of the text.
  EXPECT_EQ(c->GetNextSibling(), root.GetElementById(NameId("d")));
}

TEST_F(ElementFactoryTest, ConnectionsShareAValue) {
  LoadLayout(&root, "Test\n\tid a\n\tvalue 3\n\tconnection shared_value\nTest\n\tid b\n\tconnection shared_value\n");
  auto* a = static_cast<TestElement*>(root.GetElementById(NameId("a")));
  auto* b = static_cast<TestElement*>(root.GetElementById(NameId("b")));
  EXPECT_EQ(a->value, 3);
  EXPECT_EQ(b->value, 3);  // joins with the group's value
  // Writing value alone tells nobody. DispatchEvent hands a's value to its group on Changed, and
  // that brings the 8 to b.
  a->value = 8;
  Event changed(EventType::Changed);
  Element::DispatchEvent(a, changed);
  EXPECT_EQ(b->value, 8);
}

// As an id, 5 is read as the number NameId(5), but the connection 4711 is found under the string.
// The two groups also stay apart: a shared one would have given b the value 3.
TEST_F(ElementFactoryTest, NumericConnectionNamesAreNames) {
  LoadLayout(&root, "Test\n\tid a\n\tvalue 3\n\tconnection 4711\nTest\n\tid b\n\tvalue 5\n\tconnection 4712\n");
  auto* b = static_cast<TestElement*>(root.GetElementById(NameId("b")));
  EXPECT_EQ(b->value, 5);
  EXPECT_NE(GetValueGroupRegistry().Find(NameId("4711")), nullptr);
}

}  // namespace
}  // namespace vlq
