/*
 * Tests the file layer from the registry down to its sources: search order, refusal of files that
 * misstate their size, regular files on disk, the path-to-name transform, and embedded resources.
 * Registry tests share process-wide state and empty it afterwards, and the disk tests build a
 * temporary folder for each test. Screen resolution and wheel distance are checked at the end.
 */
#include "vlq/io/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "vlq/io/embedded_resources.h"
#include "vlq/io/posix_file_system.h"
#include "vlq/io/resource_name.h"
#include "vlq/io/win32_res_file_system.h"
#include "vlq/screen_metrics.h"
#include "vlq/testing/memory_file_system.h"
#include "vlq/testing/scoped_screen_dpi.h"

namespace vlq::io {
namespace {

// The marker keeps a missing file apart from an empty one, which gives "".
std::string AsText(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

class RegistryTest : public ::testing::Test {
 protected:
  // The registry outlives the fixture, so file systems left in it would answer in the next test.
  void TearDown() override { RemoveAllFileSystems(); }
};

TEST_F(RegistryTest, NewestFileSystemIsAskedFirst) {
  auto older = std::make_unique<testing::MemoryFileSystem>();
  older->Add("shared.txt", "older");
  older->Add("only_older.txt", "from older");
  auto newer = std::make_unique<testing::MemoryFileSystem>();
  newer->Add("shared.txt", "newer");
  AddFileSystem(std::move(older));
  AddFileSystem(std::move(newer));
  EXPECT_EQ(AsText(ReadFile("shared.txt")), "newer");
  EXPECT_EQ(AsText(ReadFile("only_older.txt")), "from older");
  EXPECT_EQ(AsText(ReadFile("missing.txt")), "(none)");
  RemoveAllFileSystems();
  EXPECT_EQ(AsText(ReadFile("shared.txt")), "(none)");
}

// A file that claims a size it cannot deliver.
class LyingFile : public File {
 public:
  LyingFile(int64_t size, size_t available) : size_(size), available_(available) {}
  int64_t Size() override { return size_; }
  size_t Read(void* buffer, size_t length) override {
    // Hands out what is left and then 0, which a reader takes as the end.
    size_t count = std::min(length, available_);
    memset(buffer, 'x', count);
    available_ -= count;
    return count;
  }

 private:
  int64_t size_;
  size_t available_;
};

class LyingFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> OpenFile(std::string_view path) override {
    // This one claims 10 bytes and delivers 5, so the read after those returns 0 with 5 still
    // owed.
    if (path == "short") return std::make_unique<LyingFile>(10, 5);
    if (path == "unsized") return std::make_unique<LyingFile>(-1, 5);
    // The size passes the sign check, but the reader sets aside 16 MiB at first and meets the
    // early end there, long before the claimed size matters.
    if (path == "huge") return std::make_unique<LyingFile>(INT64_MAX, 5);
    return nullptr;
  }
};

TEST_F(RegistryTest, ReadFileRefusesShortAndUnsizedFiles) {
  AddFileSystem(std::make_unique<LyingFileSystem>());
  for (const char* path : {"short", "unsized", "huge"}) EXPECT_FALSE(ReadFile(path)) << path;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs the six X at the end and overwrites them in place, so root_ holds the real
    // folder name afterwards.
    root_ = ::testing::TempDir() + "vlq_posix_fs_XXXXXX";
    ASSERT_NE(mkdtemp(root_.data()), nullptr);
    ASSERT_EQ(mkdir((root_ + "/folder").c_str(), 0700), 0);
    Write("folder/inner.txt", "inner");
    Write("top.txt", "top");
  }
  void TearDown() override {
    // The files go before their folders, since remove does not delete a folder that still has
    // entries.
    remove((root_ + "/folder/inner.txt").c_str());
    remove((root_ + "/top.txt").c_str());
    remove((root_ + "/folder").c_str());
    remove(root_.c_str());
  }
  void Write(const std::string& path, const std::string& content) {
    FILE* file = fopen((root_ + "/" + path).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(content.data(), 1, content.size(), file);
    fclose(file);
  }
  std::string Read(PosixFileSystem& fs, const char* path) {
    auto file = fs.OpenFile(path);
    if (!file) return "(none)";
    std::string content(size_t(file->Size()), '\0');
    // Cut to the count really read, so a short read shows up as different text.
    content.resize(file->Read(content.data(), content.size()));
    return content;
  }

  std::string root_;
};

TEST_F(PosixFileSystemTest, OpensRegularFilesOnly) {
  struct Case {
    std::string root;
    const char* path;
    const char* content;
  };
  // The first three roots differ in their ending and must reach the same file. A folder gives no
  // file although it exists, and "TOP.TXT" fails because the case differs, which assumes a
  // case-sensitive disk.
  const Case cases[] = {
      {root_, "top.txt", "top"},
      {root_ + "/", "top.txt", "top"},
      {root_ + "\\", "top.txt", "top"},
      {root_, "folder/inner.txt", "inner"},
      {root_, "folder\\inner.txt", "inner"},
      {root_ + "/folder", "inner.txt", "inner"},
      {root_, "folder", "(none)"},
      {root_, "missing.txt", "(none)"},
      {root_, "TOP.TXT", "(none)"},
  };
  for (const Case& c : cases) {
    PosixFileSystem fs(c.root);
    EXPECT_EQ(Read(fs, c.path), c.content) << c.root << " + " << c.path;
  }
  // A relative root gets its slash too, and a trailing backslash is converted, not followed by a
  // second separator.
  EXPECT_EQ(PosixFileSystem("res").root(), "res/");
  EXPECT_EQ(PosixFileSystem("res\\").root(), "res/");
}

TEST(ResourceNameTest, Transform) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"IDR_default_resources_default_skin/skin.qz.txt", "IDR_DEFAULT_RESOURCES_DEFAULT_SKIN_SKIN_QZ_TXT"},
      {"a b.c/d@e\\f", "A_B_C_D_E_F"},
      {"Arrow_Left@192.PNG", "ARROW_LEFT_192_PNG"},
      {"\xC3\xA9-x", "\xC3\xA9-X"},  // Only ASCII letters change.
  };
  for (const Case& c : cases) EXPECT_EQ(ToResourceName(c.path), c.name) << c.path;
  EXPECT_TRUE(ResourceNamesEqual("a.b", "A_B"));
  // The first three characters match as names; the length alone tells these two apart.
  EXPECT_FALSE(ResourceNamesEqual("a.b", "a.bc"));
}

TEST(ResourceNameTest, CollisionsAcrossTables) {
  const unsigned char byte = 0;
  // "a.b" here and "A_B" in the second table both become "A_B", the one collision expected. The
  // report gives table and path in the order the tables are passed.
  const EmbeddedResource first[] = {{"a.b", &byte, 1}, {"c", &byte, 1}};
  const EmbeddedResource second[] = {{"A_B", &byte, 1}, {"d", &byte, 1}};
  const EmbeddedResourceTable tables[] = {{"one", first, 2}, {"two", second, 2}};
  EXPECT_EQ(FindResourceNameCollisions({&tables[0], &tables[1]}),
            std::vector<std::string>{"one:a.b and two:A_B"});
  EXPECT_TRUE(FindResourceNameCollisions({&tables[0]}).empty());
  // This call covers the tables really linked into the test program, whose names have to be
  // unique.
  EXPECT_TRUE(FindEmbeddedResourceNameCollisions().empty());
}

TEST(EmbeddedFileSystemTest, ServesFixturesInPlace) {
  Win32ResFileSystem fs("IDR_fixtures_");
  struct Case {
    const char* path;
    const char* content;
  };
  // Null content means that the path must not be found, while "" is a file that exists with size
  // 0. The second and fourth rows reach the same entries through other spellings, and "Greeting"
  // shows that the start of a name is not enough.
  const Case cases[] = {
      {"Greeting.txt", "Hello, embedded world!\n"},
      {"GREETING.TXT", "Hello, embedded world!\n"},
      {"sub/Mixed.Case@192.qz.txt", "name Mixed\nsize 192\n"},
      {"SUB\\mixed_case_192_qz_txt", "name Mixed\nsize 192\n"},
      {"sub/empty.bin", ""},
      {"sub/missing.txt", nullptr},
      {"Greeting", nullptr},
  };
  for (const Case& c : cases) {
    auto file = fs.OpenFile(c.path);
    if (!c.content) {
      EXPECT_EQ(file, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(file, nullptr) << c.path;
    size_t size = strlen(c.content);
    EXPECT_EQ(file->Size(), int64_t(size));
    std::string content(size + 8, '\0');
    // Two reads check that the position carries over: the greeting has 23 bytes, so they return 5
    // and then 18. The empty file returns 0 both times.
    EXPECT_EQ(file->Read(content.data(), 5), std::min<size_t>(5, size));
    EXPECT_EQ(file->Read(content.data() + std::min<size_t>(5, size), content.size()),
              size - std::min<size_t>(5, size));
    content.resize(size);
    EXPECT_EQ(content, c.content) << c.path;
    EXPECT_EQ(file->Read(content.data(), 4), 0u) << c.path;  // Past the end.
  }
  // Another prefix names other resources.
  EXPECT_EQ(Win32ResFileSystem("IDR_other_").OpenFile("Greeting.txt"), nullptr);
}

TEST(EmbeddedFileSystemTest, ManifestFormLinksItsTable) {
  // Finding this entry needs its table to be linked in and to have registered itself before the
  // test runs.
  auto file = Win32ResFileSystem("IDR_generated_").OpenFile("greeting.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 23);
}

TEST(ScreenMetricsTest, DpiAndWheelLine) {
  struct Case {
    int set, dpi, wheel;
  };
  // The wheel distance is 40 pixels at 96 dpi and grows in proportion: 40 * 144 / 96 is 60. Zero
  // and negative settings fall back to 96.
  for (Case c : {Case{96, 96, 40}, Case{144, 144, 60}, Case{0, 96, 40}, Case{-5, 96, 40}}) {
    testing::ScopedScreenDpi dpi(c.set);
    EXPECT_EQ(GetScreenDpi(), c.dpi) << c.set;
    EXPECT_EQ(GetPixelsPerWheelLine(), c.wheel) << c.set;
  }
}

}  // namespace
}  // namespace vlq::io
