/*
 * Keeps a program-wide list of resource tables and finds entries by their transformed names.
 * Lookup goes through the tables in order of registration and returns the first match, so a later
 * entry with the same name is hidden; the collision check reports such pairs.
 */
#include "vlq/io/embedded_resources.h"

#include <map>

#include "vlq/io/resource_name.h"

namespace vlq::io {

namespace {
std::vector<const EmbeddedResourceTable*>& Tables() {
  // Built on first use, so a table that registers from a static initialiser elsewhere finds a live
  // vector.
  static std::vector<const EmbeddedResourceTable*> tables;
  return tables;
}
}  // namespace

bool RegisterEmbeddedResourceTable(const EmbeddedResourceTable* table) {
  // Just the pointer is kept, so the table has to outlive the lookups.
  Tables().push_back(table);
  return true;
}

const std::vector<const EmbeddedResourceTable*>& EmbeddedResourceTables() { return Tables(); }

const EmbeddedResource* FindEmbeddedResource(std::string_view name) {
  for (const EmbeddedResourceTable* table : Tables()) {
    for (size_t i = 0; i < table->count; ++i) {
      if (ResourceNamesEqual(table->entries[i].path, name)) return &table->entries[i];
    }
  }
  return nullptr;
}

std::vector<std::string> FindEmbeddedResourceNameCollisions() {
  return FindResourceNameCollisions(Tables());
}

std::vector<std::string> FindResourceNameCollisions(
    const std::vector<const EmbeddedResourceTable*>& tables) {
  std::vector<std::string> collisions;
  std::map<std::string, std::string> seen;
  for (const EmbeddedResourceTable* table : tables) {
    for (size_t i = 0; i < table->count; ++i) {
      std::string where = std::string(table->name) + ":" + table->entries[i].path;
      // The first path stays in the map, so later ones are paired with it: three equal names A, B
      // and C give "A and B" and "A and C".
      auto [it, added] = seen.emplace(ToResourceName(table->entries[i].path), where);
      if (!added) collisions.push_back(it->second + " and " + where);
    }
  }
  return collisions;
}

}  // namespace vlq::io
