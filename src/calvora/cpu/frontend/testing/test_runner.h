#pragma once

#include <string>
#include <vector>

namespace cvr::cpu::test {

// Discovers the suites in flag test_path, loads all of them and runs every
// case in a fresh fixture. An empty name runs every suite, otherwise only the
// suite of that name. Answers true when every suite loaded and every case
// passed.
bool RunTestFiles(const std::wstring& suite_name);

// The program's entry: args[0] is the program's name, args[1] (when given)
// the suite to run; further arguments are ignored. Answers the exit code:
// 0 when RunTestFiles answered true, else 1.
int TestEntry(const std::vector<std::wstring>& args);

}  // namespace cvr::cpu::test
