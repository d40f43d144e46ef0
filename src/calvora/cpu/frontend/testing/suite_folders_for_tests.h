#pragma once

#include <gflags/gflags.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

DECLARE_string(test_path);
DECLARE_string(test_bin_path);

namespace cvr::cpu::test {

// A source folder root/src and a bin folder root/bin in a fresh temporary
// directory per test, with flags test_path and test_bin_path pointed at them
// and put back afterwards.
class SuiteFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("calvora_suites_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "src");
    std::filesystem::create_directories(root_ / "bin");
    saved_path_ = FLAGS_test_path;
    saved_bin_path_ = FLAGS_test_bin_path;
    FLAGS_test_path = (root_ / "src").string() + "/";
    FLAGS_test_bin_path = (root_ / "bin").string() + "/";
  }
  void TearDown() override {
    FLAGS_test_path = saved_path_;
    FLAGS_test_bin_path = saved_bin_path_;
    std::filesystem::remove_all(root_);
  }

  // Writes a file at a path relative to the root.
  void WriteText(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative) << text;
  }

  std::filesystem::path root_;

 private:
  std::string saved_path_;
  std::string saved_bin_path_;
};

}  // namespace cvr::cpu::test
