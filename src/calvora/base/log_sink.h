#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "calvora/base/logging.h"
#include "calvora/base/ring_buffer.h"

struct EntryDescriptor;

namespace cvr {

namespace threading {
class Event;
class Thread;
}  // namespace threading

// The process's log: producers append records to a ring under a short lock;
// one writer thread ("cvr::FileLogSink Writer") drains it into the file.
// A line reads: level, '>', blank, thread id as %08X, blank, text, newline
// (none added when the text ends in one; an empty text gives the prefix only).
class FileLogSink {
 public:
  static constexpr size_t kRingCapacity = 32 * 1024 * 1024;
  static constexpr size_t kHeaderSize = 16;
  static constexpr size_t kPrefixSize = 12;

  // Opens the file of flag log_file (its folders created as needed), or else
  // "<name>.log" in the working folder, and starts the writer. A file that
  // cannot be opened is replaced by standard error.
  explicit FileLogSink(const EntryDescriptor& descriptor, size_t ring_capacity = kRingCapacity);
  // The program's sink lives for the whole process; tests destroy theirs,
  // which writes out what is left and stops the writer.
  ~FileLogSink();
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  // Waits while the record would not leave the ring with a free byte.
  void EnqueueRecord(uint32_t thread_id, LogLevel level, const char* text, size_t length);

  // Waits until every record queued before the call is in the file and the
  // file is flushed. When the writer does not manage within the time, the
  // caller writes out what is left itself if it can; false when it cannot.
  bool Flush(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  threading::Thread* writer_thread() const { return writer_.get(); }

  // Whether a record of `length` text bytes may go into a ring with
  // `free_space` bytes free (it must leave at least one byte free).
  static bool RecordFits(size_t free_space, size_t length) { return free_space > length + kHeaderSize; }

  const std::string& file_path() const { return file_path_; }

 private:
  void WriterLoop();
  // Writes every record in the ring to the file; mutex_ is held. Answers
  // whether any was written.
  bool DrainLocked();

  std::FILE* file_ = nullptr;
  bool owns_file_ = false;
  std::string file_path_;
  std::unique_ptr<uint8_t[]> storage_;
  RingBuffer ring_;
  std::mutex mutex_;
  bool running_ = true;
  std::unique_ptr<threading::Event> event_;
  std::unique_ptr<threading::Thread> writer_;
  uint32_t writer_tid_ = 0;

  // Counted under mutex_.
  uint64_t enqueued_ = 0;
  uint64_t drained_ = 0;
  bool flush_requested_ = false;

  // What has reached the file and been flushed, for Flush.
  std::mutex progress_mutex_;
  std::condition_variable progress_cond_;
  uint64_t flushed_ = 0;
  bool writer_stopped_ = false;
};

// The process-wide sink (null until ProgramMain creates it).
FileLogSink* GetLogSink();
void SetLogSink(FileLogSink* sink);

}  // namespace cvr
