/*
 * Encodes pixels as a PNG in memory: stb hands its output to AppendBytes piece by piece, and the
 * pieces collect in one string.
 */
#include "vlq/testing/png.h"

#include <stb_image_write.h>

namespace vlq::testing {

namespace {
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}
}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels) {
  std::string png;
  stbi_write_png_to_func(AppendBytes, &png, width, height, 4, pixels.data(), width * 4);
  return png;
}

}  // namespace vlq::testing
