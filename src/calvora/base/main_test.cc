// Runs a small program over ProgramMain to see what its entry receives.
#include <gtest/gtest.h>

#include <string>

#include "calvora/base/testing/test_files.h"

#ifndef CALVORA_MAIN_PROBE
#error "CALVORA_MAIN_PROBE names the probe program"
#endif

namespace {

using cvr::test_files::CommandResult;
using cvr::test_files::ReadFile;

class ProgramMainTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  // Runs the probe in the scratch folder, so that its log lands there.
  CommandResult RunProbe(const std::string& args) {
    return cvr::test_files::RunCommand("cd '" + dir_.path() + "' && '" CALVORA_MAIN_PROBE "' " + args);
  }

  cvr::test_files::ScratchDir dir_{"calvora-main"};
};

TEST_F(ProgramMainTest, FlagsAnywhereOnlyOtherArgumentsReachTheEntry) {
  CommandResult run = RunProbe("--flush_log=false first --log_file=logs/x.log second");
  EXPECT_EQ(run.exit_code, 43) << run.output;
  EXPECT_NE(run.output.find("arg 0 [" CALVORA_MAIN_PROBE "]\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("arg 1 [first]\narg 2 [second]\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("arg 3"), std::string::npos) << run.output;
  // The entry's last line is in the file when the process has ended.
  std::string log = ReadFile(dir_.path() + "/logs/x.log");
  const std::string tail = "probe saw 3 arguments\n";
  ASSERT_GE(log.size(), tail.size()) << log;
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

TEST_F(ProgramMainTest, TextArgumentsArriveUnchangedAndBrokenOnesReplaced) {
  // U+00E9 and U+1F600 in UTF-8, then a Latin-1 byte that is not UTF-8.
  CommandResult run = RunProbe("'caf\xC3\xA9' '\xF0\x9F\x98\x80' 'r\xE9sum'");
  EXPECT_EQ(run.exit_code, 44) << run.output;
  EXPECT_NE(run.output.find("arg 1 [caf\xC3\xA9]\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("arg 2 [\xF0\x9F\x98\x80]\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("arg 3 [r\xEF\xBF\xBDsum]\n"), std::string::npos) << run.output;
}

TEST_F(ProgramMainTest, DefaultLogFileIsNamedAfterTheProgram) {
  CommandResult run = RunProbe("");
  EXPECT_EQ(run.exit_code, 41) << run.output;
  std::string log = ReadFile(dir_.path() + "/main-probe.log");
  EXPECT_NE(log.find("probe saw 1 arguments\n"), std::string::npos) << log;
}

TEST_F(ProgramMainTest, UsageAndVersionComeFromTheDescriptor) {
  CommandResult help = RunProbe("--help");
  EXPECT_EQ(help.exit_code, 1);
  EXPECT_NE(help.output.find("usage: main-probe [words]"), std::string::npos) << help.output;
  CommandResult version = RunProbe("--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_NE(version.output.find("version 1.0"), std::string::npos) << version.output;
}

}  // namespace
