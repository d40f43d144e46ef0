// Runs a small program over ProgramMain to see what its entry receives.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifndef CALVORA_MAIN_PROBE
#error "CALVORA_MAIN_PROBE names the probe program"
#endif

namespace {

struct ProbeRun {
  int exit_code;
  std::string output;
};

ProbeRun RunProbe(const std::string& dir, const std::string& args) {
  std::string command = "cd '" + dir + "' && '" CALVORA_MAIN_PROBE "' " + args + " 2>&1";
  ProbeRun run{-1, ""};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
  int status = ::pclose(pipe);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/calvora-main-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string dir_;
};

TEST_F(ProgramMainTest, FlagsAnywhereOnlyOtherArgumentsReachTheEntry) {
  ProbeRun run = RunProbe(dir_, "--flush_log=false first --log_file=logs/x.log second");
  EXPECT_EQ(run.exit_code, 43) << run.output;
  EXPECT_NE(run.output.find("arg 0 [" CALVORA_MAIN_PROBE "]\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("arg 1 [first]\narg 2 [second]\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("arg 3"), std::string::npos) << run.output;
  // The entry's last line is in the file when the process has ended.
  std::string log = ReadFile(dir_ + "/logs/x.log");
  const std::string tail = "probe saw 3 arguments\n";
  ASSERT_GE(log.size(), tail.size()) << log;
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

TEST_F(ProgramMainTest, TextArgumentsArriveUnchangedAndBrokenOnesReplaced) {
  // U+00E9 and U+1F600 in UTF-8, then a Latin-1 byte that is not UTF-8.
  ProbeRun run = RunProbe(dir_, "'caf\xC3\xA9' '\xF0\x9F\x98\x80' 'r\xE9sum'");
  EXPECT_EQ(run.exit_code, 44) << run.output;
  EXPECT_NE(run.output.find("arg 1 [caf\xC3\xA9]\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("arg 2 [\xF0\x9F\x98\x80]\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("arg 3 [r\xEF\xBF\xBDsum]\n"), std::string::npos) << run.output;
}

TEST_F(ProgramMainTest, DefaultLogFileIsNamedAfterTheProgram) {
  ProbeRun run = RunProbe(dir_, "");
  EXPECT_EQ(run.exit_code, 41) << run.output;
  std::string log = ReadFile(dir_ + "/main-probe.log");
  EXPECT_NE(log.find("probe saw 1 arguments\n"), std::string::npos) << log;
}

TEST_F(ProgramMainTest, UsageAndVersionComeFromTheDescriptor) {
  ProbeRun help = RunProbe(dir_, "--help");
  EXPECT_EQ(help.exit_code, 1);
  EXPECT_NE(help.output.find("usage: main-probe [words]"), std::string::npos) << help.output;
  ProbeRun version = RunProbe(dir_, "--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_NE(version.output.find("version 1.0"), std::string::npos) << version.output;
}

}  // namespace
