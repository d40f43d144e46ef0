/*
 * Fills a table of texts from the top-level nodes of a parsed file and answers lookups through one
 * global pointer, with a visible marker for a missing key or table.
 */
#include "vlq/language.h"

#include "vlq/parse_node.h"

namespace vlq {

namespace {
constexpr const char* kMissingText = "<TRANSLATE!>";
// Not owned: the language set here has to live until another one or null replaces it.
Language* language_table = nullptr;
}  // namespace

bool Language::Load() { return Load("default_language/language_en.qz.txt"); }

bool Language::Load(const std::string& file_name) {
  parsing::ParseNode root;
  // A failed read returns before the table is touched, so texts loaded earlier remain.
  if (!root.ReadFile(file_name)) return false;
  Load(root);
  return true;
}

void Language::Load(parsing::ParseNode& root) {
  for (parsing::ParseNode* node = root.GetFirstChild(); node; node = node->GetNextSibling()) {
    Value text;
    text.Copy(node->value());
    // Loading a second file fills gaps and does not replace texts.
    texts_.emplace(NameId(node->name()).id(), text.GetString());
  }
}

std::string Language::GetString(NameId key) const {
  auto it = texts_.find(key.id());
  return it == texts_.end() ? kMissingText : it->second;
}

Language* GetLanguage() { return language_table; }
void SetLanguage(Language* language) { language_table = language; }

std::string Translate(NameId key) {
  return language_table ? language_table->GetString(key) : kMissingText;
}

}  // namespace vlq
