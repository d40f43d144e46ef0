#pragma once

namespace vlq::testing {

// Sets the screen DPI for its lifetime and puts the old one back.
class ScopedScreenDpi {
 public:
  explicit ScopedScreenDpi(int dpi);
  ScopedScreenDpi(const ScopedScreenDpi&) = delete;
  ScopedScreenDpi& operator=(const ScopedScreenDpi&) = delete;
  ~ScopedScreenDpi();

 private:
  int previous_;
};

}  // namespace vlq::testing
