#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cvr::cpu::test {

// Guest address at which a suite's image is loaded; map addresses are
// relative to it.
constexpr uint32_t kTestImageBase = 0x80000000;

// One test routine of a suite: where it is and what its annotations say.
struct TestCase {
  uint32_t address = 0;
  std::string name;  // without the "test_" prefix
  std::vector<std::pair<std::string, std::string>> annotations;  // file order
};

// An annotated PowerPC source with its assembled image and symbol map.
class TestSuite {
 public:
  // Fills the name and the three paths from the source path; reads nothing.
  // The map and image paths are flag test_bin_path followed directly by the
  // name, so that flag ends in a separator.
  explicit TestSuite(const std::wstring& source_path);

  // Reads the map, then the annotations. Logs and answers false when either
  // cannot be read or does not fit the other.
  bool Open();
  bool ParseMapFile();
  bool ParseSourceAnnotations();

  TestCase* FindCase(const std::string& name);

  std::wstring name;
  std::wstring source_path;
  std::wstring map_path;
  std::wstring bin_path;
  std::vector<TestCase> test_cases;  // in map order
};

// Appends the path of every ".s" file in folder, sorted by name (a listing
// comes in no fixed order). Answers true.
bool FindTestSources(const std::wstring& folder, std::vector<std::wstring>* sources);

// The pieces of the line formats, exposed for their tests.
//
// A map line declares a case when it holds " t test_": the hexadecimal
// address before the marker, the name after it. Answers false for any other
// line, and for a marker line whose address is not hexadecimal.
bool ParseMapLine(const std::string& line, uint32_t* address, std::string* name);

enum class SourceLineKind { kOther, kCaseLabel, kAnnotation };

// Classifies one source line (leading spaces skipped). For a label, *key
// gets the case name; for an annotation, the key and value.
SourceLineKind ParseSourceLine(const std::string& line, std::string* key,
                               std::string* value);

}  // namespace cvr::cpu::test
