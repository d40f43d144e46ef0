/*
 * Checks the two line parsers through tables, and the loading of whole suites through small map
 * and source files written by each test. WriteText puts those files under bin and src, and Source
 * names the matching source path. The suite finds its map through flag test_bin_path, so the
 * loading tests depend on that flag leading to the same bin folder. The last tests check which
 * files of a folder count as sources, and in what order.
 */
#include "calvora/cpu/frontend/testing/test_suite.h"

#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "calvora/base/string_util.h"
#include "calvora/cpu/frontend/testing/suite_folders_for_tests.h"

DECLARE_string(test_bin_path);

namespace cvr::cpu::test {
namespace {

// The address and name are compared only when declares is true; in the other rows they are
// fillers.
struct MapLineCase {
  const char* line;
  bool declares;
  uint32_t address;
  const char* name;
};

TEST(ParseMapLineTest, Table) {
  // Each expected address is the number in the line plus 0x80000000. For the wrap row that sum is
  // 0x100000004, of which the low 32 bits, 4, remain.
  const MapLineCase cases[] = {
      // nm -n output as the suite build writes it.
      {"000000000000001c t test_add_carry", true, 0x8000001C, "add_carry"},
      {"0000000000000000 t test_first", true, 0x80000000, "first"},
      // The name ends at the line's end; a CR from another host is no part of it.
      {"0000000000000010 t test_crlf\r", true, 0x80000010, "crlf"},
      {"0000000000000010 t test_blank  ", true, 0x80000010, "blank"},
      // Addresses past the image wrap modulo 2^32.
      {"0000000080000004 t test_wrap", true, 0x00000004, "wrap"},
      // A global label is " T ", not a case.
      {"0000000000000020 T test_global", false, 0, ""},
      {"0000000000000020 t helper", false, 0, ""},
      {"", false, 0, ""},
      // A marker without a hexadecimal address before it declares nothing.
      {"zz t test_bad", false, 0, ""},
      {" t test_noaddress", false, 0, ""},
  };
  for (const MapLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    uint32_t address = 0;
    std::string name;
    // A wrong answer here ends the whole table, so later rows are not run; the trace above tells
    // which row it was.
    ASSERT_EQ(ParseMapLine(c.line, &address, &name), c.declares);
    if (c.declares) {
      EXPECT_EQ(address, c.address);
      EXPECT_EQ(name, c.name);
    }
  }
}

// The key matters for labels and annotations, the value for annotations alone.
struct SourceLineCase {
  const char* line;
  SourceLineKind kind;
  const char* key;
  const char* value;
};

TEST(ParseSourceLineTest, Table) {
  // The unannotated "#_" rows fail for different reasons: "#_" is shorter than the 4 characters
  // required, while "#_ REGISTER_IN" is long enough but has no blank from index 3 on.
  const SourceLineCase cases[] = {
      {"test_add:", SourceLineKind::kCaseLabel, "add", ""},
      {"    test_add_indented:  # comment", SourceLineKind::kCaseLabel, "add_indented", ""},
      {"test_nocolon", SourceLineKind::kOther, "", ""},
      // Only spaces are skipped before a label or annotation.
      {"\ttest_tabbed:", SourceLineKind::kOther, "", ""},
      {"#_ REGISTER_IN r3 0x10", SourceLineKind::kAnnotation, "REGISTER_IN", "r3 0x10"},
      {"  #_ REGISTER_OUT r4 1", SourceLineKind::kAnnotation, "REGISTER_OUT", "r4 1"},
      // Trailing blanks, tabs and newlines go; blanks inside the value stay.
      {"#_ MEMORY_IN 10001000 01 02  03 \t \r\n", SourceLineKind::kAnnotation, "MEMORY_IN",
       "10001000 01 02  03"},
      {"#_ OTHER_KEY some text", SourceLineKind::kAnnotation, "OTHER_KEY", "some text"},
      // No blank after the key: not an annotation.
      {"#_ REGISTER_IN", SourceLineKind::kOther, "", ""},
      {"#_", SourceLineKind::kOther, "", ""},
      {"# REGISTER_IN r3 1", SourceLineKind::kOther, "", ""},
      {"  addi r3, r3, 1", SourceLineKind::kOther, "", ""},
      {"", SourceLineKind::kOther, "", ""},
  };
  for (const SourceLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::string key, value;
    ASSERT_EQ(ParseSourceLine(c.line, &key, &value), c.kind);
    if (c.kind != SourceLineKind::kOther) {
      EXPECT_EQ(key, c.key);
    }
    // ParseSourceLine leaves *value untouched for a label, so there is nothing to compare then.
    if (c.kind == SourceLineKind::kAnnotation) {
      EXPECT_EQ(value, c.value);
    }
  }
}

class SuiteFilesTest : public SuiteFoldersTest {
 protected:
  // Builds the path without creating the file, which lets a test name a source that does not
  // exist.
  std::wstring Source(const std::string& name) {
    return Utf8ToWide((root_ / "src" / (name + ".s")).string());
  }
};

// No file is needed at this path, as the constructor reads nothing. Only the last dot starts the
// extension, so "int.arith.s" keeps "int.arith".
TEST_F(SuiteFilesTest, ConstructorDerivesNameAndPaths) {
  TestSuite suite(L"/some/where/int.arith.s");
  EXPECT_EQ(suite.name, L"int.arith");
  EXPECT_EQ(suite.map_path, Utf8ToWide(FLAGS_test_bin_path) + L"int.arith.map");
  EXPECT_EQ(suite.bin_path, Utf8ToWide(FLAGS_test_bin_path) + L"int.arith.bin");
}

TEST_F(SuiteFilesTest, CasesComeInMapOrderWithTheirAnnotations) {
  // The map lists b before a and the source does the reverse, so the index checks below tell map
  // order from source order. The " T " line between them must add no case.
  WriteText("bin/order.map",
        "0000000000000000 t test_b\n"
        "0000000000000008 T shared\n"
        "0000000000000010 t test_a\n");
  WriteText("src/order.s",
        "# a comment\n"
        "test_a:\n"
        "  #_ REGISTER_IN r3 1\n"
        "  #_ REGISTER_OUT r3 2   \n"
        "  addi r3, r3, 1\n"
        "  blr\n"
        "  test_b:\n"
        "  #_ MEMORY_OUT 10001000 AA BB\n"
        "  blr\n");
  TestSuite suite(Source("order"));
  ASSERT_TRUE(suite.Open());
  ASSERT_EQ(suite.test_cases.size(), 2u);
  EXPECT_EQ(suite.test_cases[0].name, "b");
  EXPECT_EQ(suite.test_cases[0].address, 0x80000000u);
  EXPECT_EQ(suite.test_cases[1].name, "a");
  EXPECT_EQ(suite.test_cases[1].address, 0x80000010u);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The blanks that trail "r3 2" in the source are gone.
  EXPECT_EQ(suite.test_cases[1].annotations,
            (Pairs{{"REGISTER_IN", "r3 1"}, {"REGISTER_OUT", "r3 2"}}));
  EXPECT_EQ(suite.test_cases[0].annotations, (Pairs{{"MEMORY_OUT", "10001000 AA BB"}}));
}

TEST_F(SuiteFilesTest, LongLinesAreReadInPiecesOf511Characters) {
  // A map line, then a source line, each longer than 511 characters; the
  // piece after the first 511 reads as a line of its own.
  const std::string note = "  #_ NOTE ";
  // The note is 10 characters and the padding 501, so the first piece ends exactly where "#_
  // REGISTER_IN" begins.
  std::string padding(511 - note.size(), 'x');
  std::string map_filler(511, 'x');
  // Read as one line, the filler would stand in the address text and the line would declare
  // nothing. Cut after 511 characters, the second piece is a well-formed map line.
  WriteText("bin/long.map", map_filler + "0000000000000008 t test_long\n");
  WriteText("src/long.s", "test_long:\n" + note + padding + "#_ REGISTER_IN r3 1\n");
  TestSuite suite(Source("long"));
  ASSERT_TRUE(suite.Open());
  ASSERT_EQ(suite.test_cases.size(), 1u);
  EXPECT_EQ(suite.test_cases[0].address, 0x80000008u);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(suite.test_cases[0].annotations,
            (Pairs{{"NOTE", padding}, {"REGISTER_IN", "r3 1"}}));
}

// Unknown keys are kept and do nothing, but each is named once at load, so
// that a misspelt check does not pass unnoticed.
TEST_F(SuiteFilesTest, UnknownKeysAreKeptWithOneWarningEach) {
  WriteText("bin/keys.map", "0000000000000000 t test_one\n0000000000000004 t test_two\n");
  // REGISTER_OUTT appears under both cases, which shows that the once-per-key rule spans the whole
  // source and not a single case.
  WriteText("src/keys.s",
            "test_one:\n"
            "  #_ REGISTER_OUTT r3 1\n"
            "  #_ NOTE first\n"
            "test_two:\n"
            "  #_ REGISTER_OUTT r3 2\n"
            "  #_ REGISTER_OUT r3 0\n"
            "  #_ MEMORY_IN 10001000 00\n"
            "  #_ MEMORY_OUT 10001000 00\n"
            "  #_ REGISTER_IN r3 0\n");
  TestSuite suite(Source("keys"));
  ::testing::internal::CaptureStderr();
  // Loading has to happen between the start and the end of the capture for its warnings to land in
  // log.
  ASSERT_TRUE(suite.Open());
  std::string log = ::testing::internal::GetCapturedStderr();
  auto count = [&log](const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  // Two distinct unknown keys make two warnings in all; the four known keys must add none.
  EXPECT_EQ(count("w> "), 2u) << log;
  EXPECT_EQ(count("Unknown annotation key REGISTER_OUTT in "), 1u) << log;
  EXPECT_EQ(count("Unknown annotation key NOTE in "), 1u) << log;
  ASSERT_EQ(suite.test_cases.size(), 2u);
  // The misspelt key is stored along with the four known ones.
  EXPECT_EQ(suite.test_cases[1].annotations.size(), 5u);
}

// Cases come from the map alone, so a source with labels and no annotations is a valid suite.
TEST_F(SuiteFilesTest, SourceWithoutAnnotationsLoadsEveryCaseBare) {
  WriteText("bin/bare.map", "0000000000000000 t test_one\n0000000000000004 t test_two\n");
  WriteText("src/bare.s", "test_one:\n  blr\ntest_two:\n  blr\n");
  TestSuite suite(Source("bare"));
  ASSERT_TRUE(suite.Open());
  ASSERT_EQ(suite.test_cases.size(), 2u);
  EXPECT_TRUE(suite.test_cases[0].annotations.empty());
  EXPECT_TRUE(suite.test_cases[1].annotations.empty());
}

// The label only names the row in a failure message. A null source, like a null map, means that
// the file is not written.
struct BrokenSuiteCase {
  const char* label;
  const char* map;  // null: no map file
  const char* source;
};

TEST_F(SuiteFilesTest, BrokenSuitesDoNotOpen) {
  // The rows fail at four different points: opening the map, looking up a label, placing an
  // annotation with no current case, and opening the source.
  const BrokenSuiteCase cases[] = {
      {"no map", nullptr, "test_a:\n  blr\n"},
      {"case the map does not know", "0000000000000000 t test_a\n",
       "test_a:\n  blr\ntest_unknown:\n  blr\n"},
      {"annotation before the first case", "0000000000000000 t test_a\n",
       "#_ REGISTER_IN r3 1\ntest_a:\n  blr\n"},
      {"no source", "0000000000000000 t test_a\n", nullptr},
  };
  int n = 0;
  for (const BrokenSuiteCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row gets its own file name; with a shared one, the rows that lack a file could pick up
    // the one an earlier row wrote.
    std::string name = "broken" + std::to_string(n++);
    if (c.map) WriteText("bin/" + name + ".map", c.map);
    if (c.source) WriteText("src/" + name + ".s", c.source);
    TestSuite suite(Source(name));
    EXPECT_FALSE(suite.Open());
  }
}

TEST_F(SuiteFilesTest, FindTestSourcesTakesOnlyDotSFilesSortedByName) {
  // The names are created out of order, and "x.s.bak" holds ".s" without ending in it.
  for (const char* file : {"zeta.s", "alpha.s", "mid.s", "macros.inc", "notes.txt",
                           "x.s.bak"}) {
    WriteText(std::string("src/") + file, "");
  }
  // A folder whose name passes the suffix test, so only the entry type keeps it out.
  std::filesystem::create_directories(root_ / "src" / "folder.s");
  std::vector<std::wstring> sources;
  std::wstring folder = Utf8ToWide((root_ / "src").string());
  ASSERT_TRUE(FindTestSources(folder, &sources));
  std::vector<std::wstring> expected = {folder + L"/alpha.s", folder + L"/mid.s",
                                        folder + L"/zeta.s"};
  EXPECT_EQ(sources, expected);
}

TEST_F(SuiteFilesTest, FindTestSourcesOfMissingFolderFindsNothing) {
  std::vector<std::wstring> sources;
  // A missing folder is not reported as a failure: the caller sees true and an empty list.
  EXPECT_TRUE(FindTestSources(Utf8ToWide((root_ / "nowhere").string()), &sources));
  EXPECT_TRUE(sources.empty());
}

}  // namespace
}  // namespace cvr::cpu::test
