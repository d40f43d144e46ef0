#pragma once

#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "calvora/base/testing/test_files.h"

DECLARE_string(test_path);
DECLARE_string(test_bin_path);

namespace cvr::cpu::test {

// A source folder root/src and a bin folder root/bin in a fresh scratch
// folder per test, with flags test_path and test_bin_path pointed at them
// and put back afterwards.
class SuiteFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_path_ = FLAGS_test_path;
    saved_bin_path_ = FLAGS_test_bin_path;
    scratch_ = std::make_unique<test_files::ScratchDir>("calvora-suites");
    ASSERT_FALSE(scratch_->path().empty());
    root_ = scratch_->path();
    std::filesystem::create_directories(root_ / "src");
    std::filesystem::create_directories(root_ / "bin");
    FLAGS_test_path = (root_ / "src").string() + "/";
    FLAGS_test_bin_path = (root_ / "bin").string() + "/";
  }
  void TearDown() override {
    FLAGS_test_path = saved_path_;
    FLAGS_test_bin_path = saved_bin_path_;
    scratch_.reset();
  }

  // Writes a file at a path relative to the root.
  void WriteText(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative) << text;
  }

  std::filesystem::path root_;

 private:
  std::unique_ptr<test_files::ScratchDir> scratch_;
  std::string saved_path_;
  std::string saved_bin_path_;
};

}  // namespace cvr::cpu::test
