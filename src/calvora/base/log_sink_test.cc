#include <gflags/gflags.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "calvora/base/filesystem.h"
#include "calvora/base/log_sink.h"
#include "calvora/base/main.h"
#include "calvora/base/testing/test_files.h"
#include "calvora/base/threading.h"

DECLARE_string(log_file);
DECLARE_bool(flush_log);

namespace cvr {
namespace {

using test_files::ReadFile;

std::string Prefix(char level, uint32_t tid) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%c> %08X ", level, tid);
  return buf;
}

class LogSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path();
    // Folders that do not exist yet: the sink makes them.
    path_ = dir_ + "/out/logs/today/run.log";
    saved_log_file_ = FLAGS_log_file;
    FLAGS_log_file = path_;
  }
  void TearDown() override {
    sink_.reset();
    FLAGS_log_file = saved_log_file_;
    FLAGS_flush_log = true;
  }

  void StartSink(size_t ring_capacity = FileLogSink::kRingCapacity) {
    EntryDescriptor descriptor;
    descriptor.name = L"sink-test";
    sink_ = std::make_unique<FileLogSink>(descriptor, ring_capacity);
    SetLogSink(sink_.get());
  }
  // Destroying the sink writes out everything and closes the file.
  std::string StopSinkAndRead() {
    sink_.reset();
    return ReadFile(path_);
  }

  test_files::ScratchDir scratch_{"calvora-log"};
  std::string dir_;
  std::string path_;
  std::string saved_log_file_;
  std::unique_ptr<FileLogSink> sink_;
};

TEST_F(LogSinkTest, LineRulesForNewlinesAndEmptyText) {
  StartSink();
  const uint32_t tid = threading::CurrentThreadId();
  LogPrintf(LogLevel::Info, "Passed: %d", 3);
  LogPrintf(LogLevel::Warning, "ends in a newline\n");
  LogPrintf(LogLevel::Error, "%s", "");
  LogPrintf(LogLevel::Debug, "two\nlines");
  LogPrintf(LogLevel::Fatal, "last");
  const std::string expected = Prefix('i', tid) + "Passed: 3\n" +
                               Prefix('w', tid) + "ends in a newline\n" +
                               Prefix('!', tid) + "\n" +
                               Prefix('d', tid) + "two\nlines\n" +
                               Prefix('X', tid) + "last\n";
  EXPECT_EQ(StopSinkAndRead(), expected);
}

TEST_F(LogSinkTest, ManyThreadsThroughASmallRingLoseNothing) {
  // A 4 KiB ring makes producers wait for the writer again and again.
  StartSink(4096);
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  std::vector<uint32_t> tids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &tids] {
      tids[t] = threading::CurrentThreadId();
      for (int i = 0; i < kLines; ++i) LogPrintf(LogLevel::Info, "thread %d line %d", t, i);
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream lines(StopSinkAndRead());

  std::map<uint32_t, int> next_line;
  std::string line;
  int total = 0;
  while (std::getline(lines, line)) {
    ++total;
    unsigned tid = 0;
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "i> %8X thread %d line %d", &tid, &t, &i), 3) << line;
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(tid, tids[t]) << "a line carries the id of the thread that logged it";
    EXPECT_EQ(i, next_line[tid]++) << "lines of one thread stay in order";
  }
  EXPECT_EQ(total, kThreads * kLines);
}

TEST_F(LogSinkTest, FlushLeavesNoTailBehind) {
  StartSink();
  for (int i = 0; i < 1000; ++i) LogPrintf(LogLevel::Info, "line %d", i);
  ASSERT_TRUE(sink_->Flush());
  // Read while the sink still runs.
  std::string text = ReadFile(path_);
  EXPECT_NE(text.find(" line 999\n"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1000);
}

// Returns once the writer has gone through a whole drain after every record
// queued so far: a queued call runs in the writer's wait, and the second one
// can only run after a full pass (drain, flush decision, wait) that follows
// the first.
void WaitForWriterPass(threading::Thread* writer) {
  for (int round = 0; round < 2; ++round) {
    threading::Fence ran;
    ASSERT_TRUE(writer->QueueCallback([&ran] { ran.Signal(); }));
    ran.Wait();
  }
}

TEST_F(LogSinkTest, FlushLogDecidesWhetherABatchReachesTheFileAtOnce) {
  for (bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "flush_log" : "noflush_log");
    FLAGS_flush_log = flush;
    StartSink();
    ASSERT_NE(sink_->writer_thread(), nullptr);
    LogPrintf(LogLevel::Info, "batch");
    WaitForWriterPass(sink_->writer_thread());
    // Still buffered by stdio unless the writer flushed it.
    struct stat st;
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(size_t(st.st_size), flush ? FileLogSink::kPrefixSize + 6 : 0u);
    EXPECT_EQ(StopSinkAndRead().substr(FileLogSink::kPrefixSize), "batch\n");
  }
}

TEST_F(LogSinkTest, TextLongerThanTheThreadBufferIsCut) {
  StartSink();
  std::string big(70000, 'x');
  LogPrintf(LogLevel::Info, "%s", big.c_str());
  std::string text = StopSinkAndRead();
  ASSERT_EQ(text.size(), FileLogSink::kPrefixSize + 65535 + 1);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text[text.size() - 2], 'x');
}

TEST_F(LogSinkTest, FailedFormatLogsTheRawFormat) {
  // In the C locale a non-ASCII wide character cannot be printed with %ls.
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  StartSink();
  LogPrintf(LogLevel::Error, "cannot print %ls", L"\u00e9t\u00e9");
  std::setlocale(LC_CTYPE, saved.c_str());
  std::string text = StopSinkAndRead();
  EXPECT_EQ(text.substr(FileLogSink::kPrefixSize), "cannot print %ls\n");
}

TEST_F(LogSinkTest, FatalExitWritesOutTheLogBeforeTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps path_
  EXPECT_EXIT(
      {
        StartSink();
        ASSERT_NE(sink_->writer_thread(), nullptr);
        // Keep the writer from draining: every record is still queued when
        // FatalExit runs, which must write them out itself.
        threading::Fence parked;
        sink_->writer_thread()->QueueCallback([&parked] {
          parked.Signal();
          for (;;) threading::Sleep(std::chrono::hours(1), false);
        });
        parked.Wait();
        for (int i = 0; i < 100; ++i) LogPrintf(LogLevel::Info, "line %d", i);
        FatalExit("giving up after %d lines", 100);
      },
      ::testing::ExitedWithCode(1), "");
  std::string text = ReadFile(path_);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 101);
  const std::string last = "giving up after 100 lines\n";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  EXPECT_NE(text.find("X> "), std::string::npos);
}

void ShowFatalToStandardError(const char* text) { std::fprintf(stderr, "handler saw: %s\n", text); }

// A console (a terminal on standard error) gets the fatal text itself, and a
// set handler is not shown it; without one the handler is.
TEST_F(LogSinkTest, FatalTextGoesToTheConsoleOrElseToTheHandler) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    int reader = -1, writer = -1;
    if (terminal) {
      reader = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_GE(reader, 0);
      ASSERT_EQ(grantpt(reader), 0);
      ASSERT_EQ(unlockpt(reader), 0);
      writer = open(ptsname(reader), O_RDWR | O_NOCTTY);
    } else {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      reader = fds[0];
      writer = fds[1];
    }
    ASSERT_GE(writer, 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(writer, STDERR_FILENO);
      AttachParentConsole();
      StartSink();
      SetFatalMessageHandler(ShowFatalToStandardError);
      FatalExit("lost the %s", "device");
    }
    close(writer);
    std::string err;
    char buffer[256];
    // A terminal answers an error instead of the end once the child is gone.
    for (ssize_t n; (n = read(reader, buffer, sizeof(buffer))) > 0;) err.append(buffer, size_t(n));
    close(reader);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(err.find("lost the device"), std::string::npos) << err;
    EXPECT_EQ(err.find("handler saw"), terminal ? std::string::npos : 0u) << err;
    EXPECT_NE(ReadFile(path_).find("X> "), std::string::npos);
  }
}

TEST_F(LogSinkTest, UnopenableFileFallsBackToStandardError) {
  // The parent "folder" is a file: the log file cannot be made below it.
  const std::string blocker = dir_ + "/not-a-folder";
  std::FILE* f = std::fopen(blocker.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  FLAGS_log_file = blocker + "/run.log";
  ::testing::internal::CaptureStderr();
  StartSink();
  LogPrintf(LogLevel::Warning, "still logged");
  sink_.reset();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot open log file " + blocker + "/run.log"), std::string::npos) << err;
  EXPECT_NE(err.find(Prefix('w', threading::CurrentThreadId()) + "still logged\n"), std::string::npos)
      << err;
}

TEST_F(LogSinkTest, WithoutLogFileTheProgramNameNamesTheFile) {
  FLAGS_log_file = "";
  char saved_cwd[4096];
  ASSERT_NE(getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  StartSink();
  LogPrintf(LogLevel::Info, "hello");
  sink_.reset();
  ASSERT_EQ(chdir(saved_cwd), 0);
  EXPECT_EQ(ReadFile(dir_ + "/sink-test.log").substr(FileLogSink::kPrefixSize), "hello\n");
}

}  // namespace
}  // namespace cvr
