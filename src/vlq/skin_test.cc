/*
 * Loads skins from memory and checks what was read, which elements match a state and which quads
 * are painted. The fixture installs a file system and a recording renderer globally for each test,
 * and tests may add more file systems of their own. Painting tests flush the renderer before they
 * read its batches, then turn the vertices back into colours or rectangles with FillColors and
 * Quads.
 */
#include "vlq/skin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "vlq/io/file_system.h"
#include "vlq/testing/memory_file_system.h"
#include "vlq/testing/png.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/testing/scoped_screen_dpi.h"

namespace vlq {
namespace {

// True for the (target, property, value) triples it holds.
class FakeContext : public SkinConditionContext {
 public:
  bool GetCondition(SkinTarget target, const SkinConditionProperty& property) override {
    // The custom name takes no part, so a custom property is looked up by its value alone.
    return truths.count({target, property.property, property.value}) > 0;
  }
  std::set<std::tuple<SkinTarget, SkinProperty, uint32_t>> truths;
};

// An opaque white image: these tests look at sizes and placement, never at pixels.
std::string Png(int width, int height) {
  return testing::EncodePng(width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0xFFFFFFFF));
}

// The colours of the fills in the recorded batches, one per quad.
std::vector<uint32_t> FillColors(const testing::RecordingRenderer& renderer) {
  std::vector<uint32_t> colors;
  // Six vertices make one quad, so stepping by six takes one colour each, however the quads are
  // spread over batches.
  for (const auto& batch : renderer.batches)
    for (size_t i = 0; i < batch.vertices.size(); i += 6) colors.push_back(batch.vertices[i].color);
  return colors;
}

// The shared skin, nested by tabs. Button has overrides and a bitmap with a 192 DPI variant; Base,
// Derived and Chain clone in a row, while LoopA and LoopB clone each other. Painted has an
// override that names no element, and Strong and StrongTwo override each other.
constexpr const char* kSkin = R"(description
	base-dpi 96
	supported-dpi 96 192
defaults
	text-color #fefefe
	spacing 5
	disabled
		opacity 0.4
elements
	Red
		background-color #ff0000
	Green
		background-color #00ff00
	Blue
		background-color #0000ff
	Button
		bitmap box.png
		cut 17
		expand 7
		padding 6 8
		min-width 10
		type Image
		overrides
			element Green
				state pressed
			element Blue
				state pressed hovered
			element Red
				state all
				condition
					target parent
					property skin
					value Button
					test !=
	Base
		bitmap box.png
		padding 1 2 3
		opacity 0.5
		overrides
			element Red
				state hovered
	Derived
		clone Base
		bitmap other.png
		overrides
	Chain
		clone Derived
	LoopA
		clone LoopB
		width 1
	LoopB
		clone LoopA
		height 2
	Painted
		background-color #000010
		overrides
			element Missing
				state pressed
		children
			element Red
				state hovered
			element Green
		overlays
			element Blue
				state focused
	Strong
		strong-overrides
			element StrongTwo
				condition
					property custom_flag
					value 1
	StrongTwo
		strong-overrides
			element Strong
)";

class SkinTest : public ::testing::Test {
 protected:
  // The files must be in place before a test calls Load, and the renderer before anything paints.
  void SetUp() override {
    graphics::SetRenderer(&renderer);
    auto files = std::make_unique<testing::MemoryFileSystem>();
    files->Add("skin/skin.qz.txt", kSkin);
    files->Add("skin/box.png", Png(20, 20));
    // Twice the size of box.png, so a bitmap's width tells which of the two was loaded.
    files->Add("skin/box@192.png", Png(40, 40));
    files->Add("skin/other.png", Png(4, 4));
    io::AddFileSystem(std::move(files));
    renderer.BeginPaint(500, 500);
  }
  // Removes the file systems added by the test as well, and drops the global pointer before the
  // renderer member is destroyed.
  void TearDown() override {
    io::RemoveAllFileSystems();
    graphics::SetRenderer(nullptr);
  }

  SkinElement* Get(Skin& skin, const char* name) { return skin.GetSkinElement(NameId(name)); }

  testing::RecordingRenderer renderer;
  // Starts without truths, so each condition gets the answer false until a test inserts one.
  FakeContext context;
};

TEST_F(SkinTest, ReadsElementsAndDefaults) {
  // Pins the screen to the base DPI, so the dimensions below come out as written.
  testing::ScopedScreenDpi dpi(96);
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  // The failed load leaves the earlier one intact: everything below is still read from it.
  EXPECT_FALSE(skin.Load("skin/missing.qz.txt"));
  EXPECT_EQ(skin.GetDefaultTextColor(), Color(0xFE, 0xFE, 0xFE));
  EXPECT_EQ(skin.GetDefaultSpacing(), 5);
  EXPECT_FLOAT_EQ(skin.GetDefaultDisabledOpacity(), 0.4f);
  // The skin text sets no placeholder opacity, so this is the built-in default.
  EXPECT_FLOAT_EQ(skin.GetDefaultPlaceholderOpacity(), 0.2f);
  SkinElement* button = Get(skin, "Button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->bitmap_file, "skin/box.png");
  EXPECT_EQ(button->type, SkinElementType::StretchBox);  // "Image" is no type name.
  // Two padding values mean top and bottom, then left and right.
  EXPECT_EQ(button->padding_top, 6);
  EXPECT_EQ(button->padding_right, 8);
  EXPECT_EQ(button->padding_bottom, 6);
  EXPECT_EQ(button->padding_left, 8);
  EXPECT_EQ(button->min_width, 10);
  EXPECT_EQ(button->max_width, kSkinUnset);
  SkinElement* base = Get(skin, "Base");
  // Base lists three padding values, a count that sets no side at all.
  EXPECT_EQ(base->padding_left + base->padding_top + base->padding_right + base->padding_bottom, 0);
  EXPECT_EQ(skin.GetSkinElement(NameId(0u)), nullptr);
  EXPECT_EQ(Get(skin, "Nothing"), nullptr);
}

TEST_F(SkinTest, ClonesChainAndCyclesEnd) {
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  SkinElement* derived = Get(skin, "Derived");
  EXPECT_EQ(derived->bitmap_file, "skin/other.png");        // Its own wins.
  EXPECT_TRUE(derived->override_elements.entries().empty());  // An empty own list hides the clone's.
  EXPECT_FLOAT_EQ(derived->opacity, 0.5f);                  // The rest comes from Base.
  SkinElement* chain = Get(skin, "Chain");
  // Two steps deep: the bitmap is what Derived settled on, and the opacity has passed from Base
  // through Derived.
  EXPECT_EQ(chain->bitmap_file, "skin/other.png");
  EXPECT_FLOAT_EQ(chain->opacity, 0.5f);
  // LoopA has its own width and takes the height from LoopB; the clone back to LoopA then ends
  // instead of recursing.
  SkinElement* loop_a = Get(skin, "LoopA");
  EXPECT_EQ(loop_a->width, 1);
  EXPECT_EQ(loop_a->height, 2);
}

// Each element clones the two before it, so copies grow like the Fibonacci
// numbers (about 10^8 nodes by the last); the clones stop at the read's
// budget and say so, and the skin still loads.
TEST_F(SkinTest, ClonesThatDoubleEndAtTheBudget) {
  std::string text = "elements\n\tE0\n\t\twidth 1\n\tE1\n\t\tclone E0\n";
  // Starts at 2, as each element names the two before it; E0 and E1 are written out above.
  for (int i = 2; i <= 40; ++i) {
    text += "\tE" + std::to_string(i) + "\n\t\tclone E" + std::to_string(i - 1) + "\n\t\tclone E" +
            std::to_string(i - 2) + "\n";
  }
  auto files = std::make_unique<testing::MemoryFileSystem>();
  files->Add("fib/skin.qz.txt", text);
  io::AddFileSystem(std::move(files));
  Skin skin;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(skin.Load("fib/skin.qz.txt"));
  // Ends the capture begun before Load, so the message about the budget can be searched for.
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("!> "), std::string::npos) << log;
  EXPECT_NE(log.find("\"fib/skin.qz.txt\" makes more than one read may hold"), std::string::npos) << log;
  // An early element is complete: its width has come all the way from E0.
  EXPECT_EQ(Get(skin, "E10")->width, 1);
  // The last element exists even so. Its width is left unchecked, since the budget may have cut
  // its clones short.
  EXPECT_NE(Get(skin, "E40"), nullptr);
}

TEST_F(SkinTest, LoadingAgainUpdatesAndAppends) {
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  // Elements are found again by name on the second load, so their number stays the same.
  size_t count = skin.element_count();
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  EXPECT_EQ(skin.element_count(), count);
  // Lists are appended to, not replaced: Button's three overrides appear twice.
  EXPECT_EQ(Get(skin, "Button")->override_elements.entries().size(), 6u);
}

TEST_F(SkinTest, ChoosesDpi) {
  struct Case {
    std::string description;
    int screen, base, chosen;
  };
  // 144 lies midway between 96 and 192, and 240 midway between 192 and 288; both take the lower. A
  // screen above the whole list takes the largest. Without a supported list the base is chosen,
  // and zero or negative entries are ignored, with 96 as the base when none is usable.
  const Case cases[] = {
      {"\tbase-dpi 96\n\tsupported-dpi 96 192 288 384\n", 144, 96, 96},
      {"\tbase-dpi 96\n\tsupported-dpi 96 192 288 384\n", 240, 96, 192},
      {"\tbase-dpi 96\n\tsupported-dpi 96 192 288 384\n", 1000, 96, 384},
      {"\tbase-dpi 96\n", 192, 96, 96},
      {"\tbase-dpi 0\n\tsupported-dpi 0 0\n", 192, 96, 96},
      {"\tbase-dpi -4\n\tsupported-dpi [0]\n", 192, 96, 96},
      {"\tsupported-dpi 0 192\n", 200, 96, 192},
  };
  for (const Case& c : cases) {
    // The path is the same in each case while earlier file systems stay installed, so this relies
    // on the newest one being asked first.
    auto files = std::make_unique<testing::MemoryFileSystem>();
    files->Add("dpi.qz.txt", "description\n" + c.description);
    io::AddFileSystem(std::move(files));
    // Has to be in place before Load, which settles the chosen DPI.
    testing::ScopedScreenDpi dpi(c.screen);
    Skin skin;
    ASSERT_TRUE(skin.Load("dpi.qz.txt"));
    EXPECT_EQ(skin.GetDimensionConverter().base_dpi(), c.base) << c.description << c.screen;
    EXPECT_EQ(skin.GetDimensionConverter().chosen_dpi(), c.chosen) << c.description << c.screen;
  }
}

TEST_F(SkinTest, CutAndExpandScaleOnceWithTheDpiBitmap) {
  testing::ScopedScreenDpi dpi(192);
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  EXPECT_TRUE(skin.ReloadBitmaps());
  SkinElement* button = Get(skin, "Button");
  ASSERT_NE(button->bitmap, nullptr);
  EXPECT_EQ(button->bitmap->width(), 40);
  EXPECT_EQ(button->padding_top, 12);  // Dimensions are dp.
  // Two rounds show that scaling starts from the written values each time: 17 and 7 double to 34
  // and 14 for the 192 DPI bitmap, and a repeat must not make them 68 and 28.
  for (int reload = 0; reload < 2; ++reload) {
    EXPECT_EQ(button->cut, 34);
    EXPECT_EQ(button->expand, 14);
    // Losing the context drops the bitmaps but not the elements, so the same pointer can be
    // checked again after the restore.
    skin.OnContextLost();
    EXPECT_EQ(button->bitmap, nullptr);
    skin.OnContextRestored();
    ASSERT_NE(button->bitmap, nullptr);
  }
  // Without a DPI variant the bitmap stays as written and so does the cut.
  EXPECT_EQ(Get(skin, "Derived")->bitmap->width(), 4);
}

TEST_F(SkinTest, MissingBitmapFailsReloadButKeepsTheOthers) {
  auto files = std::make_unique<testing::MemoryFileSystem>();
  files->Add("bad/skin.qz.txt", "elements\n\tGood\n\t\tbitmap ../skin/other.png\n\tBad\n\t\tbitmap none.png\n");
  // Bitmap names are joined to the skin's folder without folding the dots, and the memory file
  // system compares exact paths, so the file is added under the unfolded one.
  files->Add("bad/../skin/other.png", Png(4, 4));
  io::AddFileSystem(std::move(files));
  Skin skin;
  ASSERT_TRUE(skin.Load("bad/skin.qz.txt"));
  // One missing file makes the result false, yet loading goes on to the other elements.
  EXPECT_FALSE(skin.ReloadBitmaps());
  EXPECT_NE(Get(skin, "Good")->bitmap, nullptr);
  EXPECT_EQ(Get(skin, "Bad")->bitmap, nullptr);
}

TEST_F(SkinTest, StateListMatching) {
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  const SkinElementStateList& overrides = Get(skin, "Button")->override_elements;
  const uint32_t button = NameId("Button").id();
  struct Case {
    ElementState state;
    bool parent_is_button;
    const char* chosen;
  };
  // Button lists Green for pressed, Blue for pressed and hovered, and Red for all states when the
  // parent's skin is not Button. Hovered alone has no exact entry and falls to Blue, which
  // contains it. Focused reaches only Red, so with a Button parent nothing matches.
  const Case cases[] = {
      {ElementState::Pressed, true, "Green"},
      {ElementState::Pressed | ElementState::Hovered, true, "Blue"},  // Exact before subset.
      {ElementState::Hovered, true, "Blue"},
      {ElementState::Focused, true, nullptr},
      {ElementState::Focused, false, "Red"},  // The all-state entry's condition "!=".
      {ElementState::Pressed, false, "Green"},  // The first exact entry.
  };
  for (const Case& c : cases) {
    // Truths from the previous case would otherwise still answer for the parent.
    context.truths.clear();
    if (c.parent_is_button) context.truths.insert({SkinTarget::Parent, SkinProperty::Skin, button});
    const SkinElementState* match = overrides.FindMatch(c.state, context, false);
    // Compares ids with 0 standing for no match, so a null on either side fails the test instead
    // of crashing it.
    EXPECT_EQ(match ? match->element_id.id() : 0u, c.chosen ? NameId(c.chosen).id() : 0u)
        << uint32_t(c.state) << c.parent_is_button;
  }
  // 20 is 16 plus 4, one bit for each name; the comma and space both separate.
  EXPECT_EQ(ParseStateNames("pressed, hovered"), ElementState(20));
  EXPECT_EQ(ParseStateNames("all"), ElementState::All);
  // An entry for all states does not count as a focused one. Painted qualifies through its focused
  // overlay.
  EXPECT_FALSE(Get(skin, "Button")->HasFocusedState(context));
  EXPECT_TRUE(Get(skin, "Painted")->HasFocusedState(context));
}

TEST_F(SkinTest, StrongOverridesChainAndStopAtCycles) {
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  // The condition on the custom property fails in an empty context, so Strong stays itself.
  EXPECT_EQ(skin.GetSkinElementStrongOverride(NameId("Strong"), ElementState::None, context), Get(skin, "Strong"));
  context.truths.insert({SkinTarget::This, SkinProperty::Custom, 1});
  // Strong -> StrongTwo -> Strong closes the cycle: StrongTwo is where it ends.
  EXPECT_EQ(skin.GetSkinElementStrongOverride(NameId("Strong"), ElementState::None, context), Get(skin, "StrongTwo"));
  EXPECT_EQ(skin.GetSkinElementStrongOverride(NameId("Nothing"), ElementState::None, context), nullptr);
}

TEST_F(SkinTest, PaintsOverridesChildrenAndOverlays) {
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  // Colours are packed with red in the lowest byte and alpha in the highest, so #000010 is
  // 0xFF100000.
  const uint32_t red = 0xFF0000FF, green = 0xFF00FF00, blue = 0xFFFF0000, own = 0xFF100000;
  struct Case {
    ElementState state;
    std::vector<uint32_t> fills;
  };
  // The order is the paint order: the element's own fill first, then the children as listed. Green
  // has no state of its own and appears each time, while Red needs hovered.
  const Case cases[] = {
      {ElementState::None, {own, green}},
      {ElementState::Pressed, {own, green}},  // The override names a missing element.
      {ElementState::Hovered, {own, red, green}},
  };
  for (const Case& c : cases) {
    renderer.batches.clear();
    SkinElement* painted = skin.PaintSkin(Rect(0, 0, 10, 10), NameId("Painted"), c.state, context);
    // Quads still gathering in the renderer would be absent from batches without this.
    renderer.FlushBatch();
    // The override for pressed cannot be found, so the element painted is still Painted itself.
    EXPECT_EQ(painted, Get(skin, "Painted"));
    EXPECT_EQ(FillColors(renderer), c.fills) << uint32_t(c.state);
  }
  renderer.batches.clear();
  skin.PaintSkinOverlay(Rect(0, 0, 10, 10), Get(skin, "Painted"), ElementState::Focused, context);
  // The overlay asks for focused, so this second call adds nothing and a single blue fill remains.
  skin.PaintSkinOverlay(Rect(0, 0, 10, 10), Get(skin, "Painted"), ElementState::Hovered, context);
  renderer.FlushBatch();
  EXPECT_EQ(FillColors(renderer), std::vector<uint32_t>{blue});
  // The result names the element chosen, not whether pixels were covered, so an empty rectangle
  // still returns Red.
  EXPECT_EQ(skin.PaintSkin(Rect(0, 0, 0, 10), NameId("Red"), ElementState::None, context), Get(skin, "Red"));
}

// The quads of one batch as destination and source rectangles.
struct Quad {
  // A negative width or height marks a mirrored side, so flips show up in comparisons.
  Rect dst, src;
  friend bool operator==(const Quad&, const Quad&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Quad& q) {
    return os << "dst " << q.dst.x << "," << q.dst.y << " " << q.dst.w << "x" << q.dst.h << " src " << q.src.x << ","
              << q.src.y << " " << q.src.w << "x" << q.src.h;
  }
};

// Rebuilds rectangles from the vertices and texture coordinates. Every recorded quad is read as
// coming from the given image, so the batches should hold nothing else.
std::vector<Quad> Quads(const testing::RecordingRenderer& renderer, const graphics::AtlasImage* image) {
  std::vector<Quad> quads;
  for (const auto& batch : renderer.batches) {
    // A batch without a bitmap has no size to scale by; 1 leaves its coordinates as they are.
    float bw = float(batch.bitmap ? batch.bitmap->Width() : 1), bh = float(batch.bitmap ? batch.bitmap->Height() : 1);
    for (size_t i = 0; i < batch.vertices.size(); i += 6) {
      // Of a quad's six vertices, index 2 is the top left corner and index 1 the bottom right.
      const graphics::Vertex& top_left = batch.vertices[i + 2];
      const graphics::Vertex& bottom_right = batch.vertices[i + 1];
      // Rounds to the nearest pixel, away from zero at halves, because the cast truncates: 19.9999
      // has to become 20, not 19.
      auto px = [](float v, float size) { return int(v * size + (v * size < 0 ? -0.5f : 0.5f)); };
      // Subtracting the image's place in its atlas page makes the source relative to the image
      // itself.
      int sx = px(top_left.u, bw) - image->x(), sy = px(top_left.v, bh) - image->y();
      quads.push_back({Rect(int(top_left.x), int(top_left.y), int(bottom_right.x - top_left.x),
                            int(bottom_right.y - top_left.y)),
                       Rect(sx, sy, px(bottom_right.u, bw) - image->x() - sx, px(bottom_right.v, bh) - image->y() - sy)});
    }
  }
  return quads;
}

TEST_F(SkinTest, PaintsBitmapsByType) {
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  ASSERT_TRUE(skin.ReloadBitmaps());
  SkinElement* box = Get(skin, "Button");  // 20 x 20, cut 17 at 96 DPI.
  // Without growth the quads can be compared with the rectangle passed in.
  box->expand = 0;
  struct Case {
    const char* name;
    SkinElementType type;
    bool flip_x, flip_y;
    Rect rect;
    std::vector<Quad> quads;
  };
  // A cut of 17 exceeds half of the 20 pixel target, so the corners shrink to 10 and there are no
  // edges or centre. The vertical flip keeps the sources and draws from y 20 upwards. The placed
  // image is centred: (40 - 20) / 2 is 10 and (30 - 20) / 2 is 5.
  const Case cases[] = {
      {"squeezed stretch box", SkinElementType::StretchBox, false, false, Rect(0, 0, 20, 20),
       {{Rect(0, 0, 10, 10), Rect(0, 0, 17, 17)},
        {Rect(10, 0, 10, 10), Rect(3, 0, 17, 17)},
        {Rect(0, 10, 10, 10), Rect(0, 3, 17, 17)},
        {Rect(10, 10, 10, 10), Rect(3, 3, 17, 17)}}},
      {"flipped vertically", SkinElementType::StretchBox, false, true, Rect(0, 0, 20, 20),
       {{Rect(0, 20, 10, -10), Rect(0, 0, 17, 17)},
        {Rect(10, 20, 10, -10), Rect(3, 0, 17, 17)},
        {Rect(0, 10, 10, -10), Rect(0, 3, 17, 17)},
        {Rect(10, 10, 10, -10), Rect(3, 3, 17, 17)}}},
      {"stretch image", SkinElementType::StretchImage, true, false, Rect(5, 5, 30, 8),
       {{Rect(5, 5, 30, 8), Rect(20, 0, -20, 20)}}},
      {"empty rectangle", SkinElementType::StretchImage, false, false, Rect(5, 5, 0, 8), {}},
      {"image placed", SkinElementType::Image, false, false, Rect(0, 0, 40, 30),
       {{Rect(10, 5, 20, 20), Rect(0, 0, 20, 20)}}},
  };
  for (const Case& c : cases) {
    // The cases share one element, so each sets the type and both flips anew.
    box->type = c.type;
    box->flip_x = c.flip_x;
    box->flip_y = c.flip_y;
    renderer.batches.clear();
    skin.PaintElementBackground(c.rect, box);
    renderer.FlushBatch();
    EXPECT_EQ(Quads(renderer, box->bitmap), c.quads) << c.name;
  }
  // Position 0 with an offset of 4 from the grown rectangle's left edge;
  // vertically centred.
  box->type = SkinElementType::Image;
  box->flip_x = box->flip_y = false;
  box->img_position_x = 0;
  box->img_ofs_x = 4;
  box->expand = 2;
  renderer.batches.clear();
  // Expand 2 grows the rectangle to (8, 8, 44, 28). Then x is 8 + 4 = 12, and y is 8 + (28 - 20) /
  // 2 = 12.
  skin.PaintElementBackground(Rect(10, 10, 40, 24), box);
  renderer.FlushBatch();
  EXPECT_EQ(Quads(renderer, box->bitmap), (std::vector<Quad>{{Rect(12, 12, 20, 20), Rect(0, 0, 20, 20)}}));
}

TEST_F(SkinTest, StretchBoxWithRoomHasEdgesAndCentre) {
  Skin skin;
  ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
  ASSERT_TRUE(skin.ReloadBitmaps());
  SkinElement* box = Get(skin, "Button");
  box->expand = 0;
  box->cut = 5;
  box->type = SkinElementType::StretchBox;
  skin.PaintElementBackground(Rect(0, 0, 30, 40), box);
  box->type = SkinElementType::StretchBorder;
  skin.PaintElementBackground(Rect(0, 0, 30, 40), box);
  renderer.FlushBatch();
  auto quads = Quads(renderer, box->bitmap);
  // The box draws four corners, four edges and a centre; the border draws the same without the
  // centre.
  ASSERT_EQ(quads.size(), 9u + 8u);
  // Corners fill indices 0 to 3, then come left, right, top, bottom and centre. The left edge is
  // 40 - 2 * 5 = 30 high, from 20 - 2 * 5 = 10 source pixels.
  EXPECT_EQ(quads[4], (Quad{Rect(0, 5, 5, 30), Rect(0, 5, 5, 10)}));     // Left edge.
  EXPECT_EQ(quads[6], (Quad{Rect(5, 0, 20, 5), Rect(5, 0, 10, 5)}));     // Top edge.
  EXPECT_EQ(quads[8], (Quad{Rect(5, 5, 20, 30), Rect(5, 5, 10, 10)}));   // Centre.
}

TEST_F(SkinTest, FadeoutsAndTiles) {
  auto files = std::make_unique<testing::MemoryFileSystem>();
  files->Add("f/skin.qz.txt",
             "elements\n\tFadeX\n\t\tbitmap fx.png\n\tFadeY\n\t\tbitmap fy.png\n\tTile\n\t\tbitmap t.png\n"
             "\t\ttype tile\n");
  files->Add("f/fx.png", Png(4, 8));
  files->Add("f/fy.png", Png(8, 3));
  files->Add("f/t.png", Png(8, 8));
  io::AddFileSystem(std::move(files));
  Skin skin;
  ASSERT_TRUE(skin.Load("f/skin.qz.txt"));
  ASSERT_TRUE(skin.ReloadBitmaps());
  // All four amounts are positive, but the zero id finds no vertical element, so just the left and
  // right fades appear. The right one starts at 100 - 4 = 96 and is mirrored.
  skin.PaintEdgeFadeout(Rect(0, 0, 100, 50), NameId("FadeX"), NameId(0u), 1, 1, 1, 1);
  renderer.FlushBatch();
  EXPECT_EQ(Quads(renderer, Get(skin, "FadeX")->bitmap),
            (std::vector<Quad>{{Rect(0, 0, 4, 50), Rect(0, 0, 4, 8)}, {Rect(96, 0, 4, 50), Rect(4, 0, -4, 8)}}));
  renderer.batches.clear();
  // An unknown name drops the horizontal fades. Of the vertical ones only the bottom is asked for,
  // at 50 - 3 = 47 and mirrored.
  skin.PaintEdgeFadeout(Rect(0, 0, 100, 50), NameId("None"), NameId("FadeY"), 0, 0, 0, 1);
  renderer.FlushBatch();
  EXPECT_EQ(Quads(renderer, Get(skin, "FadeY")->bitmap),
            (std::vector<Quad>{{Rect(0, 47, 100, 3), Rect(0, 3, 8, -3)}}));

  // A tile has a page of its own, sampled past its edge to repeat.
  renderer.batches.clear();
  SkinElement* tile = Get(skin, "Tile");
  EXPECT_EQ(tile->bitmap->page()->width(), 8);
  skin.PaintElementBackground(Rect(0, 0, 20, 12), tile);
  renderer.FlushBatch();
  ASSERT_EQ(renderer.batches.size(), 1u);
  // Vertex 1 is the bottom right corner: 20 / 8 is 2.5 repeats across and 12 / 8 is 1.5 down.
  EXPECT_FLOAT_EQ(renderer.batches[0].vertices[1].u, 2.5f);
  EXPECT_FLOAT_EQ(renderer.batches[0].vertices[1].v, 1.5f);
}

TEST_F(SkinTest, HugeValuesFromTheFileStayInRange) {
  auto files = std::make_unique<testing::MemoryFileSystem>();
  files->Add("h/skin.qz.txt",
             "elements\n\tHuge\n\t\tbitmap ../../skin/box.png\n\t\tcut 99999999\n\t\texpand 2000000000\n"
             "\t\timg-position-x 2000000000\n\tNegative\n\t\tcut -5\n");
  // Added under the joined path exactly as the skin will ask for it, dots included.
  files->Add("h/../../skin/box.png", Png(20, 20));
  io::AddFileSystem(std::move(files));
  Skin skin;
  ASSERT_TRUE(skin.Load("h/skin.qz.txt"));
  ASSERT_TRUE(skin.ReloadBitmaps());
  SkinElement* huge = Get(skin, "Huge");
  // Cut and expand are limited to 32767 when read, and a negative cut becomes 0.
  EXPECT_EQ(huge->cut, 32767);
  EXPECT_EQ(huge->expand, 32767);
  EXPECT_EQ(Get(skin, "Negative")->cut, 0);
  // Painted without overflow (the undefined-behaviour build checks).
  for (SkinElementType type : {SkinElementType::StretchBox, SkinElementType::Image}) {
    huge->type = type;
    // The right corner would start at 4000000000, beyond an int, so this exercises the wide sums
    // and the saturation. The image type does the same with its huge position.
    skin.PaintElementBackground(Rect(2000000000, 0, 2000000000, 10), huge);
  }
  renderer.FlushBatch();
  EXPECT_FALSE(renderer.batches.empty());
}

}  // namespace
}  // namespace vlq
