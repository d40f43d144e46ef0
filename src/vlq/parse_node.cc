/*
 * Builds a ParseNode tree from node text and answers lookups in it. A parser sends lines to a
 * ParseNodeTarget, which adds nodes under current_ and moves it with Enter and Leave; "@file" and
 * "@include" lines splice in other nodes as they are met. Conditions are resolved only after a
 * whole text is read, so "@include" lookups still see that text's "@if" nodes in the tree. One
 * budget is shared by nested files and copies. Later value lookups follow references and translate
 * language keys on demand.
 */
#include "vlq/parse_node.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vlq/io/file_system.h"
#include "vlq/language.h"
#include "vlq/util/byte_buffer.h"
#include "vlq/util/number_text.h"
#include "vlq/util/string_util.h"

namespace vlq::parsing {

namespace {

uint32_t reference_counter = 0;

// The files whose text is being read right now, to refuse an "@file" that
// would read one of them again and recurse without end.
std::vector<std::string>& FilesBeingRead() {
  static std::vector<std::string> files;
  return files;
}

// A path with '\' as '/', and "." and "name/.." steps taken out, so that two
// spellings of one file compare equal.
std::string NormalizedPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    // "a/b/../c" gives "a/c"; a leading ".." has nothing to cancel and is kept, so "../../x" stays
    // as it is.
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path) {
    if (c == '/' || c == '\\') flush();
    else part += c;
  }
  flush();
  std::string result;
  for (const std::string& p : parts) result += (result.empty() ? "" : "/") + p;
  return result;
}

// Levels below a root that lines can reach: the deepest indentation plus a
// compact line's children. Inclusions may not nest deeper, or a chain of
// them would make the tree as deep as the text is long.
constexpr int kMaxTreeLevels = kMaxNodeDepth + 2;

// Levels of nodes below node; every tree read here stays within the cap, so
// the recursion does too.
int LevelsBelow(const ParseNode& node) {
  int deepest = 0;
  for (const ParseNode* child = node.GetFirstChild(); child; child = child->GetNextSibling())
    deepest = std::max(deepest, 1 + LevelsBelow(*child));
  return deepest;
}

int LevelOf(const ParseNode* node, const ParseNode* root) {
  int level = 0;
  for (; node && node != root; node = node->parent()) ++level;
  return level;
}

// What a node of this name and value costs a read's budget.
size_t PayloadBytes(const Value& value) {
  // Text counts its length, an array each element plus that element's payload, recursively; other
  // values count 0.
  if (const char* text = value.StringOrNull()) return strlen(text);
  size_t bytes = 0;
  if (const ValueArray* array = value.GetArray()) {
    for (int i = 0; i < array->GetLength(); ++i) bytes += sizeof(Value) + PayloadBytes(*array->GetValue(i));
  }
  return bytes;
}

size_t NodeBytes(const char* name, const Value& value) {
  return sizeof(ParseNode) + (name ? strlen(name) : 0) + PayloadBytes(value);
}

bool ConditionIsTrue(const Value& value) {
  switch (value.GetType()) {
    case ValueType::String:
    case ValueType::Float:
    case ValueType::Int: return value.GetInt() != 0;
    default: return false;
  }
}

}  // namespace

ParseNode::~ParseNode() { Clear(); }

ParseNode* ParseNode::Create(const char* name) { return Create(name, name ? strlen(name) : 0); }

ParseNode* ParseNode::Create(const char* name, size_t length) {
  ParseNode* node = new ParseNode;
  if (name) node->name_ = strndup(name, length);
  return node;
}

void ParseNode::Clear() {
  free(name_);
  name_ = nullptr;
  while (ParseNode* child = children_.GetFirst()) {
    Remove(child);
    delete child;
  }
}

void ParseNode::Add(ParseNode* child) {
  children_.AddLast(child);
  child->parent_ = this;
}

void ParseNode::AddBefore(ParseNode* child, ParseNode* reference) {
  children_.AddBefore(child, reference);
  child->parent_ = this;
}

void ParseNode::Remove(ParseNode* child) {
  children_.Remove(child);
  child->parent_ = nullptr;
}

bool ParseNode::ReadFile(const std::string& file_name) { return ReadFileIncludedBy(file_name, nullptr); }

// False means only that the file could not be opened. With an including target, errors go up to it
// and its budget is charged; a refused charge returns true with an empty tree, so the caller does
// not report a missing file.
bool ParseNode::ReadFileIncludedBy(const std::string& file_name, ParseNodeTarget* including) {
  Clear();
  std::unique_ptr<io::File> file = io::OpenFile(file_name);
  if (!file) return false;
  ParseNodeTarget target(this, file_name);
  if (including) {
    target.error_sink_ = including;
    target.budget_ = including->budget_;
    int64_t size = file->Size();
    if (!target.budget_->TakeFile(size > 0 ? size_t(size) : 0)) return true;
  }
  std::vector<std::string>& being_read = FilesBeingRead();
  // Pushed before parsing and popped after, so the list holds just the chain of open files:
  // including one file twice in a row is allowed, a file inside itself is not.
  being_read.push_back(NormalizedPath(file_name));
  FileTextParserStream stream(std::move(file));
  TextParser().Read(&stream, &target);
  being_read.pop_back();
  // For an included file this runs before the caller moves the nodes, so a condition's "@>"
  // reference is looked up in that file's own tree, not the including one.
  ResolveConditions();
  return true;
}

void ParseNode::ReadData(const char* data, size_t length) {
  Clear();
  ParseNodeTarget target(this, "{data}");
  DataTextParserStream::Read(data, length, &target);
  ResolveConditions();
}

// Walks one name per '>' step: "items>item" takes the first child named "items", then its first
// child named "item". Lengths are compared too, so "item" does not match "items". A null or empty
// path gives the node itself, a missing step null.
ParseNode* ParseNode::GetNode(const char* path) {
  if (!path || !*path) return this;
  ParseNode* node = this;
  for (;;) {
    const char* end = strchr(path, '>');
    size_t length = end ? size_t(end - path) : strlen(path);
    ParseNode* child = node->GetFirstChild();
    while (child && !(child->name_ && strlen(child->name_) == length &&
                      memcmp(child->name_, path, length) == 0))
      child = child->GetNextSibling();
    node = child;
    if (!node || !end) return node;
    path = end + 1;
  }
}

// The default stands in for a missing node only, not for a value that is no number.
int ParseNode::GetValueInt(const char* path, int default_value) {
  ParseNode* node = GetNode(path);
  return node ? node->FollowReference()->value_.GetInt() : default_value;
}

float ParseNode::GetValueFloat(const char* path, float default_value) {
  ParseNode* node = GetNode(path);
  return node ? node->FollowReference()->value_.GetFloat() : default_value;
}

std::string ParseNode::GetValueString(const char* path, const char* default_value) {
  ParseNode* node = GetNode(path);
  if (!node) return default_value ? default_value : "";
  node = node->FollowReference();
  if (node->value_.GetType() == ValueType::Null) return "";
  const char* text = node->value_.GetString();
  // "@cut" is a language key. An '@' text with '>' that gets here is a reference that led nowhere
  // or in a circle, and is returned as written.
  if (text[0] == '@' && !strchr(text, '>')) return Translate(NameId(text + 1));
  return text;
}

// A null budget sets no limit. False means the budget ran out, and the copies made until then are
// still added.
bool ParseNode::CloneChildren(const ParseNode& source, NodeBudget* budget) {
  // Copied first and added after, so cloning a node into itself (or into
  // one of its descendants) copies what was there before.
  util::IntrusiveListOf<ParseNode> copies;
  bool complete = true;
  for (ParseNode* child = source.GetFirstChild(); child; child = child->GetNextSibling()) {
    if (budget && !budget->TakeNode(NodeBytes(child->name_, child->value_))) {
      complete = false;
      break;
    }
    ParseNode* copy = Create(child->name_);
    copy->value_.Copy(child->value_);
    copies.AddLast(copy);
    if (!copy->CloneChildren(*child, budget)) {
      complete = false;
      break;
    }
  }
  while (ParseNode* copy = copies.GetFirst()) {
    copies.Remove(copy);
    Add(copy);
  }
  return complete;
}

bool ParseNode::IsReference() const {
  const char* text = value_.StringOrNull();
  return text && text[0] == '@' && strchr(text, '>');
}

// Follows "@>path" from node to node, looking each path up from the root of the tree. Returns the
// last node reached, which may be a reference that cannot be resolved, or this node when the chain
// is circular. Each walk takes the next mark, so old marks need no clearing.
ParseNode* ParseNode::FollowReference() {
  uint32_t mark = ++reference_counter;
  if (mark == 0) mark = ++reference_counter;  // 0 is the mark of no walk.
  ParseNode* node = this;
  while (node->IsReference()) {
    const char* text = node->value_.StringOrNull();
    const char* arrow = strchr(text, '>');
    ParseNode* next = nullptr;
    if (arrow == text + 1) {
      ParseNode* root = node;
      while (root->parent_) root = root->parent_;
      next = root->GetNode(arrow + 1);
    }
    // Named trees are never registered, so other references stay unresolved.
    if (!next) break;
    // With a pointing to b and b to a, a walk from a marks b, then a, and gives up on meeting b
    // again.
    if (next->reference_mark_ == mark) return this;
    next->reference_mark_ = mark;
    node = next;
  }
  return node;
}

// Replaces each true "@if" or "@else" by its children and deletes the false ones. An "@else" is
// true when the last condition before it among its siblings was false, so one without an "@if" is
// true: last_condition starts false.
void ParseNode::ResolveConditions() {
  bool last_condition = false;
  ParseNode* child = GetFirstChild();
  while (child) {
    // Read now, because child may be deleted below.
    ParseNode* next = child->GetNextSibling();
    bool is_if = child->name_ && strcmp(child->name_, "@if") == 0;
    bool is_else = child->name_ && strcmp(child->name_, "@else") == 0;
    if (is_if || is_else) {
      last_condition = is_if ? ConditionIsTrue(child->FollowReference()->value_) : !last_condition;
      if (last_condition) {
        // Resolved first, because the moved children land before child and this loop does not
        // visit them.
        child->ResolveConditions();
        while (ParseNode* moved = child->GetFirstChild()) {
          child->Remove(moved);
          AddBefore(moved, child);
        }
      }
      Remove(child);
      delete child;
    } else {
      child->ResolveConditions();
    }
    child = next;
  }
}

void ParseNodeTarget::OnError(int line, const std::string& message) {
  if (error_sink_) error_sink_->OnError(line, message);
}

void ParseNodeTarget::OnToken(int line, char* name, Value& value) {
  if (!current_ || budget_->spent()) return;
  if (strcmp(name, "@file") == 0) return IncludeFile(line, value.GetString());
  if (strcmp(name, "@include") == 0) return IncludeReference(line, value.GetString());
  // Measured before TakeOver, while the value still holds its payload.
  if (!budget_->TakeNode(NodeBytes(name, value))) return;
  ParseNode* node = ParseNode::Create(name);
  node->value_.TakeOver(value);
  current_->Add(node);
}

void ParseNodeTarget::Enter() {
  if (current_) current_ = current_->GetLastChild();
}

void ParseNodeTarget::Leave() {
  if (current_ && current_ != root_) current_ = current_->parent_;
}

void ParseNodeTarget::IncludeFile(int line, const char* path) {
  util::ByteBuffer full;
  full.AppendFolderOf(source_name_.c_str());
  full.AppendString(path);
  std::string file_name(full.data(), full.length());

  const std::vector<std::string>& being_read = FilesBeingRead();
  std::string key = NormalizedPath(file_name);
  for (const std::string& reading : being_read) {
    if (reading == key) {
      return OnError(line, util::FormatString("File \"%s\" includes itself; not included again.",
                                              file_name.c_str()));
    }
  }
  ParseNode included;
  if (!included.ReadFileIncludedBy(file_name, this)) {
    return OnError(line, util::FormatString("Referenced file \"%s\" was not found!", file_name.c_str()));
  }
  // The sum is the deepest level after the move: under a node at level 2, a file with 3 levels
  // reaches 5.
  if (LevelOf(current_, root_) + LevelsBelow(included) > kMaxTreeLevels) {
    return OnError(line, util::FormatString("File \"%s\" would nest too deep; not included.", file_name.c_str()));
  }
  // Moved, not copied: these nodes were charged to the shared budget while the file was read.
  while (ParseNode* node = included.GetFirstChild()) {
    included.Remove(node);
    current_->Add(node);
  }
}

void ParseNodeTarget::IncludeReference(int line, const char* text) {
  ParseNode* found = nullptr;
  ParseNode reference;
  if (text[0] == '@') {
    reference.value_.SetString(text, SetPolicy::Copy);
    found = reference.FollowReference();
  } else {
    found = root_->GetNode(text);
    // The open node or one of its ancestors counts as not found, as a copy of it would land inside
    // itself. An empty path gives root_, which is refused the same way.
    for (ParseNode* n = current_; n && found; n = n->parent_) {
      if (n == found) found = nullptr;
    }
  }
  if (!found) {
    return OnError(line, util::FormatString("Include \"%s\" was not found!", text));
  }
  // Copied aside first: a refused copy still counts against the budget, so
  // repeating a refused inclusion ends too.
  ParseNode copies;
  // A budget that runs out leaves a partial copy, which is still included if it is not too deep.
  copies.CloneChildren(*found, budget_);
  if (LevelOf(current_, root_) + LevelsBelow(copies) > kMaxTreeLevels) {
    return OnError(line, util::FormatString("Include \"%s\" would nest too deep; not included.", text));
  }
  while (ParseNode* node = copies.GetFirstChild()) {
    copies.Remove(node);
    current_->Add(node);
  }
}

}  // namespace vlq::parsing
