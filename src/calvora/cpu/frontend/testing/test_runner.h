#pragma once

#include <string>

namespace cvr::cpu::test {

// Discovers the suites in flag test_path, loads all of them and runs every
// case in a fresh fixture. An empty name runs every suite, otherwise only the
// suite of that name. Answers true when every suite loaded and every case
// passed.
bool RunTestFiles(const std::wstring& suite_name);

}  // namespace cvr::cpu::test
