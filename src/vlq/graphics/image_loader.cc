/*
 * Turns image bytes into four-channel pixels with stb_image in two steps: the header is read for
 * the size, and the decoder runs only when that size is within the limits. A file is read whole
 * through io and then takes the same path as bytes in memory.
 */
#include "vlq/graphics/image_loader.h"

#include <stb_image.h>

#include <climits>

#include "calvora/base/logging.h"
#include "vlq/io/file_system.h"

namespace vlq::graphics {

std::unique_ptr<ImageLoader> StbiImageLoader::CreateFromFile(const std::string& file) {
  auto bytes = io::ReadFile(file);
  if (!bytes) return nullptr;
  return CreateFromMemory(bytes->data(), bytes->size(), file);
}

std::unique_ptr<ImageLoader> StbiImageLoader::CreateFromMemory(const uint8_t* bytes, size_t size,
                                                              const std::string& name) {
  if (!bytes || size == 0 || size > size_t(INT_MAX)) return nullptr;
  int width = 0, height = 0, channels = 0;
  // A few header bytes can ask for gigabytes: the size is checked first.
  if (!stbi_info_from_memory(bytes, int(size), &width, &height, &channels)) return nullptr;
  // A size exactly at a limit passes: 8192 x 8192 equals kMaxPixels, while 8193 x 8192 is refused.
  // The product is taken in 64 bits.
  if (width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels) {
    cvr::LogPrintf(cvr::LogLevel::Error,
                   "Image \"%s\" is %d x %d pixels, more than an image may have (%d a side, %lld M pixels); "
                   "not loaded.",
                   name.c_str(), width, height, kMaxSide, static_cast<long long>(kMaxPixels >> 20));
    return nullptr;
  }
  // The final 4 asks for four channels whatever the file holds, which lets each pixel be read as
  // one uint32_t.
  stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
  if (!pixels) return nullptr;
  return std::unique_ptr<ImageLoader>(new StbiImageLoader(width, height, reinterpret_cast<uint32_t*>(pixels)));
}

StbiImageLoader::~StbiImageLoader() { stbi_image_free(data_); }

}  // namespace vlq::graphics
