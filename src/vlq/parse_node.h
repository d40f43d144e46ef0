#pragma once

#include <cstddef>
#include <string>

#include "vlq/node_budget.h"
#include "vlq/text_parser.h"
#include "vlq/util/intrusive_list.h"
#include "vlq/value.h"

namespace vlq::parsing {

class ParseNodeTarget;

// A node of a tree read from node text: a name, a value and children it owns.
class ParseNode : public util::IntrusiveListEntryOf<ParseNode> {
 public:
  ParseNode() = default;
  ParseNode(const ParseNode&) = delete;
  ParseNode& operator=(const ParseNode&) = delete;
  ~ParseNode();

  static ParseNode* Create(const char* name);
  static ParseNode* Create(const char* name, size_t length);

  // Frees the name and deletes the children; the value stays.
  void Clear();
  // Reads a file through the file systems; false, with the node cleared,
  // when no file system has it.
  bool ReadFile(const std::string& file_name);
  // A length of SIZE_MAX reads up to the terminating NUL.
  void ReadData(const char* data, size_t length = SIZE_MAX);

  // The descendant at a path of names separated by '>'; the node itself for
  // an empty path, null when a step is missing.
  ParseNode* GetNode(const char* path);
  int GetValueInt(const char* path, int default_value);
  float GetValueFloat(const char* path, float default_value);
  // Texts "@key" are looked up in the language table.
  std::string GetValueString(const char* path, const char* default_value);

  // Appends deep copies of the source's children after this node's own;
  // with a budget, false when it ran out (what was copied by then stays).
  bool CloneChildren(const ParseNode& source, NodeBudget* budget = nullptr);
  // The node a chain of "@tree>path" references leads to; a loop gives this
  // node.
  ParseNode* FollowReference();
  // Replaces "@if" and "@else" children by the children of the true ones.
  void ResolveConditions();

  void Add(ParseNode* child);
  void AddBefore(ParseNode* child, ParseNode* reference);
  void Remove(ParseNode* child);

  const char* name() const { return name_; }
  Value& value() { return value_; }
  const Value& value() const { return value_; }
  ParseNode* parent() const { return parent_; }
  ParseNode* GetFirstChild() const { return children_.GetFirst(); }
  ParseNode* GetLastChild() const { return children_.GetLast(); }
  ParseNode* GetNextSibling() const { return GetNext(); }

 private:
  friend class ParseNodeTarget;
  // For a file named by an "@file" line, its errors go to the including
  // target and its text and nodes draw on that target's budget.
  bool ReadFileIncludedBy(const std::string& file_name, ParseNodeTarget* including);
  bool IsReference() const;

  char* name_ = nullptr;
  Value value_;
  util::IntrusiveListOf<ParseNode> children_;
  ParseNode* parent_ = nullptr;
  uint32_t reference_mark_ = 0;
};

// Builds a ParseNode tree from parser calls; resolves "@file" and "@include".
class ParseNodeTarget : public TextParserTarget {
 public:
  ParseNodeTarget(ParseNode* root, std::string source_name)
      : root_(root), current_(root), source_name_(std::move(source_name)), own_budget_(source_name_) {}

  void OnError(int line, const std::string& message) override;
  void OnComment(int, const char*) override {}
  void OnToken(int line, char* name, Value& value) override;
  void Enter() override;
  void Leave() override;

 private:
  friend class ParseNode;
  void IncludeFile(int line, const char* path);
  void IncludeReference(int line, const char* text);

  ParseNode* root_;
  ParseNode* current_;
  std::string source_name_;
  // Where the errors of an included file go: the including file's target.
  TextParserTarget* error_sink_ = nullptr;
  // The whole read's budget: this target's own, or the including one's.
  NodeBudget own_budget_;
  NodeBudget* budget_ = &own_budget_;
};

}  // namespace vlq::parsing
