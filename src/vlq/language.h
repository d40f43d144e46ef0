#pragma once

#include <string>
#include <unordered_map>

#include "vlq/name_id.h"

namespace vlq {

namespace parsing {
class ParseNode;
}

// The texts shown to the user, by key.
class Language {
 public:
  // Reads "default_language/language_en.qz.txt"; false when it cannot be read.
  bool Load();
  bool Load(const std::string& file_name);
  // Adds each top-level node as (key, text); a key seen before keeps its text.
  void Load(parsing::ParseNode& root);
  // The text of the key, or "<TRANSLATE!>".
  std::string GetString(NameId key) const;

 private:
  std::unordered_map<uint32_t, std::string> texts_;
};

// The toolkit's one language table (made at start-up; tests set their own).
Language* GetLanguage();
void SetLanguage(Language* language);
// The text of the key in that table; "<TRANSLATE!>" without one.
std::string Translate(NameId key);

}  // namespace vlq
