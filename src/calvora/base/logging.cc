/*
 * Turns printf-style calls into log records and carries them to a file on a separate writer
 * thread. Text is formatted in a per-thread buffer, then Emit copies it behind a fixed header into
 * the sink's ring, or prints it to standard error when no sink is set. The writer sleeps on
 * event_, drains the ring under mutex_ and publishes its flushed progress under progress_mutex_,
 * where Flush waits for it. The two mutexes are never held together, so they need no lock order.
 */
#include "calvora/base/logging.h"

#include <gflags/gflags.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calvora/base/filesystem.h"
#include "calvora/base/log_sink.h"
#include "calvora/base/main.h"
#include "calvora/base/string_util.h"
#include "calvora/base/threading.h"

DEFINE_string(log_file, "", "Logs are written to the given file");
DEFINE_bool(flush_log, true, "Flush log file after each log line batch.");

namespace cvr {

namespace {

constexpr size_t kThreadBufferSize = 64 * 1024;

std::atomic<FileLogSink*> g_sink{nullptr};
std::atomic<FatalMessageHandler> g_fatal_handler{nullptr};

struct RecordHeader {
  uint32_t thread_id;
  char level;
  uint8_t reserved[3];
  uint64_t length;
};
// RecordFits reserves kHeaderSize while EnqueueRecord writes sizeof(header), so the two must
// agree: 4 + 1 + 3 + 8 = 16.
static_assert(sizeof(RecordHeader) == FileLogSink::kHeaderSize);

// The calling thread's formatting buffer, made on the thread's first log.
char* ThreadBuffer() {
  thread_local std::unique_ptr<char[]> buffer(new char[kThreadBufferSize]());
  return buffer.get();
}

void WritePrefix(std::FILE* file, char level, uint32_t thread_id) {
  // Three characters, eight hex digits and a blank make 12, as in "i> 0000002A " for thread 42;
  // the extra byte takes the NUL, which is not written.
  char prefix[FileLogSink::kPrefixSize + 1];
  std::snprintf(prefix, sizeof(prefix), "%c> %08X ", level, thread_id);
  std::fwrite(prefix, 1, FileLogSink::kPrefixSize, file);
}

void WriteUnsinkedLine(char level, const char* text, size_t length) {
  // One fwrite per line keeps lines of different threads apart.
  std::string line(FileLogSink::kPrefixSize, ' ');
  char prefix[FileLogSink::kPrefixSize + 1];
  std::snprintf(prefix, sizeof(prefix), "%c> %08X ", level, threading::CurrentThreadId());
  line.assign(prefix, FileLogSink::kPrefixSize);
  line.append(text, length);
  if (length == 0 || text[length - 1] != '\n') line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Formats into the thread buffer; answers the text to log and its length.
// A failed format logs the raw format text; an overlong one is cut at the
// buffer.
std::pair<const char*, size_t> FormatRecord(const char* format, va_list args) {
  char* buffer = ThreadBuffer();
  int n = std::vsnprintf(buffer, kThreadBufferSize, format, args);
  if (n < 0) return {format, std::strlen(format)};
  // vsnprintf answers the length the whole text needs: for 70000 characters n is 70000, but the
  // buffer holds 65535 and the NUL.
  return {buffer, std::min(size_t(n), kThreadBufferSize - 1)};
}

void Emit(LogLevel level, const char* text, size_t length) {
  if (FileLogSink* sink = g_sink.load(std::memory_order_acquire)) {
    sink->EnqueueRecord(threading::CurrentThreadId(), level, text, length);
  } else {
    WriteUnsinkedLine(static_cast<char>(level), text, length);
  }
}

}  // namespace

void LogPrintf(LogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  auto [text, length] = FormatRecord(format, args);
  va_end(args);
  Emit(level, text, length);
}

// The text stays in this thread's buffer, so nothing between formatting and the handler call may
// log on this thread. The record is queued before the handler runs, so the writer can store it
// while the handler blocks.
void FatalExit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  auto [text, length] = FormatRecord(format, args);
  va_end(args);
  Emit(LogLevel::Fatal, text, length);
  if (IsConsoleAttached()) {
    // The console is where its user looks; before a sink the record is
    // already there.
    if (g_sink.load(std::memory_order_acquire)) std::fprintf(stderr, "%.*s\n", int(length), text);
  } else if (FatalMessageHandler handler = g_fatal_handler.load()) {
    handler(text);
  }
  if (FileLogSink* sink = g_sink.load(std::memory_order_acquire)) {
    // Bounded: a wedged writer must not keep the process alive.
    sink->Flush(std::chrono::seconds(2));
  }
  std::fflush(stderr);
  std::exit(1);
}

void SetFatalMessageHandler(FatalMessageHandler handler) { g_fatal_handler = handler; }

FileLogSink* GetLogSink() { return g_sink.load(std::memory_order_acquire); }

// Release pairs with the acquire loads, so a thread that sees the pointer also sees the finished
// sink behind it.
void SetLogSink(FileLogSink* sink) { g_sink.store(sink, std::memory_order_release); }

void FlushLog() {
  if (FileLogSink* sink = GetLogSink()) sink->Flush();
}

FileLogSink::FileLogSink(const EntryDescriptor& descriptor, size_t ring_capacity)
    : storage_(new uint8_t[ring_capacity]), ring_(storage_.get(), ring_capacity) {
  std::wstring path;
  if (!FLAGS_log_file.empty()) {
    path = Utf8ToWide(FLAGS_log_file);
    EnsureParentFolder(path);
  } else {
    path = descriptor.name + L".log";
  }
  file_path_ = WideToUtf8(path);
  // The standard streams are shared as they are: opening /dev/stdout anew
  // would truncate a redirected output file and race the program's own
  // writes to it.
  if (file_path_ == "/dev/stdout") {
    file_ = stdout;
  } else if (file_path_ == "/dev/stderr") {
    file_ = stderr;
  } else {
    file_ = OpenFileStream(path, "wt");
    owns_file_ = file_ != nullptr;
  }
  if (!file_) {
    std::fprintf(stderr, "FileLogSink: cannot open log file %s (%s); logging to standard error\n",
                 file_path_.c_str(), std::strerror(errno));
    file_ = stderr;
  }

  // The writer starts last because WriterLoop uses file_, ring_ and event_ from its first pass on.
  event_ = threading::Event::CreateAutoReset();
  threading::Thread::CreationParameters params;
  params.stack_size = 4 * 1024 * 1024;
  params.create_suspended = false;
  writer_ = threading::Thread::Create(params, [this] { WriterLoop(); });
  if (writer_) {
    writer_->set_name("cvr::FileLogSink Writer");
    writer_tid_ = writer_->id();
  } else {
    // Without a writer every record is written by its producer.
    std::fprintf(stderr, "FileLogSink: no writer thread; records are written directly\n");
  }
}

FileLogSink::~FileLogSink() {
  if (GetLogSink() == this) SetLogSink(nullptr);
  if (writer_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
    }
    event_->Set();
    // The writer reads running_ in the same locked pass that drains, so records queued before the
    // stop are written before it ends; only then may the file be closed.
    threading::Wait(writer_.get(), false);
  } else {
    std::lock_guard<std::mutex> lock(mutex_);
    DrainLocked();
  }
  std::fflush(file_);
  if (owns_file_) std::fclose(file_);
}

// With a 4096-byte ring a longer text is cut to 4079 bytes, since 4079 + 16 leaves one byte free;
// the ring needs at least 17 bytes.
void FileLogSink::EnqueueRecord(uint32_t thread_id, LogLevel level, const char* text, size_t length) {
  // A record must fit an empty ring with a byte to spare, or it would wait forever.
  length = std::min(length, ring_.capacity() - kHeaderSize - 1);
  RecordHeader header{thread_id, static_cast<char>(level), {0, 0, 0}, length};
  std::unique_lock<std::mutex> lock(mutex_);
  while (!RecordFits(ring_.free_space(), length)) {
    // The writer itself gets here when a call run during its wait logs; yielding would make it
    // wait for itself.
    if (!writer_ || thread_id == writer_tid_) {
      // Nobody else would drain it.
      DrainLocked();
      continue;
    }
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  ring_.Write(&header, sizeof(header));
  ring_.Write(text, length);
  ++enqueued_;
  if (!writer_) {
    DrainLocked();
    if (FLAGS_flush_log) std::fflush(file_);
    return;
  }
  lock.unlock();
  event_->Set();
}

bool FileLogSink::DrainLocked() {
  bool wrote = false;
  while (!ring_.empty()) {
    RecordHeader header;
    ring_.Read(&header, sizeof(header));
    WritePrefix(file_, header.level, header.thread_id);
    wrote = true;
    ++drained_;
    // An empty text has no last byte to look at, so its line ends here.
    if (header.length == 0) {
      std::fputc('\n', file_);
      continue;
    }
    // A text that wraps round the ring's end comes in two pieces, and its last byte is then in the
    // second.
    RingBuffer::Range range = ring_.ReadRange(header.length);
    std::fwrite(range.first, 1, range.first_length, file_);
    uint8_t last = range.first[range.first_length - 1];
    if (range.second_length) {
      std::fwrite(range.second, 1, range.second_length, file_);
      last = range.second[range.second_length - 1];
    }
    if (last != '\n') std::fputc('\n', file_);
    ring_.AdvanceRead(range.first_length + range.second_length);
  }
  return wrote;
}

void FileLogSink::WriterLoop() {
  for (;;) {
    bool flush_now;
    bool stop;
    uint64_t drained;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bool wrote = DrainLocked();
      drained = drained_;
      // With flush_log off, lines may stay in stdio's buffer until a Flush or the stop. A request
      // counts even when this pass drained nothing, as an earlier pass may have left lines there.
      flush_now = flush_requested_ || (wrote && FLAGS_flush_log);
      flush_requested_ = false;
      stop = !running_;
    }
    if (flush_now || stop) {
      // drained was taken before this fflush, so flushed_ does not count a record that is still in
      // the ring.
      std::fflush(file_);
      std::lock_guard<std::mutex> lock(progress_mutex_);
      flushed_ = std::max(flushed_, drained);
      progress_cond_.notify_all();
    }
    if (stop) break;
    threading::Wait(event_.get(), true);
  }
  std::lock_guard<std::mutex> lock(progress_mutex_);
  writer_stopped_ = true;
  progress_cond_.notify_all();
}

bool FileLogSink::Flush(std::chrono::milliseconds timeout) {
  if (!writer_ || threading::CurrentThreadId() == writer_tid_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      DrainLocked();
    }
    std::fflush(file_);
    return true;
  }
  uint64_t target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Records queued later do not lengthen the wait: with 5 queued so far, it ends once flushed_
    // is 5 or more.
    target = enqueued_;
    flush_requested_ = true;
  }
  event_->Set();
  {
    std::unique_lock<std::mutex> lock(progress_mutex_);
    if (progress_cond_.wait_for(lock, timeout, [&] { return flushed_ >= target; })) return true;
  }
  // The writer is stuck: write out the rest here, unless it is stuck in the
  // middle of a batch.
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  // The writer keeps mutex_ while it writes, so a blocking lock could hang here for as long as the
  // writer does.
  if (!lock.owns_lock()) return false;
  DrainLocked();
  std::fflush(file_);
  return true;
}

}  // namespace cvr
