/*
 * Pins down the text conversions, the path functions and the file helpers that take wide paths.
 * The conversion and path tests are tables of input and expected output, with a label or the input
 * printed on failure. The last test works on a real scratch folder, which is removed when the test
 * ends, and uses Utf8ToWide to build its paths.
 */
#include "calvora/base/string_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "calvora/base/filesystem.h"
#include "calvora/base/testing/test_files.h"

namespace cvr {
namespace {

struct Utf8Case {
  const char* what;
  // A std::string keeps its length, so the embedded NUL case is compared whole.
  std::string utf8;
  std::wstring wide;
};

TEST(Utf8ToWide, DecodesValidTextAndReplacesWhatIsNot) {
  // Where a sequence breaks decides the number of replacements. In E0 80 AF, 80 is too low after
  // E0, so the lead gives one and the two stray bytes one each. A hex escape in a literal also
  // swallows hex digits that follow it, so the next character must not be one.
  const Utf8Case cases[] = {
      {"ascii", "test_add.s", L"test_add.s"},
      {"two bytes", "caf\xC3\xA9", L"caf\u00e9"},
      {"three bytes", "\xE2\x82\xAC", L"\u20ac"},
      {"four bytes", "\xF0\x9F\x98\x80", L"\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
      {"empty", "", L""},
      {"embedded nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      {"stray continuation", "a\x80z", L"a\uFFFDz"},
      {"truncated at end", "ab\xE2\x82", L"ab\uFFFD"},
      {"truncated before ascii", "\xE2\x82z", L"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead", "\xFF", L"\uFFFD"},
      {"latin-1 file name", "r\xE9sum\xE9.s", L"r\uFFFDsum\uFFFD.s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.what;
  }
}

TEST(WideToUtf8, EncodesCodePointsAndReplacesNonCharacters) {
  // The last two wide values are built from numbers because a literal can't name a surrogate or a
  // value past U+10FFFF.
  const Utf8Case cases[] = {
      {"ascii", "abc", L"abc"},
      {"two bytes", "\xC3\xA9", L"\u00e9"},
      {"three bytes", "\xE2\x82\xAC", L"\u20ac"},
      {"four bytes", "\xF0\x9F\x98\x80", L"\U0001F600"},
      {"lone surrogate", "\xEF\xBF\xBD", std::wstring(1, wchar_t(0xD800))},
      {"past U+10FFFF", "x\xEF\xBF\xBD", std::wstring{L'x', wchar_t(0x110000)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.what;
  }
}

TEST(Utf8, ValidTextRoundTrips) {
  const std::string text = "suite \xE2\x80\x94 \xF0\x9F\x98\x80 caf\xC3\xA9";
  EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
}

struct PathCase {
  std::wstring in;
  std::wstring out;
};

TEST(NormalizePathSeparators, TurnsSeparatorsAndFoldsPairs) {
  // Turning comes before folding, so the two leading backslashes of the server path end up as one
  // slash.
  const PathCase to_slash[] = {
      {L"a\\b//c", L"a/b/c"},
      {L"a///b", L"a//b"},
      {L"a////b", L"a//b"},
      {L"plain", L"plain"},
      {L"\\\\server\\share", L"/server/share"},
      {L"", L""},
  };
  for (const auto& c : to_slash) EXPECT_EQ(NormalizePathSeparators(c.in, L'/'), c.out) << c.in;
  EXPECT_EQ(NormalizePathSeparators(L"a/b\\\\c", L'\\'), L"a\\b\\c");
}

TEST(ParentPathOf, OnlySlashCounts) {
  const PathCase cases[] = {
      {L"logs/run/x.log", L"logs/run/"},
      {L"logs/run/", L"logs/"},
      {L"x.log", L"x.log"},
      {L"logs/", L""},
      {L"/x.log", L"/"},
      {L"logs\\x.log", L"logs\\x.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentPathOf(c.in), c.out) << c.in;
}

TEST(Files, EnsureParentFolderMakesTheWholeTree) {
  test_files::ScratchDir scratch("calvora-fs");
  // With an empty root the paths below would point at the top of the file system, so the test
  // stops here.
  ASSERT_FALSE(scratch.path().empty());
  const std::string& root = scratch.path();
  // Mixes both separators on purpose; the folders checked below show that the backslash counts as
  // one too.
  const std::wstring file = Utf8ToWide(root) + L"/out\\logs/today/run.log";
  EXPECT_TRUE(EnsureParentFolder(file));
  struct stat st;
  for (const char* sub : {"/out", "/out/logs", "/out/logs/today"}) {
    EXPECT_EQ(::stat((root + sub).c_str(), &st), 0) << sub;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << sub;
  }
  std::FILE* f = OpenFileStream(file, "wt");
  // Must stop on null, since fclose needs an open stream.
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(PathExists(file));
  // Opening for reading fails with null when the parent folder doesn't exist.
  EXPECT_EQ(OpenFileStream(Utf8ToWide(root) + L"/missing/file", "rb"), nullptr);
}

}  // namespace
}  // namespace cvr
