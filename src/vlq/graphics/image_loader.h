#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vlq::graphics {

// A decoded image: width x height pixels with bytes red, green, blue, alpha,
// rows top to bottom.
class ImageLoader {
 public:
  virtual ~ImageLoader() = default;
  virtual int Width() = 0;
  virtual int Height() = 0;
  virtual uint32_t* Data() = 0;
};

class StbiImageLoader : public ImageLoader {
 public:
  // The largest image decoded: wider, higher or larger ones are refused
  // from their header, before anything is decoded or allocated.
  static constexpr int kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = int64_t(64) << 20;

  // Reads the file through the file systems and decodes it; null when it is
  // missing, cannot be decoded or is too large (with an error logged).
  static std::unique_ptr<ImageLoader> CreateFromFile(const std::string& file);
  // The name is the file's, for the log.
  static std::unique_ptr<ImageLoader> CreateFromMemory(const uint8_t* bytes, size_t size, const std::string& name);
  ~StbiImageLoader() override;

  int Width() override { return width_; }
  int Height() override { return height_; }
  uint32_t* Data() override { return data_; }

 private:
  StbiImageLoader(int width, int height, uint32_t* data) : width_(width), height_(height), data_(data) {}

  int width_;
  int height_;
  uint32_t* data_;
};

}  // namespace vlq::graphics
