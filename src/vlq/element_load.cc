/*
 * Sets up an element from a parse node while a tree is inflated. LoadFromNode takes the keys one
 * by one: for many, a missing key keeps what the element has, while value and tooltip are reset.
 * The order matters: the value precedes the group it may seed, and the layout params precede the
 * placement that measures with them. The element joins its target parent before it is placed, and
 * an explicit rect comes last so that it overrides the placement.
 */
#include <cstring>
#include <string>

#include "vlq/core_lists.h"
#include "vlq/dimension_converter.h"
#include "vlq/element.h"
#include "vlq/parse_node.h"
#include "vlq/skin.h"
#include "vlq/value_group.h"

namespace vlq {

namespace {

// Without a skin, lengths go through one shared default converter. The skin is asked for on every
// call, so a converter is not kept past a change of skin.
const DimensionConverter& Dimensions() {
  static const DimensionConverter unscaled;
  Skin* skin = GetSkin();
  return skin ? skin->GetDimensionConverter() : unscaled;
}

// A String gives its NameId, an Int is the id, a Float is truncated.
NameId IdFromValue(const Value& value) {
  switch (value.GetType()) {
    case ValueType::String: return NameId(value.StringOrNull());
    case ValueType::Int: return NameId(value.GetInt());
    case ValueType::Float: return NameId(int(value.GetFloat()));
    default: return NameId();
  }
}

// A missing key leaves id alone and answers false. A key whose value is no text or number still
// answers true, with an empty NameId.
bool ReadId(parsing::ParseNode* node, const char* key, NameId& id) {
  parsing::ParseNode* found = node->GetNode(key);
  if (!found) return false;
  id = IdFromValue(found->FollowReference()->value());
  return true;
}

// Words are found anywhere in the text, so the separator does not matter. An axis without a word
// gets left or top: "right" becomes right and top, and an empty text becomes left and top.
Gravity GravityFromText(const std::string& text) {
  static const struct {
    const char* word;
    Gravity bits;
  } kWords[] = {{"left", Gravity::Left},
                {"top", Gravity::Top},
                {"right", Gravity::Right},
                {"bottom", Gravity::Bottom},
                {"all", Gravity::All}};
  Gravity gravity = Gravity::None;
  for (const auto& word : kWords) {
    if (text.find(word.word) != std::string::npos) gravity = gravity | word.bits;
  }
  if ((gravity & (Gravity::Left | Gravity::Right)) == Gravity::None) gravity = gravity | Gravity::Left;
  if ((gravity & (Gravity::Top | Gravity::Bottom)) == Gravity::None) gravity = gravity | Gravity::Top;
  return gravity;
}

void ReadLayoutParams(parsing::ParseNode* lp, LayoutParams& params) {
  const DimensionConverter& dimensions = Dimensions();
  auto read = [&](const char* key, int32_t& out) {
    // A missing key keeps the present value; kLayoutUnset is the fallback for a text that gives no
    // length.
    if (lp->GetNode(key)) out = dimensions.GetPxFromString(lp->GetValueString(key, "").c_str(), kLayoutUnset);
  };
  // Width and height fix all three sizes at once and must come before the single keys, which then
  // refine them. At a scale of one, width 50 with max-width 80 gives min 50, preferred 50 and max
  // 80.
  if (lp->GetNode("width")) {
    int32_t w = kLayoutUnset;
    read("width", w);
    params.min_w = params.max_w = params.pref_w = w;
  }
  if (lp->GetNode("height")) {
    int32_t h = kLayoutUnset;
    read("height", h);
    params.min_h = params.max_h = params.pref_h = h;
  }
  read("min-width", params.min_w);
  read("max-width", params.max_w);
  read("pref-width", params.pref_w);
  read("min-height", params.min_h);
  read("max-height", params.max_h);
  read("pref-height", params.pref_h);
}

}  // namespace

void Element::LoadFromNode(InflateArgs& args) {
  parsing::ParseNode* node = args.node;
  NameId id;
  if (ReadId(node, "id", id)) SetId(id);
  if (ReadId(node, "group-id", id)) SetGroupId(id);

  // Inflation always sets the value, to 0 without the key.
  if (args.sync_type == ValueType::Float)
    SetDoubleValue(node->GetValueFloat("value", 0));
  else
    SetValue(node->GetValueInt("value", 0));

  if (parsing::ParseNode* data = node->GetNode("data")) data_.Copy(data->value());

  static const struct {
    const char* key;
    uint16_t flag;
  } kFlagKeys[] = {
      {"is-group-root", kFlagGroupRoot}, {"is-focusable", kFlagFocusable}, {"ignore-input", kFlagIgnoreInput}};
  for (const auto& key : kFlagKeys) {
    if (node->GetValueInt(key.key, GetFlag(key.flag) ? 1 : 0)) flags_ |= key.flag;
  }

  // Unlike the value, a missing opacity keeps the present one.
  SetOpacity(node->GetValueFloat("opacity", opacity_));

  if (node->GetNode("text")) SetText(node->GetValueString("text", "").c_str());

  if (parsing::ParseNode* connection = node->GetNode("connection")) {
    // The name is text: a number names its own group.
    NameId group_id(connection->FollowReference()->value().GetString());
    ValueGroupRegistry& registry = GetValueGroupRegistry();
    ValueGroup* group = registry.Find(group_id);
    // The first element to name a group creates it with the sync type and gives it its own value,
    // which therefore has to be set above. Later elements join the group as it is.
    if (!group) {
      group = registry.GetOrCreate(group_id, args.sync_type);
      group->SetValueFrom(this);
    }
    SetValueGroup(group);
  }

  // Every text but "x" means the y axis.
  if (node->GetNode("axis")) SetAxis(node->GetValueString("axis", "") == "x" ? Axis::X : Axis::Y);

  if (node->GetNode("gravity")) SetGravity(GravityFromText(node->GetValueString("gravity", "")));

  if (node->GetNode("visibility")) {
    std::string text = node->GetValueString("visibility", "");
    // Any other word leaves the visibility as it was.
    if (text == "visible") SetVisibility(Visibility::Visible);
    if (text == "invisible") SetVisibility(Visibility::Invisible);
    if (text == "gone") SetVisibility(Visibility::Gone);
  }

  if (node->GetNode("state") && node->GetValueString("state", "").find("disabled") != std::string::npos)
    SetState(ElementState::Disabled, true);

  if (node->GetNode("skin")) {
    NameId skin(node->GetValueString("skin", "").c_str());
    // Naming the skin already in use neither applies it again nor calls OnSkinChanged.
    if (skin != skin_bg_) {
      ApplySkinBg(skin);
      OnSkinChanged();
    }
  }

  if (parsing::ParseNode* lp = node->GetNode("lp")) {
    // Starts from the present params, so keys missing under "lp" keep their earlier values.
    LayoutParams params = layout_params_ ? *layout_params_ : LayoutParams();
    ReadLayoutParams(lp, params);
    SetLayoutParams(params);
  }

  if (node->GetNode("tooltip"))
    SetTooltip(node->GetValueString("tooltip", "").c_str());
  else
    SetTooltip(nullptr);

  // An element that already has a parent is not added again.
  if (!parent_ && args.target) {
    args.target->AddChild(this, args.target->GetFlag(kFlagInflatedChildrenFirst) ? ChildPosition::Before
                                                                                  : ChildPosition::After);
  }

  if (parsing::ParseNode* font_node = node->GetNode("font")) {
    text::FontSpec font = GetComputedFont();
    int size = Dimensions().GetPxFromString(font_node->GetValueString("size", "").c_str(), font.GetSize());
    // Without a size key the computed font's size stands, whatever the empty text above converted
    // to.
    if (!font_node->GetNode("size")) size = font.GetSize();
    // The size fills the low 15 bits and the bits above are kept. A size outside 0 to 32767 is
    // stored as 0, so 40000 does not spill into them.
    font.size_word = (font.size_word & ~0x7FFFu) | (size >= 0 && size < 0x8000 ? uint32_t(size) : 0u);
    if (font_node->GetNode("name")) font.id = NameId(font_node->GetValueString("name", "").c_str());
    SetFont(font);
  }

  // Measures the element on each axis it does not fill, so text, skin, layout params and font have
  // to be set by now.
  if (args.target) args.target->PlaceInflatedChild(this);

  if (parsing::ParseNode* rect = node->GetNode("rect")) {
    ValueArray* array = rect->FollowReference()->value().GetArray();
    // Anything but an array of exactly four values leaves the rect from the placement. The values
    // are x, y, width and height, with 0 as the fallback for each.
    if (array && array->GetLength() == 4) {
      const DimensionConverter& dimensions = Dimensions();
      int v[4];
      for (int i = 0; i < 4; ++i) v[i] = dimensions.GetPxFromValue(array->GetValue(i), 0);
      SetRect(Rect(v[0], v[1], v[2], v[3]));
    }
  }
}

}  // namespace vlq
