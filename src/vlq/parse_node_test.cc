/*
 * Runs node text through the parser and compares the tree, dumped as text, and the collected
 * errors with expected strings. Syntax cases are table rows that pass through Parse, which reads,
 * resolves conditions and dumps, and ExpectParses, which compares both results. Tests that include
 * files use a fixture that registers an in-memory file system before each test and removes all
 * registered ones afterwards, since the registry outlives a single test. Further tests build deep
 * or doubling input to reach the depth cap and the node budget, and the last ones call ParseNode
 * directly.
 */
#include "vlq/parse_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "vlq/io/file_system.h"
#include "vlq/language.h"
#include "vlq/testing/memory_file_system.h"
#include "vlq/testing/parse_node_dump.h"

namespace vlq::parsing {
namespace {

// Collects errors as "line: message" lines in the order they arrive, in place of the base class's
// handling. Errors from included files arrive here too, and their number counts lines of the
// included file, not of the outer text.
class RecordingTarget : public ParseNodeTarget {
 public:
  using ParseNodeTarget::ParseNodeTarget;
  void OnError(int line, const std::string& message) override {
    errors += std::to_string(line) + ": " + message + "\n";
  }
  std::string errors;
};

struct Parsed {
  std::string tree;
  std::string errors;
};

Parsed Parse(const std::string& text) {
  ParseNode root;
  RecordingTarget target(&root, "{data}");
  // Reading through the stream rather than ParseNode::ReadData lets the recording target be passed
  // in.
  DataTextParserStream::Read(text.data(), text.size(), &target);
  // Runs after the whole text is read; until then "@if" and "@else" are still ordinary children
  // and would show up in the dump.
  root.ResolveConditions();
  return {testing::DumpTree(root), target.errors};
}

struct Case {
  const char* name;
  std::string text;
  const char* tree;
  // A row without this field demands a parse with no errors at all.
  const char* errors = "";
};

void ExpectParses(const Case& c) {
  Parsed parsed = Parse(c.text);
  // Both checks are non-fatal, so a failing row still reports its tree and its errors, and the
  // rows after it still run.
  EXPECT_EQ(parsed.tree, c.tree) << c.name;
  EXPECT_EQ(parsed.errors, c.errors) << c.name;
}

TEST(NodeTextTest, Lines) {
  // A blank after the name separates an empty string from a null value. In the indentation row "b"
  // sits two levels below "a", so only that line is dropped and "c" still attaches to "a". In the
  // unescaping row \q keeps its backslash, dumped as \x5C, and \0 ends the text, so "tail" is
  // lost. Typing stops at the first character that does not fit: 1e3 becomes int 1.
  const Case cases[] = {
      {"null value", "name\n", "name\n"},
      {"empty string", "name \n", "name ''\n"},
      {"hash is no comment after a name", "color #fefefe # main\n", "color '#fefefe # main'\n"},
      {"nesting", "a 1\n\tb 2.5\n\t\tc x\nd 6 8\n", "a int 1\n  b float 2.5\n    c 'x'\nd [int 6, int 8]\n"},
      {"crlf and no final line end", "a 1\r\nb\r\nc", "a int 1\nb\nc\n"},
      {"blank and comment lines", "a\n\t\t  \n\t\t\t# deep comment\n\tb\n", "a\n  b\n"},
      {"byte order mark", "\xEF\xBB\xBF" "a 1\n", "a int 1\n"},
      {"byte order mark later is data", "a 1\n\xEF\xBB\xBF" "b\n", "a int 1\n\xEF\xBB\xBF" "b\n"},
      {"indentation error", "a\n\t\tb\n\tc\nd\n", "a\n  c\nd\n", "2: Indentation error. (Line skipped)\n"},
      {"spaces after tabs give an empty name", "a\n\t  x 1\n", "a\n   'x 1'\n"},
      {"unescaping", "a \\x41\\u00e9\\q\\t\\0tail\n", "a 'A\\xC3\\xA9\\x5Cq\\x09'\n"},
      {"no digits writes nothing", "a x\\xzy\\u0\n", "a 'xzy'\n"},
      {"value typing", "v 1e3\nw nan\nx 0x10\ny -.5 1\nz [1, 2]\n",
       "v int 1\nw 'nan'\nx '0x10'\ny [float -0.5, int 1]\nz []\n"},
  };
  for (const Case& c : cases) ExpectParses(c);
}

TEST(NodeTextTest, CompactLines) {
  // After "name:" an own value may come first, then "key: value" pairs that become children; a
  // part without a colon ends the pairs, so "junk" vanishes. A quoted part followed by a backslash
  // continues on the next line, skipping comments and blank lines. Joined numbers become text: 1
  // and 2.5 give "1" + "2.500000" = '12.500000'.
  const Case cases[] = {
      {"pairs only", "arrow.left: type: Image, bitmap: arrow_left.png, min-width: 5, min-height: 10\n",
       "arrow.left\n  type 'Image'\n  bitmap 'arrow_left.png'\n  min-width int 5\n  min-height int 10\n"},
      {"own number", "size: 12, a: 1\n", "size int 12\n  a int 1\n"},
      {"own colour", "c: #fefefe\n", "c '#fefefe'\n"},
      {"seven digits are no colour", "c: #fefefe1\n", "c\n"},
      {"quoted keeps commas", "text: 'a, b'\n", "text 'a, b'\n"},
      {"escaped quotes", "t: 'it\\'s', k: \"q\\\"x\", e: '\\\\'\n",
       "t 'it's'\n  k 'q\"x'\n  e '\\x5C'\n"},
      {"unterminated quote", "t: 'open\n", "t 'open'\n"},
      {"key blanks stay", "n: a b : 1,c:2\n", "n\n  a b  int 1\n  c int 2\n"},
      {"pairs end without colon", "n: a: 1, junk\n", "n\n  a int 1\n"},
      {"reference as own value", "n: @>a>b, x: 1\n", "n '@>a>b'\n  x int 1\n"},
      {"at with colon is a key", "n: @a: 1\n", "n\n  @a int 1\n"},
      {"multi-line own value", "t: 'ab' \\\n  'cd'\nnext\n", "t 'abcd'\nnext\n"},
      {"multi-line numbers in text form", "t: 1, \\\n2.5\n", "t '12.500000'\n"},
      {"multi-line child", "n: k: 'ab' \\\n\t\t# comment\n\n'cd', ignored\nm 1\n",
       "n\n  k 'abcd'\nm int 1\n"},
      {"unquoted backslash starts nothing", "n: k: ab \\\nm 1\n", "n\n  k 'ab \\x5C'\nm int 1\n"},
      {"compact children at depth", "a\n\tb: x: 1\n\tc\n", "a\n  b\n    x int 1\n  c\n"},
  };
  for (const Case& c : cases) ExpectParses(c);
}

TEST(NodeTextTest, IncludesReferencesAndConditions) {
  // An include copies the children of the named node, not the node itself. An "@else" negates the
  // last outcome even with other siblings between, and that outcome starts as false: in the last
  // row the first "@else" is taken and the second is not. Among the conditions of other types only
  // 2.5 holds; the text x, 0.5 and the array 1 2 count as false.
  const Case cases[] = {
      {"include", "base\n\tx 1\n\ty 2\nderived\n\t@include base\n\tz 3\n",
       "base\n  x int 1\n  y int 2\nderived\n  x int 1\n  y int 2\n  z int 3\n"},
      {"include of an own ancestor", "n\n\t@include n\n\tk 1\n", "n\n  k int 1\n",
       "2: Include \"n\" was not found!\n"},
      {"include of nothing", "@include missing>path\n", "", "1: Include \"missing>path\" was not found!\n"},
      {"include of a reference", "base\n\tx 1\n@include @>base\n", "base\n  x int 1\n"},
      {"if false then else", "@if 0\n\ta 1\n@else\n\tb 2\nc 3\n", "b int 2\nc int 3\n"},
      {"else after other siblings", "@if 1\n\ta 1\nx\n@else\n\tb 2\n", "a int 1\nx\n"},
      {"nested conditions", "n\n\t@if 1\n\t\t@if '0'\n\t\t\tp\n\t\t@else\n\t\t\tq\n", "n\n  q\n"},
      {"condition through a reference", "flag 1\n@if @>flag\n\ta\n", "flag int 1\na\n"},
      {"conditions of other types", "@if x\n\ta\n@if 0.5\n\tb\n@if 2.5\n\tc\n@if 1 2\n\td\n", "c\n"},
      {"second else flips again", "@else\n\ta\n@else\n\tb\n", "a\n"},
  };
  for (const Case& c : cases) ExpectParses(c);
}

TEST(NodeTextTest, DepthIsCapped) {
  std::string text;
  const int lines = kMaxNodeDepth + 10;
  // Line i + 1 carries i tabs, so each line is one level deeper than the one before.
  for (int i = 0; i < lines; ++i) text += std::string(size_t(i), '\t') + "n\n";
  text += "\tshallow\n";
  Parsed parsed = Parse(text);
  std::string expected_errors;
  // Depths 0 to kMaxNodeDepth are accepted, which makes line kMaxNodeDepth + 1 the last good one.
  // The lines from kMaxNodeDepth + 2 on fail, nine in all.
  for (int line = kMaxNodeDepth + 2; line <= lines; ++line)
    expected_errors += std::to_string(line) + ": Indentation error. (Line skipped)\n";
  EXPECT_EQ(parsed.errors, expected_errors);
  EXPECT_NE(parsed.tree.find(std::string(2 * kMaxNodeDepth, ' ') + "n\n"), std::string::npos);
  EXPECT_EQ(parsed.tree.find(std::string(2 * kMaxNodeDepth + 2, ' ')), std::string::npos);
  // A run of skipped lines must not disturb the nesting: a later line with one tab still becomes a
  // child of the first node.
  EXPECT_NE(parsed.tree.find("\n  shallow\n"), std::string::npos);
}

class NodeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Text read from memory names files from "./"; a file names them from
    // its own folder.
    auto files = std::make_unique<testing::MemoryFileSystem>();
    files->Add("./t/self.txt", "s 1\n@file self.txt\n");
    files->Add("./t/a.txt", "from_a 1\n@file b.txt\n");
    // The extra "./" makes this path "./t/./a.txt", so the cycle has to be noticed although the
    // spelling differs from the one first opened.
    files->Add("./t/b.txt", "from_b 2\n@file ./a.txt\n");
    files->Add("./t/cond.txt", "@if 0\n\tno\n@else\n\tyes\n");
    files->Add("t/inner.txt", "i 1\n@file ../t/inner.txt\n@file other.txt\n");
    files->Add("t/other.txt", "o 2\n");
    io::AddFileSystem(std::move(files));
  }
  // Also drops the file systems that single tests add on top of the one from SetUp.
  void TearDown() override { io::RemoveAllFileSystems(); }
};

TEST_F(NodeFileTest, FileInclusion) {
  const Case cases[] = {
      {"self", "@file t/self.txt\n", "s int 1\n",
       "2: File \"./t/self.txt\" includes itself; not included again.\n"},
      {"cycle through two files", "top\n\t@file t/a.txt\n", "top\n  from_a int 1\n  from_b int 2\n",
       "2: File \"./t/./a.txt\" includes itself; not included again.\n"},
      {"missing", "x\n@file none.txt\n", "x\n", "2: Referenced file \"./none.txt\" was not found!\n"},
      {"included conditions resolve", "@file t/cond.txt\n", "yes\n"},
  };
  for (const Case& c : cases) ExpectParses(c);
}

// A node `name` at `indent` tabs with a chain of `levels` nodes below it.
std::string Chain(const char* name, int levels, int indent) {
  // Yields levels + 1 lines, so Chain("a", 200, 0) is 201 levels deep.
  std::string text = std::string(size_t(indent), '\t') + name + "\n";
  for (int i = 1; i <= levels; ++i) text += std::string(size_t(indent + i), '\t') + "n\n";
  return text;
}

// Levels of the deepest node of a dump (two spaces a level).
int DeepestLevel(const std::string& dump) {
  int deepest = 0;
  // Relies on every dumped line ending in a line end: without one, find gives npos, and npos + 1
  // wraps to 0 and starts over.
  for (size_t line = 0; line < dump.size(); line = dump.find('\n', line) + 1) {
    size_t spaces = dump.find_first_not_of(' ', line) - line;
    // No indentation is level 1; four spaces give 4 / 2 + 1 = 3.
    deepest = std::max(deepest, int(spaces / 2) + 1);
  }
  return deepest;
}

TEST_F(NodeFileTest, InclusionsNestNoDeeperThanLinesCan) {
  auto files = std::make_unique<testing::MemoryFileSystem>();
  files->Add("./deep.txt", Chain("d", 200, 0));
  io::AddFileSystem(std::move(files));
  // "a" holds 200 levels; an inclusion below a chain of `depth` nodes would
  // reach depth + 201 levels, and without a cap each repeat goes deeper.
  struct DeepCase {
    const char* name;
    int depth;
    const char* line;
    int deepest;
    const char* errors;
  };
  // With depth 50, "b" is 51 levels deep; the include adds the 200 levels below "a" for 251, while
  // the file also brings its top node "d" for 252. With depth 60 the inclusion is refused whole,
  // leaving the 201 levels of "a" as the deepest. The error line is 201 + 61 + 1 = 263.
  const DeepCase cases[] = {
      {"include that fits", 50, "@include a", 251, ""},
      {"include too deep", 60, "@include a", 201, "263: Include \"a\" would nest too deep; not included.\n"},
      {"file that fits", 50, "@file deep.txt", 252, ""},
      {"file too deep", 60, "@file deep.txt", 201,
       "263: File \"./deep.txt\" would nest too deep; not included.\n"},
  };
  for (const DeepCase& c : cases) {
    std::string text = Chain("a", 200, 0) + Chain("b", c.depth, 0) + std::string(size_t(c.depth + 1), '\t') +
                       c.line + "\n";
    Parsed parsed = Parse(text);
    EXPECT_EQ(DeepestLevel(parsed.tree), c.deepest) << c.name;
    EXPECT_EQ(parsed.errors, c.errors) << c.name;
  }
}

// Counts the descendants only, so a node without children gives 0.
size_t CountNodes(const ParseNode& node) {
  size_t count = 0;
  for (const ParseNode* child = node.GetFirstChild(); child; child = child->GetNextSibling())
    count += 1 + CountNodes(*child);
  return count;
}

// Texts that double at every level: nodes that include the level before
// twice (2^25 nodes from under 1 KiB), files that read the one before 64
// times (64^4 reads), and both inside an included file. Each read ends at
// its budget with a partial tree and says so once, naming the file read.
TEST_F(NodeFileTest, DoublingReadsEndAtTheBudget) {
  std::string includes = "l0\n\tx 1\n";
  // Level n holds 2^n copies of "x", as each include brings in all children of the level before.
  for (int level = 1; level <= 24; ++level) {
    std::string before = "l" + std::to_string(level - 1);
    includes += "l" + std::to_string(level) + "\n\t@include " + before + "\n\t@include " + before + "\n";
  }
  // Keeps the input tiny, so that the copies and not the text length use up the budget.
  ASSERT_LT(includes.size(), 1024u);
  auto files = std::make_unique<testing::MemoryFileSystem>();
  files->Add("double/includes.qz.txt", includes);
  files->Add("double/f0.txt", "x 1\n");
  std::string fan;
  for (int level = 1; level <= 4; ++level) {
    std::string line = "@file f" + std::to_string(level - 1) + ".txt\n", text;
    for (int i = 0; i < 64; ++i) text += line;
    files->Add("double/f" + std::to_string(level) + ".txt", text);
  }
  files->Add("double/outer.qz.txt", "a\n\t@file includes.qz.txt\n");
  io::AddFileSystem(std::move(files));
  for (const char* file : {"double/includes.qz.txt", "double/f4.txt", "double/outer.qz.txt"}) {
    ParseNode node;
    ::testing::internal::CaptureStderr();
    // Running out of budget is not a failed read: the result stays true and the partial tree is
    // kept.
    EXPECT_TRUE(node.ReadFile(file));
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_LE(CountNodes(node), NodeBudget::kMaxNodes) << file;
    EXPECT_GT(CountNodes(node), 0u) << file;
    // For the outer file the message must name that file and not the one it includes, because both
    // draw on one budget.
    std::string named = std::string("\"") + file + "\" makes more than one read may hold";
    EXPECT_EQ(log.find("!> "), 0u) << file << ": " << log;
    EXPECT_NE(log.find(named), std::string::npos) << file << ": " << log;
    // The first line end is the last character, so exactly one line was logged.
    EXPECT_EQ(log.find('\n'), log.size() - 1) << file << ": one line only, not " << log;
  }
}

TEST_F(NodeFileTest, ReadFile) {
  ParseNode node;
  EXPECT_TRUE(node.ReadFile("t/inner.txt"));
  // The line naming inner.txt through "../t/" adds no nodes, and the line after it is still read.
  EXPECT_EQ(testing::DumpTree(node), "i int 1\no int 2\n");
  // Reuses the filled node to show that a failed read empties it.
  EXPECT_FALSE(node.ReadFile("none.txt"));
  EXPECT_EQ(node.GetFirstChild(), nullptr);
}

TEST(ParseNodeTest, GettersAndReferences) {
  ParseNode root;
  root.ReadData(
      "i 5\nf 2.5\ns 12abc\nn\na 1 2\nref @>i\nchain @>ref\nloop_a @>loop_b\nloop_b @>loop_a\n"
      "tree @other>i\nlang @cut\nbig 1e10\nsub\n\tdeep 9\n");
  struct IntCase {
    const char* path;
    int value;
  };
  // The default -7 appears only where a step of the path is missing; a null value or an array
  // gives 0. Text yields its leading digits, so 12abc is 12, and 2.5 is cut to 2. "chain" needs
  // two hops to reach 5.
  for (IntCase c : {IntCase{"i", 5}, IntCase{"f", 2}, IntCase{"s", 12}, IntCase{"n", 0}, IntCase{"a", 0},
                    IntCase{"missing", -7}, IntCase{"ref", 5}, IntCase{"chain", 5},
                    IntCase{"sub>deep", 9}, IntCase{"sub>missing", -7}, IntCase{"big", 1}}) {
    EXPECT_EQ(root.GetValueInt(c.path, -7), c.value) << c.path;
  }
  EXPECT_FLOAT_EQ(root.GetValueFloat("f", -1), 2.5f);
  EXPECT_FLOAT_EQ(root.GetValueFloat("i", -1), 5.0f);
  EXPECT_FLOAT_EQ(root.GetValueFloat("missing", -1), -1.0f);

  ParseNode* loop = root.GetNode("loop_a");
  EXPECT_EQ(loop->FollowReference(), loop);
  // The reference into "other" leads nowhere here, so the node itself comes back, and
  // GetValueString below returns its raw text.
  ParseNode* tree = root.GetNode("tree");
  EXPECT_EQ(tree->FollowReference(), tree);
  EXPECT_EQ(root.GetNode(""), &root);
  // A trailing separator asks for one more step, unlike the empty path above.
  EXPECT_EQ(root.GetNode("sub>"), nullptr);

  EXPECT_EQ(root.GetValueString("f", "d"), "2.500000");
  EXPECT_EQ(root.GetValueString("n", "d"), "");
  EXPECT_EQ(root.GetValueString("missing", "d"), "d");
  EXPECT_EQ(root.GetValueString("tree", "d"), "@other>i");
  EXPECT_EQ(root.GetValueString("lang", "d"), "<TRANSLATE!>");
}

TEST(ParseNodeTest, CloneChildrenCopiesDeeplyAndIntoItself) {
  ParseNode root;
  root.ReadData("a 1\n\tb x\n\t\tc 1 2\n");
  ParseNode* a = root.GetNode("a");
  // Source and destination are the same node, so the copying must stop at the children present at
  // the start; otherwise it would keep finding its own copies.
  a->CloneChildren(*a);
  EXPECT_EQ(testing::DumpTree(root), "a int 1\n  b 'x'\n    c [int 1, int 2]\n  b 'x'\n    c [int 1, int 2]\n");
  // The path takes the first "b", the original; the copy's "c" must still be an array of two
  // afterwards.
  a->GetNode("b>c")->value().SetInt(3);
  EXPECT_EQ(a->GetLastChild()->GetNode("c")->value().GetArrayLength(), 2);
}

}  // namespace
}  // namespace vlq::parsing
