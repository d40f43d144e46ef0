#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vlq/color.h"
#include "vlq/dimension_converter.h"
#include "vlq/element_state.h"
#include "vlq/graphics/bitmap_atlas.h"
#include "vlq/graphics/renderer.h"
#include "vlq/name_id.h"
#include "vlq/rect.h"
#include "vlq/skin_condition.h"

namespace vlq {

namespace parsing {
class ParseNode;
}

class Skin;
class SkinElement;

enum class SkinElementType { StretchBox = 0, StretchBorder = 1, StretchImage = 2, Tile = 3, Image = 4 };

// The state mask of a text of state names ("all", or any of "disabled",
// "focused", "pressed", "selected", "hovered").
ElementState ParseStateNames(const char* text);

// One entry of a state list: the element to use, when the state and the
// conditions match.
struct SkinElementState {
  bool Matches(ElementState state, SkinConditionContext& context, bool skip_all) const;
  bool ConditionsPass(SkinConditionContext& context) const;

  NameId element_id;
  ElementState state = ElementState::All;
  std::vector<SkinCondition> conditions;
};

class SkinElementStateList {
 public:
  // The exact-state entry first, then the first that matches at all.
  const SkinElementState* FindMatch(ElementState state, SkinConditionContext& context, bool skip_all) const;
  const SkinElementState* FindExactMatch(ElementState state, SkinConditionContext& context, bool skip_all) const;
  void Load(parsing::ParseNode* node);

  const std::vector<SkinElementState>& entries() const { return entries_; }

 private:
  std::vector<SkinElementState> entries_;
};

constexpr int kSkinUnset = -5555;

// How to paint one widget part, read from the skin's "elements".
class SkinElement {
 public:
  void Load(parsing::ParseNode* node, Skin* skin, const std::string& skin_folder);
  // Whether the element draws its own focus.
  bool HasFocusedState(SkinConditionContext& context) const;

  NameId id;
  std::string name;
  std::string bitmap_file;
  graphics::AtlasImage* bitmap = nullptr;
  // Sizes are held in 32 bits: scaling for the DPI must not wrap them.
  int cut = 0;
  int expand = 0;
  SkinElementType type = SkinElementType::StretchBox;
  bool is_painting = false;
  bool is_getting_strong_override = false;
  int padding_left = 0, padding_top = 0, padding_right = 0, padding_bottom = 0;
  int content_ofs_x = 0, content_ofs_y = 0;
  int img_ofs_x = 0, img_ofs_y = 0;
  int img_position_x = 50, img_position_y = 50;
  bool flip_x = false, flip_y = false;
  float opacity = 1.0f;
  Color text_color;
  Color background_color;
  int bitmap_dpi = 0;
  int width = kSkinUnset, height = kSkinUnset;
  int pref_width = kSkinUnset, pref_height = kSkinUnset;
  int min_width = kSkinUnset, min_height = kSkinUnset;
  int max_width = kSkinUnset, max_height = kSkinUnset;
  int spacing = kSkinUnset;
  SkinElementStateList override_elements;
  SkinElementStateList strong_override_elements;
  SkinElementStateList child_elements;
  SkinElementStateList overlay_elements;
};

// Told after each element is read from a skin file.
class SkinListener {
 public:
  virtual ~SkinListener() = default;
  virtual void OnSkinElementLoaded(Skin* skin, SkinElement* element, parsing::ParseNode* node) = 0;
};

// The toolkit's skin: named elements read from node text, their bitmaps in
// one atlas, and the DPI the bitmaps are loaded at.
class Skin : public graphics::RendererListener {
 public:
  Skin();
  ~Skin() override;

  bool Load(const char* path);
  void UnloadBitmaps();
  bool ReloadBitmaps();

  SkinElement* GetSkinElement(NameId id) const;
  SkinElement* GetSkinElementStrongOverride(NameId id, ElementState state, SkinConditionContext& context);

  SkinElement* PaintSkin(const Rect& rect, NameId id, ElementState state, SkinConditionContext& context);
  SkinElement* PaintSkin(const Rect& rect, SkinElement* element, ElementState state, SkinConditionContext& context);
  void PaintSkinOverlay(const Rect& rect, SkinElement* element, ElementState state, SkinConditionContext& context);
  void PaintElementBackground(const Rect& rect, SkinElement* element);
  void PaintElementImage(const Rect& rect, SkinElement* element);
  void PaintElementTile(const Rect& rect, SkinElement* element);
  void PaintElementStretchBox(const Rect& rect, SkinElement* element, bool fill_center);
  void PaintEdgeFadeout(const Rect& rect, NameId fadeout_x, NameId fadeout_y, int left, int top, int right,
                        int bottom);

  void OnContextLost() override { UnloadBitmaps(); }
  void OnContextRestored() override;

  void SetListener(SkinListener* listener) { listener_ = listener; }
  const DimensionConverter& GetDimensionConverter() const { return dimensions_; }
  const Color& GetDefaultTextColor() const { return default_text_color_; }
  float GetDefaultDisabledOpacity() const { return disabled_opacity_; }
  float GetDefaultPlaceholderOpacity() const { return placeholder_opacity_; }
  int GetDefaultSpacing() const { return default_spacing_; }
  graphics::BitmapAtlas& atlas() { return atlas_; }
  size_t element_count() const { return elements_.size(); }

 private:
  friend class SkinElement;
  graphics::AtlasImage* LoadBitmap(SkinElement* element, const std::string& file);

  SkinListener* listener_ = nullptr;
  std::unordered_map<uint32_t, std::unique_ptr<SkinElement>> elements_;
  graphics::BitmapAtlas atlas_{true};
  DimensionConverter dimensions_;
  Color default_text_color_;
  float disabled_opacity_ = 0.3f;
  float placeholder_opacity_ = 0.2f;
  int default_spacing_ = 0;
};

// The toolkit's skin (made at start-up; tests set their own).
Skin* GetSkin();
void SetSkin(Skin* skin);

}  // namespace vlq
