#include "vlq/graphics/image_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vlq/io/file_system.h"
#include "vlq/testing/memory_file_system.h"
#include "vlq/testing/png.h"

namespace vlq::graphics {
namespace {

// An uncompressed 32-bit TGA header for width x height, followed by the
// given count of pixel bytes (white).
std::string Tga(int width, int height, size_t pixel_bytes) {
  std::string header(18, '\0');
  header[2] = 2;  // True colour, uncompressed.
  header[12] = char(width & 0xFF);
  header[13] = char(width >> 8);
  header[14] = char(height & 0xFF);
  header[15] = char(height >> 8);
  header[16] = 32;
  header[17] = 8;  // Eight alpha bits.
  return header + std::string(pixel_bytes, '\xFF');
}

// A PNG signature and header chunk for width x height, and nothing more.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string bytes = "\x89PNG\r\n\x1A\n";
  bytes += std::string("\0\0\0\x0D", 4) + "IHDR";
  for (uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char(value >> shift & 0xFF);
  bytes += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
  return bytes;
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  void TearDown() override { io::RemoveAllFileSystems(); }
};

// What the header claims decides, before anything is decoded: 27 bytes that
// claim 24576 x 24576 pixels (2.3 GB decoded) are refused with an error
// naming the file, whatever format hides under the name.
TEST_F(ImageLoaderTest, RefusesImagesTooLargeFromTheirHeader) {
  struct Case {
    const char* file;
    std::string bytes;
    bool loads;
    bool logs_size;
  };
  const Case cases[] = {
      {"huge.png", Tga(24576, 24576, 9), false, true},
      {"wide.tga", Tga(16385, 1, 9), false, true},
      {"high.tga", Tga(1, 16385, 9), false, true},
      {"many.tga", Tga(8193, 8192, 9), false, true},
      {"header.png", PngHeader(12000, 12000), false, true},
      // A header stb itself cannot read is no image.
      {"negative.png", PngHeader(0x80000000u, 1), false, false},
      {"widest.tga", Tga(16384, 1, 16384 * 4), true, false},
      {"highest.tga", Tga(1, 16384, 16384 * 4), true, false},
      {"small.png", testing::EncodePng(3, 2, std::vector<uint32_t>(6, 0xFF0000FF)), true, false},
  };
  auto files = std::make_unique<testing::MemoryFileSystem>();
  for (const Case& c : cases) files->Add(c.file, c.bytes);
  io::AddFileSystem(std::move(files));
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    std::unique_ptr<ImageLoader> image = StbiImageLoader::CreateFromFile(c.file);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(image != nullptr, c.loads) << c.file;
    if (image) {
      EXPECT_EQ(image->Data()[0], c.file[0] == 's' ? 0xFF0000FFu : 0xFFFFFFFFu) << c.file;
    }
    if (c.logs_size) {
      EXPECT_EQ(log.find("!> "), 0u) << c.file << ": " << log;
      EXPECT_NE(log.find(std::string("Image \"") + c.file + "\" is "), std::string::npos) << log;
    } else {
      EXPECT_EQ(log, "") << c.file;
    }
  }
}

}  // namespace
}  // namespace vlq::graphics
