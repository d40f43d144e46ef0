#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vlq::io {

// One file built into the program: its resource path (prefix and path as
// given to the embed function) and its bytes.
struct EmbeddedResource {
  const char* path;
  const unsigned char* data;
  size_t size;
};

// The table of one resources library (see cmake/vlq_embed.cmake).
struct EmbeddedResourceTable {
  const char* name;
  const EmbeddedResource* entries;
  size_t count;
};

// Called by each generated table as the program starts.
bool RegisterEmbeddedResourceTable(const EmbeddedResourceTable* table);
const std::vector<const EmbeddedResourceTable*>& EmbeddedResourceTables();

// The entry whose path gives the same resource name, or null.
const EmbeddedResource* FindEmbeddedResource(std::string_view name);

// Every pair of embedded paths, over all tables, that give one name: such a
// pair would make one of them unreachable. Empty when all names are unique.
std::vector<std::string> FindEmbeddedResourceNameCollisions();
std::vector<std::string> FindResourceNameCollisions(
    const std::vector<const EmbeddedResourceTable*>& tables);

}  // namespace vlq::io
