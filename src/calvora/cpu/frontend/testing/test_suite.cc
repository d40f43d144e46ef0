/*
 * Loads an annotated assembly source together with the symbol map of its assembled image. The
 * constructor only derives paths. Open then reads the map, which fills test_cases, and after it
 * the source, whose labels are looked up among those cases and whose annotations go to the case
 * labelled last, so the map pass has to come first. Both passes share one line reader and hand
 * each line to a parser that keeps no state. FindTestSources stands apart and collects the sources
 * of a folder.
 */
#include "calvora/cpu/frontend/testing/test_suite.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include <gflags/gflags.h>

#include "calvora/base/logging.h"
#include "calvora/base/string_util.h"
#include "calvora/cpu/runner_utils.h"

DECLARE_string(test_bin_path);

namespace cvr::cpu::test {
namespace {

// In nm output a lowercase t marks a local text symbol; the match is case-sensitive, so a global "
// T test_x" is passed over.
constexpr char kMapMarker[] = " t test_";
constexpr char kLabelPrefix[] = "test_";

bool IsKnownAnnotationKey(const std::string& key) {
  return key == "REGISTER_IN" || key == "REGISTER_OUT" || key == "MEMORY_IN" ||
         key == "MEMORY_OUT";
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void TrimTrailing(std::string* text, const char* blanks) {
  // Text made of blanks alone has no last non-blank character and is emptied whole.
  size_t end = text->find_last_not_of(blanks);
  text->erase(end == std::string::npos ? 0 : end + 1);
}

// Lines are read through a 512-byte buffer: a longer line arrives in pieces
// of at most 511 characters, each read as a line of its own.
constexpr size_t kMaxLineLength = 511;

// Reads a text file line by line; answers false when it cannot be opened.
template <typename Fn>
bool ForEachLine(const std::wstring& path, Fn&& fn) {
  std::ifstream file(WideToUtf8(path));
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    size_t at = 0;
    // The body runs before the test, so an empty line still reaches fn once. A line of exactly 511
    // characters gives one piece, one of 512 gives two (511 and 1).
    do {
      // Stopping early still answers true, since the result speaks only of opening; a callback
      // that fails must record that itself.
      if (!fn(line.substr(at, kMaxLineLength))) return true;
      at += kMaxLineLength;
    } while (at < line.size());
  }
  return true;
}

}  // namespace

bool ParseMapLine(const std::string& line, uint32_t* address, std::string* name) {
  // In "000000000000001c t test_add_carry" the marker is at 16: the 16 characters before it give
  // 0x1C, and the name starts at 16 + 8 = 24.
  size_t marker = line.find(kMapMarker);
  if (marker == std::string::npos) return false;
  std::string address_text = line.substr(0, marker);
  size_t first = address_text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const char* start = address_text.c_str() + first;
  char* end = nullptr;
  unsigned long long value = std::strtoull(start, &end, 16);
  // The whole address text must be consumed: "zz" leaves end at start, and "12 q" stops at the
  // blank.
  if (end == start || *end != '\0') return false;
  *address = static_cast<uint32_t>(value + kTestImageBase);
  *name = line.substr(marker + sizeof(kMapMarker) - 1);
  TrimTrailing(name, " \t\r\n");
  // An empty name is refused after *address was already written, so the outputs count only when
  // the answer is true.
  return !name->empty();
}

SourceLineKind ParseSourceLine(const std::string& line, std::string* key,
                               std::string* value) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return SourceLineKind::kOther;
  std::string_view text(line);
  text.remove_prefix(start);
  if (text.starts_with(kLabelPrefix)) {
    // For "test_add:" the colon is at 8, so the key is the 3 characters from 5; text after the
    // colon is dropped.
    size_t colon = text.find(':');
    // A label ends in a colon; without one the line is no label.
    if (colon == std::string_view::npos) return SourceLineKind::kOther;
    *key = std::string(text.substr(sizeof(kLabelPrefix) - 1,
                                   colon - (sizeof(kLabelPrefix) - 1)));
    return SourceLineKind::kCaseLabel;
  }
  if (text.size() >= 4 && text[0] == '#' && text[1] == '_') {
    // The key starts at 3. In "#_ NOTE first" the blank is at 7, giving key "NOTE" and the value
    // from 8 on.
    size_t blank = text.find(' ', 3);
    if (blank == std::string_view::npos) return SourceLineKind::kOther;
    *key = std::string(text.substr(3, blank - 3));
    *value = std::string(text.substr(blank + 1));
    TrimTrailing(value, " \t\r\n");
    return SourceLineKind::kAnnotation;
  }
  return SourceLineKind::kOther;
}

TestSuite::TestSuite(const std::wstring& path) : source_path(path) {
  size_t slash = path.find_last_of(L'/');
  name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  std::wstring bin_folder = Utf8ToWide(FLAGS_test_bin_path);
  map_path = bin_folder + name + L".map";
  bin_path = bin_folder + name + L".bin";
}

TestCase* TestSuite::FindCase(const std::string& case_name) {
  // With duplicate names the first in map order wins. The pointer leads into test_cases and dies
  // when that vector grows.
  for (TestCase& test_case : test_cases) {
    if (test_case.name == case_name) return &test_case;
  }
  return nullptr;
}

// Call once per object: the map pass appends to test_cases without clearing it.
bool TestSuite::Open() {
  if (!ParseMapFile()) {
    LogPrintf(LogLevel::Error, "Unable to read map for test %ls", source_path.c_str());
    return false;
  }
  if (!ParseSourceAnnotations()) {
    LogPrintf(LogLevel::Error, "Unable to read annotations for test %ls",
              source_path.c_str());
    return false;
  }
  return true;
}

bool TestSuite::ParseMapFile() {
  return ForEachLine(map_path, [&](const std::string& line) {
    TestCase test_case;
    if (ParseMapLine(line, &test_case.address, &test_case.name)) {
      test_cases.push_back(std::move(test_case));
    }
    return true;
  });
}

bool TestSuite::ParseSourceAnnotations() {
  bool ok = true;
  // Stays valid through the pass, because reading the source adds no cases.
  TestCase* current = nullptr;
  std::set<std::string> unknown_keys;
  bool opened = ForEachLine(source_path, [&](const std::string& line) {
    std::string key, value;
    switch (ParseSourceLine(line, &key, &value)) {
      case SourceLineKind::kCaseLabel:
        current = FindCase(key);
        if (!current) {
          LogPrintf(LogLevel::Error, "Test case %s not found in corresponding map for %ls",
                    key.c_str(), source_path.c_str());
          ok = false;
        }
        break;
      case SourceLineKind::kAnnotation:
        if (!current) {
          LogPrintf(LogLevel::Error, "Annotation outside of test case in %ls",
                    source_path.c_str());
          ok = false;
          break;
        }
        // Other keys are kept but do nothing: say so once per key, as a
        // misspelt one would otherwise go unnoticed.
        if (!IsKnownAnnotationKey(key) && unknown_keys.insert(key).second) {
          LogPrintf(LogLevel::Warning, "Unknown annotation key %s in %ls is ignored",
                    key.c_str(), source_path.c_str());
        }
        // This empties key, so the checks and the warning above must come before it.
        current->annotations.emplace_back(std::move(key), std::move(value));
        break;
      case SourceLineKind::kOther:
        break;
    }
    // The first error ends the reading, so a label missing from the map is not followed by
    // complaints about its annotations.
    return ok;
  });
  return opened && ok;
}

bool FindTestSources(const std::wstring& folder, std::vector<std::wstring>* sources) {
  std::vector<std::wstring> found;
  for (const DirectoryEntry& entry : ListDirectory(folder)) {
    if (entry.type == DirectoryEntry::Type::kFile && EndsWith(entry.name, L".s")) {
      found.push_back(CombinePaths(folder, entry.name));
    }
  }
  // Sorts the new finds alone; paths already in *sources keep their places in front.
  std::sort(found.begin(), found.end());
  sources->insert(sources->end(), found.begin(), found.end());
  return true;
}

}  // namespace cvr::cpu::test
