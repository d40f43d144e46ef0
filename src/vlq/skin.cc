/*
 * Reads named skin elements from a node file, loads their bitmaps into one atlas and finds the
 * element that applies to a state. Skin::Load settles the DPI first, because sizes are converted
 * as they are read, then expands each element's clones and has SkinElement::Load fill in the
 * fields. Bitmaps are a separate step: ReloadBitmaps has to follow Load before elements have any.
 * State lookups go through SkinElementStateList, which tests states and conditions against the
 * caller's context. Load may run again with another file, whose keys are laid over the elements
 * already held.
 */
#include "vlq/skin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>

#include "vlq/node_budget.h"
#include "vlq/parse_node.h"
#include "vlq/screen_metrics.h"
#include "vlq/util/byte_buffer.h"
#include "vlq/util/number_text.h"

namespace vlq {

namespace {

// Finds a path below "elements" as `ParseNode::GetNode` does, with the
// first step looked up by name instead of a walk over every element.
class ElementIndex {
 public:
  // emplace keeps the first node of a repeated name, as a search from the front would. The keys
  // are views into the nodes' own names, so the index is valid only while those nodes live.
  explicit ElementIndex(parsing::ParseNode* elements) : elements_(elements) {
    for (parsing::ParseNode* node = elements->GetFirstChild(); node; node = node->GetNextSibling())
      if (node->name()) first_.emplace(node->name(), node);
  }

  // An empty path gives the "elements" node itself. For "Button>padding" the map yields Button,
  // then the loop strips that step and scans Button's children for padding. A step that is not
  // found ends the search with null.
  parsing::ParseNode* Find(std::string_view path) const {
    if (path.empty()) return elements_;
    size_t arrow = path.find('>');
    auto it = first_.find(path.substr(0, arrow));
    parsing::ParseNode* node = it == first_.end() ? nullptr : it->second;
    while (node && arrow != std::string_view::npos) {
      path.remove_prefix(arrow + 1);
      arrow = path.find('>');
      std::string_view step = path.substr(0, arrow);
      parsing::ParseNode* child = node->GetFirstChild();
      while (child && !(child->name() && child->name() == step)) child = child->GetNextSibling();
      node = child;
    }
    return node;
  }

 private:
  parsing::ParseNode* elements_;
  std::unordered_map<std::string_view, parsing::ParseNode*> first_;
};

Skin* current_skin = nullptr;
constexpr int kDefaultBaseDpi = 96;

struct Named {
  const char* name;
  int value;
};

constexpr Named kTypeNames[] = {
    {"stretch box", int(SkinElementType::StretchBox)},
    {"stretch border", int(SkinElementType::StretchBorder)},
    {"stretch image", int(SkinElementType::StretchImage)},
    {"tile", int(SkinElementType::Tile)},
    {"image", int(SkinElementType::Image)},
};

constexpr Named kTargetNames[] = {
    {"this", int(SkinTarget::This)},
    {"parent", int(SkinTarget::Parent)},
    {"ancestors", int(SkinTarget::Ancestors)},
    {"prev sibling", int(SkinTarget::PrevSibling)},
    {"next sibling", int(SkinTarget::NextSibling)},
};

constexpr Named kPropertyNames[] = {
    {"skin", int(SkinProperty::Skin)},     {"form active", int(SkinProperty::FormActive)},
    {"axis", int(SkinProperty::Axis)},     {"align", int(SkinProperty::Align)},
    {"id", int(SkinProperty::Id)},         {"state", int(SkinProperty::State)},
    {"value", int(SkinProperty::Value)},   {"hover", int(SkinProperty::Hover)},
    {"capture", int(SkinProperty::Capture)}, {"focus", int(SkinProperty::Focus)},
    {"custom", int(SkinProperty::Custom)},
};

// ParseStateNames looks for these names inside a text instead of comparing it whole, so one text
// can name several states.
constexpr Named kStateNames[] = {
    {"disabled", int(ElementState::Disabled)}, {"focused", int(ElementState::Focused)},
    {"pressed", int(ElementState::Pressed)},   {"selected", int(ElementState::Selected)},
    {"hovered", int(ElementState::Hovered)},
};

// Names must match whole and in case. A missing or unknown name gives the fallback, so a misspelt
// word in a skin file raises no error.
template <size_t N>
int Lookup(const Named (&table)[N], const char* name, int fallback) {
  if (!name) return fallback;
  for (const Named& entry : table) {
    if (strcmp(entry.name, name) == 0) return entry.value;
  }
  return fallback;
}

// The node's value as text, as written (no language lookup), or null when
// the node is missing.
const char* RawText(parsing::ParseNode* node, const char* path) {
  parsing::ParseNode* found = node->GetNode(path);
  return found ? found->FollowReference()->value().GetString() : nullptr;
}

// A missing key returns current, which is how a size stays at kSkinUnset or keeps the value from
// an earlier file.
int ReadDimension(parsing::ParseNode* node, const char* key, int current, const DimensionConverter& dimensions) {
  parsing::ParseNode* found = node->GetNode(key);
  return found ? dimensions.GetPxFromValue(&found->FollowReference()->value(), current) : current;
}

// A DPI entry of supported-dpi: a text by its leading integer, a float
// truncated, an integer as it is.
int DpiOf(const Value* value) {
  return value ? value->GetInt() : 0;
}

}  // namespace

Skin* GetSkin() { return current_skin; }
void SetSkin(Skin* skin) { current_skin = skin; }

// No separator is required: "pressed hovered" sets both bits, and "all" anywhere in the text
// overrides the rest. Null, or a text without a known name, gives an empty mask.
ElementState ParseStateNames(const char* text) {
  if (!text) return ElementState::None;
  if (strstr(text, "all")) return ElementState::All;
  uint32_t mask = 0;
  for (const Named& entry : kStateNames) {
    if (strstr(text, entry.name)) mask |= uint32_t(entry.value);
  }
  return ElementState(mask);
}

bool SkinElementState::ConditionsPass(SkinConditionContext& context) const {
  for (const SkinCondition& condition : conditions) {
    // With not_equal set, a match is what fails the condition. The conditions are joined by "and",
    // so an entry without conditions passes.
    if (context.GetCondition(condition.target, condition.property) == condition.not_equal) return false;
  }
  return true;
}

// One shared bit is enough: an entry for pressed and hovered matches an element that is only
// pressed. An entry for all states matches even an element with no state bits, unless skip_all
// rules it out.
bool SkinElementState::Matches(ElementState element_state, SkinConditionContext& context, bool skip_all) const {
  if (skip_all && state == ElementState::All) return false;
  if (!Any(state & element_state) && state != ElementState::All) return false;
  return ConditionsPass(context);
}

const SkinElementState* SkinElementStateList::FindExactMatch(ElementState state, SkinConditionContext& context,
                                                              bool skip_all) const {
  for (const SkinElementState& entry : entries_) {
    bool all = entry.state == ElementState::All;
    if (skip_all && all) continue;
    // An entry for all states counts as exact here, so when it comes first it wins over a later
    // entry for the very state asked for.
    if ((entry.state == state || all) && entry.ConditionsPass(context)) return &entry;
  }
  return nullptr;
}

// Two passes let a precise entry win over an earlier loose one. With entries "hovered" and
// "hovered pressed" and an element in both states, the exact pass picks the second, where a loose
// pass alone would stop at the first. The result points into entries_, so a later Load can leave
// it dangling.
const SkinElementState* SkinElementStateList::FindMatch(ElementState state, SkinConditionContext& context,
                                                         bool skip_all) const {
  if (const SkinElementState* exact = FindExactMatch(state, context, skip_all)) return exact;
  for (const SkinElementState& entry : entries_) {
    if (entry.Matches(state, context, skip_all)) return &entry;
  }
  return nullptr;
}

// Entries are appended, so when an element is loaded a second time the entries it already had are
// still tried first. A missing list arrives as null and adds nothing.
void SkinElementStateList::Load(parsing::ParseNode* node) {
  if (!node) return;
  for (parsing::ParseNode* item = node->GetFirstChild(); item; item = item->GetNextSibling()) {
    SkinElementState entry;
    entry.element_id = NameId(item->value().GetString());
    // Without a "state" key the entry keeps its default and applies to all states.
    if (parsing::ParseNode* state = item->GetNode("state")) entry.state = ParseStateNames(state->value().GetString());
    for (parsing::ParseNode* child = item->GetFirstChild(); child; child = child->GetNextSibling()) {
      if (!child->name() || strcmp(child->name(), "condition") != 0) continue;
      SkinCondition condition;
      condition.target = SkinTarget(Lookup(kTargetNames, RawText(child, "target"), int(SkinTarget::This)));
      const char* property = RawText(child, "property");
      condition.property.property = SkinProperty(Lookup(kPropertyNames, property, int(SkinProperty::Custom)));
      // A property name outside the table becomes a custom property, told apart by the id of its
      // name.
      if (condition.property.property == SkinProperty::Custom) condition.property.custom = NameId(property);
      if (parsing::ParseNode* value = child->GetNode("value")) {
        Value& v = value->value();
        // The value is stored as one 32-bit number whose meaning depends on the property and the
        // value's type: a state mask, the id of a text, or the number itself. The state test comes
        // first because state names are text too and would otherwise be stored as an id.
        if (condition.property.property == SkinProperty::State) {
          condition.property.value = uint32_t(ParseStateNames(v.GetString()));
        } else if (v.GetType() == ValueType::String) {
          condition.property.value = NameId(v.StringOrNull()).id();
        } else if (v.GetType() == ValueType::Float || v.GetType() == ValueType::Int) {
          condition.property.value = uint32_t(v.GetInt());
        }
      }
      const char* test = RawText(child, "test");
      condition.not_equal = test && strcmp(test, "!=") == 0;
      entry.conditions.push_back(condition);
    }
    entries_.push_back(std::move(entry));
  }
}

// Plain fields are read with their current value as the default, so a key the node lacks keeps
// what an earlier file or the class itself set. The DPI of the skin must already be chosen, as
// sizes are converted here.
void SkinElement::Load(parsing::ParseNode* node, Skin* skin, const std::string& skin_folder) {
  const DimensionConverter& dimensions = skin->dimensions_;
  std::string bitmap_text = node->GetValueString("bitmap", "");
  // An empty "bitmap" value clears a file name set earlier, while a missing key keeps it.
  if (node->GetNode("bitmap")) bitmap_file = bitmap_text.empty() ? "" : skin_folder + bitmap_text;
  // Kept in a range whose DPI-scaled sums stay well inside an int.
  constexpr int kMaxCut = 32767;
  cut = std::clamp(node->GetValueInt("cut", cut), 0, kMaxCut);
  expand = std::clamp(node->GetValueInt("expand", expand), -kMaxCut, kMaxCut);
  name = node->name() ? node->name() : "";
  id = NameId(node->name());

  if (parsing::ParseNode* padding = node->GetNode("padding")) {
    Value& value = padding->FollowReference()->value();
    if (ValueArray* array = value.GetArray()) {
      auto side = [&](int i) { return dimensions.GetPxFromValue(array->GetValue(i), 0); };
      // Two values are top and bottom, then left and right: 4 and 8 give 4 above and below and 8
      // at the sides. Four values run clockwise from the top, and an array of another length sets
      // all sides to 0.
      if (array->GetLength() == 2) {
        padding_top = padding_bottom = side(0);
        padding_left = padding_right = side(1);
      } else if (array->GetLength() == 4) {
        padding_top = side(0), padding_right = side(1), padding_bottom = side(2), padding_left = side(3);
      } else {
        padding_top = padding_right = padding_bottom = padding_left = 0;
      }
    } else {
      padding_top = padding_right = padding_bottom = padding_left = dimensions.GetPxFromValue(&value, 0);
    }
  }
  struct {
    const char* key;
    int* field;
  } const dimension_keys[] = {
      {"width", &width},           {"height", &height},         {"pref-width", &pref_width},
      {"pref-height", &pref_height}, {"min-width", &min_width},   {"min-height", &min_height},
      {"max-width", &max_width},   {"max-height", &max_height}, {"spacing", &spacing},
      {"content-ofs-x", &content_ofs_x}, {"content-ofs-y", &content_ofs_y},
      {"img-ofs-x", &img_ofs_x},   {"img-ofs-y", &img_ofs_y},
  };
  for (const auto& key : dimension_keys) *key.field = ReadDimension(node, key.key, *key.field, dimensions);
  img_position_x = node->GetValueInt("img-position-x", img_position_x);
  img_position_y = node->GetValueInt("img-position-y", img_position_y);
  flip_x = node->GetValueInt("flip-x", flip_x) != 0;
  flip_y = node->GetValueInt("flip-y", flip_y) != 0;
  opacity = node->GetValueFloat("opacity", opacity);
  if (const char* color = RawText(node, "text-color")) ParseColor(text_color, color);
  if (const char* color = RawText(node, "background-color")) ParseColor(background_color, color);
  type = SkinElementType(Lookup(kTypeNames, RawText(node, "type"), int(type)));
  override_elements.Load(node->GetNode("overrides"));
  strong_override_elements.Load(node->GetNode("strong-overrides"));
  child_elements.Load(node->GetNode("children"));
  overlay_elements.Load(node->GetNode("overlays"));
}

// skip_all is true because an entry for all states applies without focus too, and so would not
// show that the element is focused.
bool SkinElement::HasFocusedState(SkinConditionContext& context) const {
  return override_elements.FindMatch(ElementState::Focused, context, true) ||
         child_elements.FindMatch(ElementState::Focused, context, true) ||
         overlay_elements.FindMatch(ElementState::Focused, context, true);
}

Skin::Skin() {
  // Equal numbers mean a scale of one until Load reads a file with a description.
  dimensions_.SetDPI(100, 100);
  if (graphics::Renderer* renderer = graphics::GetRenderer()) renderer->AddListener(this);
}

Skin::~Skin() {
  atlas_.FreeAllImages();
  // Keeps GetSkin from handing out a destroyed skin. Another skin set in the meantime is left in
  // place.
  if (current_skin == this) current_skin = nullptr;
}

// Fails only when the path is null or the file cannot be read; a file without "elements" succeeds
// with just its defaults applied.
bool Skin::Load(const char* path) {
  parsing::ParseNode root;
  if (!path || !root.ReadFile(path)) return false;
  util::ByteBuffer folder_buffer;
  folder_buffer.AppendFolderOf(path);
  std::string folder(folder_buffer.data(), folder_buffer.length());

  if (root.GetNode("description")) {
    int base = root.GetValueInt("description>base-dpi", kDefaultBaseDpi);
    if (base <= 0) base = kDefaultBaseDpi;
    int chosen = base;
    parsing::ParseNode* supported = root.GetNode("description>supported-dpi");
    ValueArray* dpis = supported ? supported->value().GetArray() : nullptr;
    if (dpis) {
      int screen = GetScreenDpi();
      int best = 0;
      for (int i = 0; i < dpis->GetLength(); ++i) {
        int dpi = DpiOf(dpis->GetValue(i));
        if (dpi <= 0) continue;  // A DPI of 0 or less would scale every size to nothing.
        // A best of 0 means none chosen yet. The strict comparison lets the earlier entry win a
        // tie: for a screen at 120, a list of 96 and 144 gives 96, as both are 24 away.
        if (!best || abs(dpi - screen) < abs(best - screen)) best = dpi;
      }
      if (best) chosen = best;
    }
    // Must come before the defaults and elements are read, because their sizes are converted with
    // these two numbers.
    dimensions_.SetDPI(base, chosen);
  }
  if (const char* color = RawText(&root, "defaults>text-color")) ParseColor(default_text_color_, color);
  disabled_opacity_ = root.GetValueFloat("defaults>disabled>opacity", disabled_opacity_);
  placeholder_opacity_ = root.GetValueFloat("defaults>placeholder>opacity", placeholder_opacity_);
  default_spacing_ = ReadDimension(&root, "defaults>spacing", default_spacing_, dimensions_);

  parsing::ParseNode* elements = root.GetNode("elements");
  if (!elements) return true;
  // Clones of clones may double at every element; they share one budget.
  parsing::NodeBudget budget(path);
  ElementIndex index(elements);
  for (parsing::ParseNode* node = elements->GetFirstChild(); node; node = node->GetNextSibling()) {
    // Each element follows a clone name once, so clone cycles end. Copies
    // land behind the element's children, so one walk also meets the clones
    // they bring along, in the order of a search from the front.
    std::set<std::string> cloned;
    for (parsing::ParseNode* child = node->GetFirstChild(); child;) {
      parsing::ParseNode* next = child->GetNextSibling();
      if (!child->name() || strcmp(child->name(), "clone") != 0) {
        child = next;
        continue;
      }
      // Copied because the text belongs to the child, which is deleted before the name is used.
      std::string source_name = child->value().GetString();
      node->Remove(child);
      delete child;
      // Taken after the removal and before the copying, so that it marks the place behind which
      // the copies begin.
      parsing::ParseNode* last = node->GetLastChild();
      if (cloned.insert(source_name).second) {
        parsing::ParseNode* source = index.Find(source_name);
        // An element that names itself is skipped, as it would append to the very list being
        // copied.
        if (source && source != node) node->CloneChildren(*source, &budget);
      }
      // If the clone was the last child, the walk goes on at the first copy. That copy follows
      // last, or is the first child when the clone was the only one and last is null. Without
      // copies, both ways give null and end the walk.
      child = next ? next : last ? last->GetNextSibling() : node->GetFirstChild();
    }
    NameId id(node->name());
    auto it = elements_.find(id.id());
    SkinElement* element;
    if (it != elements_.end()) {
      // A known id is loaded into again and not replaced, so pointers handed out by GetSkinElement
      // stay valid across a second Load.
      element = it->second.get();
    } else {
      element = new SkinElement;
      elements_[id.id()].reset(element);
    }
    element->Load(node, this, folder);
    // The node belongs to the local root and is gone once Load returns, so a listener must not
    // keep it.
    if (listener_) listener_->OnSkinElementLoaded(this, element, node);
  }
  return true;
}

void Skin::UnloadBitmaps() {
  // These pointers refer to images owned by the atlas, so they are cleared before the images are
  // freed.
  for (auto& [id, element] : elements_) element->bitmap = nullptr;
  atlas_.FreeAllImages();
}

graphics::AtlasImage* Skin::LoadBitmap(SkinElement* element, const std::string& file) {
  return atlas_.GetImage(file, element->type == SkinElementType::Tile);
}

// One missing bitmap makes the result false, but the loop still tries the others.
bool Skin::ReloadBitmaps() {
  UnloadBitmaps();
  bool all = true;
  const int base = dimensions_.base_dpi(), chosen = dimensions_.chosen_dpi();
  for (auto& [id, e] : elements_) {
    SkinElement* element = e.get();
    if (element->bitmap_file.empty()) continue;
    int dpi = base;
    graphics::AtlasImage* image = nullptr;
    if (dimensions_.NeedConversion()) {
      // The file made for the chosen DPI is tried first; dpi stays at base when it is missing.
      image = LoadBitmap(element, dimensions_.GetDPIFileName(element->bitmap_file));
      if (image) dpi = chosen;
    }
    // A bitmap_dpi of 0 means cut and expand are still as read. They are scaled only when the
    // bitmap for the chosen DPI was found: with base 96 and chosen 144, a cut of 8 becomes 12.
    // Without this guard, the next reload would scale it again, to 18.
    if (element->bitmap_dpi == 0) {
      if (dimensions_.NeedConversion() && dpi == chosen) {
        // The product is formed in 64 bits so that a large DPI cannot overflow it before the
        // division.
        element->cut = int(int64_t(element->cut) * chosen / base);
        element->expand = int(int64_t(element->expand) * chosen / base);
      }
      element->bitmap_dpi = dpi;
    }
    // The plain file serves when no conversion is needed and when the DPI file is missing.
    if (!image) image = LoadBitmap(element, element->bitmap_file);
    element->bitmap = image;
    if (!image) all = false;
  }
  return all;
}

void Skin::OnContextRestored() {
  UnloadBitmaps();
  // The atlas is updated only after every bitmap has loaded.
  if (ReloadBitmaps()) atlas_.UpdateBitmaps();
}

SkinElement* Skin::GetSkinElement(NameId id) const {
  // Id 0 stands for no element, so it is never looked up.
  if (id.id() == 0) return nullptr;
  auto it = elements_.find(id.id());
  return it == elements_.end() ? nullptr : it->second.get();
}

// Follows strong overrides until an element has no match or its override cannot be used, and
// returns the last one reached. Null means that the id itself is unknown or already being resolved
// further up the call chain.
SkinElement* Skin::GetSkinElementStrongOverride(NameId id, ElementState state, SkinConditionContext& context) {
  SkinElement* element = GetSkinElement(id);
  if (!element || element->is_getting_strong_override) return nullptr;
  // The flag ends cycles. If A overrides to B and B back to A, the inner call for A returns null,
  // B stays the result, and the caller gets B. It has to be cleared again before returning, or
  // later lookups of this element would give null.
  element->is_getting_strong_override = true;
  SkinElement* result = element;
  if (const SkinElementState* match = element->strong_override_elements.FindMatch(state, context, false)) {
    if (SkinElement* deeper = GetSkinElementStrongOverride(match->element_id, state, context)) result = deeper;
  }
  element->is_getting_strong_override = false;
  return result;
}

}  // namespace vlq
