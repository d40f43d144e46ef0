#pragma once

#include <cstddef>
#include <string>

#include "vlq/io/file_system.h"
#include "vlq/util/byte_buffer.h"
#include "vlq/value.h"

namespace vlq::parsing {

// Deepest nesting a text may have; deeper lines are indentation errors.
constexpr int kMaxNodeDepth = 256;

// Delivers the bytes of a text.
class TextParserStream {
 public:
  virtual ~TextParserStream() = default;
  // Copies up to size bytes; 0 at the end.
  virtual size_t GetMoreData(char* buffer, size_t size) = 0;
};

// Receives the nodes of a text as the parser reads them.
class TextParserTarget {
 public:
  virtual ~TextParserTarget() = default;
  virtual void OnError(int line, const std::string& message) = 0;
  virtual void OnComment(int line, const char* text) = 0;
  // One node; the target may take over a payload the value owns.
  virtual void OnToken(int line, char* name, Value& value) = 0;
  // The following tokens are children of the last one, until Leave.
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

class FileTextParserStream : public TextParserStream {
 public:
  explicit FileTextParserStream(std::unique_ptr<io::File> file) : file_(std::move(file)) {}
  size_t GetMoreData(char* buffer, size_t size) override { return file_->Read(buffer, size); }

 private:
  std::unique_ptr<io::File> file_;
};

class DataTextParserStream : public TextParserStream {
 public:
  DataTextParserStream(const char* data, size_t length) : data_(data), remaining_(length) {}
  size_t GetMoreData(char* buffer, size_t size) override;

  // A length of SIZE_MAX reads up to the terminating NUL.
  static bool Read(const char* data, size_t length, TextParserTarget* target);

 private:
  const char* data_;
  size_t remaining_;
};

// Turns the lines of the node text format into target calls.
class TextParser {
 public:
  bool Read(TextParserStream* stream, TextParserTarget* target);

 private:
  void OnLine(char* line);
  void OnCompactLine(char* name, char* text);
  void ParseCompactChildren(char* text);
  // Reads one token at *cursor into value and moves the cursor past it;
  // true when a lone backslash after it continues the value on later lines.
  bool ReadValueToken(char*& cursor, Value& value);
  void ContinueMultilineValue(char* line);
  void AppendHeldText(Value& value, const char* raw);

  TextParserTarget* target_ = nullptr;
  int depth_ = 0;
  int line_number_ = 1;
  std::string held_name_;
  util::ByteBuffer held_value_;
  bool continuation_pending_ = false;
  bool held_leave_ = false;
};

// Replaces escape sequences in place.
void UnescapeString(char* text);

}  // namespace vlq::parsing
