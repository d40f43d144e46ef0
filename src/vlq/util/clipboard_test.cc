/*
 * Checks the clipboard over its default back end and over one that refuses everything. Both tests
 * share the process-wide default, so each clears it at the end.
 */
#include "vlq/util/clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace vlq::util {
namespace {

class RefusingBackend : public ClipboardBackend {
 public:
  bool HasText() override { return false; }
  // Text that must not come through, because HasText answers false.
  std::string GetText() override { return "stale"; }
  bool SetText(const std::string&) override { return false; }
};

TEST(ClipboardTest, TextIsCutAtItsFirstNul) {
  ASSERT_TRUE(Clipboard::SetText(std::string("ab\0cd", 5)));
  EXPECT_TRUE(Clipboard::HasText());
  EXPECT_EQ(Clipboard::GetText(), "ab");
  Clipboard::GetDefaultBackend()->Clear();
  EXPECT_FALSE(Clipboard::HasText());
}

TEST(ClipboardTest, InstalledBackendServesUntilRemoved) {
  RefusingBackend refusing;
  Clipboard::SetBackend(&refusing);
  EXPECT_FALSE(Clipboard::SetText("x"));
  EXPECT_EQ(Clipboard::GetText(), "");
  // The installed pointer is not owned and would outlive this local object.
  Clipboard::SetBackend(nullptr);
  EXPECT_TRUE(Clipboard::SetText("x"));
  EXPECT_EQ(Clipboard::GetText(), "x");
  Clipboard::GetDefaultBackend()->Clear();
}

}  // namespace
}  // namespace vlq::util
