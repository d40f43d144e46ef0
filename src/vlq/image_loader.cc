/*
 * Decodes image bytes with stb_image into 32-bit pixels, reading a file whole before it takes the
 * same path as memory; the loader owns the pixels and releases them in its destructor.
 */
#include "vlq/image_loader.h"

#include <stb_image.h>

#include <climits>

#include "vlq/file_system.h"

namespace vlq::graphics {

std::unique_ptr<ImageLoader> StbiImageLoader::CreateFromFile(const std::string& file) {
  auto bytes = io::ReadFile(file);
  if (!bytes) return nullptr;
  return CreateFromMemory(bytes->data(), bytes->size());
}

std::unique_ptr<ImageLoader> StbiImageLoader::CreateFromMemory(const uint8_t* bytes, size_t size) {
  // The decoder takes the length as an int, so a larger size is refused before the cast.
  if (!bytes || size == 0 || size > size_t(INT_MAX)) return nullptr;
  int width = 0, height = 0, channels = 0;
  // The 4 asks for four channels whatever the source has, which the 32-bit pixel pointer relies
  // on.
  stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
  if (!pixels) return nullptr;
  return std::unique_ptr<ImageLoader>(new StbiImageLoader(width, height, reinterpret_cast<uint32_t*>(pixels)));
}

StbiImageLoader::~StbiImageLoader() { stbi_image_free(data_); }

}  // namespace vlq::graphics
