/*
 * Checks that a language table read from a file answers keys, and that node text beginning with
 * '@' is looked up in the current language. The fixture serves the table from memory and undoes
 * both globals, the file systems and the current language, after each test.
 */
#include "vlq/language.h"

#include <gtest/gtest.h>

#include "vlq/io/file_system.h"
#include "vlq/parse_node.h"
#include "vlq/testing/memory_file_system.h"

namespace vlq {
namespace {

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto files = std::make_unique<testing::MemoryFileSystem>();
    // The table probes three rules: the second "cut" must not replace the first, the indented line
    // must not become a key, and 5 must come back as text.
    files->Add("default_language/language_en.qz.txt",
               "cut Cut\ncopy Copy\n\tignored child\nListBox.header Showing %d of %d\n"
               "number 5\ncut Second cut\n");
    io::AddFileSystem(std::move(files));
  }
  void TearDown() override {
    io::RemoveAllFileSystems();
    SetLanguage(nullptr);
  }
};

TEST_F(LanguageTest, LoadsTheDefaultTable) {
  Language language;
  ASSERT_TRUE(language.Load());
  struct Case {
    const char* key;
    const char* text;
  };
  for (Case c : {Case{"cut", "Cut"}, Case{"copy", "Copy"}, Case{"ListBox.header", "Showing %d of %d"},
                 Case{"number", "5"}, Case{"ignored", "<TRANSLATE!>"}, Case{"paste", "<TRANSLATE!>"}}) {
    EXPECT_EQ(language.GetString(c.key), c.text) << c.key;
  }
  EXPECT_FALSE(language.Load("missing.qz.txt"));
}

TEST_F(LanguageTest, NodeTextLooksKeysUp) {
  parsing::ParseNode node;
  // "@@cut" loses one '@' and asks for the key "@cut", which the table lacks.
  node.ReadData("label @cut\nraw @@cut\n");
  EXPECT_EQ(Translate("cut"), "<TRANSLATE!>");
  EXPECT_EQ(node.GetValueString("label", ""), "<TRANSLATE!>");
  Language language;
  ASSERT_TRUE(language.Load());
  SetLanguage(&language);
  EXPECT_EQ(node.GetValueString("label", ""), "Cut");
  EXPECT_EQ(Translate("cut"), "Cut");
  // Each lookup is its own text, not a buffer the next one overwrites.
  std::string first = node.GetValueString("label", "");
  std::string second = Translate("copy");
  EXPECT_EQ(first, "Cut");
  EXPECT_EQ(node.GetValueString("raw", ""), "<TRANSLATE!>");
}

}  // namespace
}  // namespace vlq
