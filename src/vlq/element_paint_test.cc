/*
 * Checks painting through two records: the log and fields that TestElement fills in when painted,
 * and the quads that reach the test renderer. The skin gives its backgrounds different blue
 * values, so a list of fills shows which skin elements were drawn and in what order. The tests
 * build a small tree under a root on the stack, paint it once with PaintTree and compare.
 */
#include <gtest/gtest.h>

#include "vlq/element.h"
#include "vlq/testing/test_elements.h"

namespace vlq {
namespace {

using testing::TestElement;
using Log = std::vector<std::string>;

constexpr const char* kSkin = R"(elements
	Tinted
		text-color #00ff00
	Plain
		background-color #000001
	Overlaid
		background-color #000002
		overlays
			element Ring
	Ring
		background-color #000003
	OwnFocus
		background-color #000004
		overrides
			element Ring
				state focused
	generic_focus
		background-color #000005
)";

class ElementPaintTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world.skin_loaded); }

  // The blue byte of every recorded quad, which names the skin element here.
  std::vector<uint32_t> Fills() {
    // Quads still waiting have to be flushed into a batch before they can be counted. A quad takes
    // six vertices, so the first of each six is enough: #000003 yields 3.
    world.renderer.FlushBatch();
    std::vector<uint32_t> fills;
    for (const auto& batch : world.renderer.batches)
      for (size_t i = 0; i < batch.vertices.size(); i += 6) fills.push_back(batch.vertices[i].color >> 16 & 0xFF);
    return fills;
  }

  // The parent takes ownership of the new element. Without a skin name it has no background and
  // adds no fill.
  TestElement* Add(Element* parent, const char* name, Rect rect, const char* skin = nullptr) {
    auto* e = new TestElement(&log, name);
    parent->AddChild(e);
    e->SetRect(rect);
    if (skin) e->SetSkinBg(NameId(skin));
    return e;
  }

  testing::ElementTestWorld world{kSkin};
  Log log;
};

TEST_F(ElementPaintTest, OrderAndClip) {
  TestElement root(&log, "root");
  root.SetRect({0, 0, 3000, 3000});
  TestElement* a = Add(&root, "a", {0, 0, 10, 10});
  Add(a, "a1", {0, 0, 5, 5});
  Add(&root, "b", {20, 0, 10, 10});
  // Lies inside the root's 3000 wide rect, so it is the clip that has to drop it.
  Add(&root, "outside", {1500, 0, 10, 10});
  Add(&root, "empty", {40, 0, 0, 10});
  Add(&root, "hidden", {60, 0, 10, 10})->SetVisibility(Visibility::Invisible);
  // Building the tree has logged child-added entries, which must not mix with the paint entries.
  log.clear();
  root.PaintTree({});
  EXPECT_EQ(log, (Log{"root:paint", "a:paint", "a1:paint", "b:paint"}));
  EXPECT_EQ(world.renderer.translation_x(), 0);
  EXPECT_EQ(world.renderer.GetOpacity(), 255);
}

TEST_F(ElementPaintTest, OpacityMultiplies) {
  TestElement root;
  root.SetRect({0, 0, 100, 100});
  TestElement* parent = Add(&root, "parent", {0, 0, 50, 50});
  TestElement* child = Add(parent, "child", {0, 0, 10, 10});
  parent->SetOpacity(0.5f);
  child->SetOpacity(0.5f);
  root.PaintTree({});
  // Opacities are cut off, not rounded: 0.5 * 255 = 127.5 becomes 127, and half of that, 63.5,
  // becomes 63.
  EXPECT_EQ(parent->painted_opacity, 127);
  EXPECT_EQ(child->painted_opacity, 63);
}

TEST_F(ElementPaintTest, TextColourHandedDown) {
  TestElement root;
  root.SetRect({0, 0, 100, 100});
  TestElement* tinted = Add(&root, "tinted", {0, 0, 50, 50}, "Tinted");
  TestElement* child = Add(tinted, "child", {0, 0, 20, 20});
  TestElement* grandchild = Add(child, "grandchild", {0, 0, 10, 10});
  TestElement* plain = Add(&root, "plain", {60, 0, 10, 10}, "Plain");
  // The root has no skin and keeps this colour. Tinted replaces it for its own subtree, so its
  // sibling, whose skin sets no text colour, still gets the one passed in.
  root.PaintTree({Color(1, 2, 3)});
  EXPECT_EQ(root.painted_color, Color(1, 2, 3));
  EXPECT_EQ(tinted->painted_color, Color(0, 255, 0));
  EXPECT_EQ(grandchild->painted_color, Color(0, 255, 0));
  EXPECT_EQ(plain->painted_color, Color(1, 2, 3));
}

TEST_F(ElementPaintTest, OverlaysAfterAllChildren) {
  TestElement root;
  root.SetRect({0, 0, 100, 100});
  Add(&root, "overlaid", {0, 0, 10, 10}, "Overlaid");
  Add(&root, "plain", {20, 0, 10, 10}, "Plain");
  root.PaintTree({});
  // Overlaid's background, then Plain's, and Ring last although it belongs to the first child.
  EXPECT_EQ(Fills(), (std::vector<uint32_t>{2, 1, 3}));
}

TEST_F(ElementPaintTest, GenericFocusOnlyWithoutOwnFocusState) {
  struct Case {
    const char* skin;
    bool focus_visible;
    std::vector<uint32_t> fills;
  } cases[] = {
      {"Plain", true, {1, 5}},
      {"Plain", false, {1}},
      {"OwnFocus", true, {3}},  // its override draws the focus itself
      {nullptr, true, {5}},
  };
  for (const Case& c : cases) {
    // The renderer outlives the cases, so the fills of the previous one are dropped.
    world.renderer.batches.clear();
    TestElement root;
    root.SetRect({0, 0, 100, 100});
    TestElement* child = Add(&root, "child", {0, 0, 10, 10}, c.skin);
    child->SetFocusable(true);
    ASSERT_TRUE(child->SetFocus(FocusReason::Programmatic));
    // Set after SetFocus, so that painting sees the value of the case.
    Element::focus_visible = c.focus_visible;
    root.PaintTree({});
    EXPECT_EQ(Fills(), c.fills) << (c.skin ? c.skin : "none") << c.focus_visible;
  }
}

}  // namespace
}  // namespace vlq
