/*
 * Turns node text into calls on a target, one line at a time. Read gathers stream bytes into a
 * NUL-terminated line, and OnLine uses its leading tabs to issue Enter and Leave before the node's
 * token. Tokens are cut and unescaped inside that line buffer, so the name and referenced text
 * passed to OnToken hold only during the call. A value continued by a backslash outlives its line,
 * so the held members collect it until its last piece arrives.
 */
#include "vlq/text_parser.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "vlq/util/number_text.h"
#include "vlq/util/utf8.h"

namespace vlq::parsing {

namespace {

constexpr size_t kReadPieceSize = 1024;

using util::IsBlank;

char* SkipBlanks(char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

bool IsStartOfColor(const char* p) {
  if (*p != '#') return false;
  int digits = 0;
  while (util::IsHexDigit(p[1 + digits])) ++digits;
  return digits == 3 || digits == 4 || digits == 6 || digits == 8;
}

// A colon before the first space makes it a key instead: "@a b" is a reference, "@a: b" is not.
bool IsStartOfReference(const char* p) {
  if (*p != '@') return false;
  for (++p; *p && *p != ' '; ++p) {
    if (*p == ':') return false;
  }
  return true;
}

// The rest of the line is, after blanks, exactly one backslash.
bool IsLoneBackslash(const char* p) {
  while (IsBlank(*p)) ++p;
  if (*p != '\\') return false;
  ++p;
  return *p == 0;
}

}  // namespace

void UnescapeString(char* text) {
  char* out = text;
  for (char* in = text; *in;) {
    if (*in != '\\') {
      *out++ = *in++;
      continue;
    }
    char code = in[1];
    int max_digits = code == 'x' ? 2 : code == 'u' ? 4 : 0;
    if (max_digits) {
      in += 2;
      uint32_t code_point = 0;
      for (int i = 0; i < max_digits && util::IsHexDigit(*in); ++i, ++in)
        code_point = code_point << 4 | uint32_t(util::HexDigitValue(*in));
      if (code_point) out += utf8::Encode(code_point, out);
      continue;
    }
    char replacement;
    switch (code) {
      case '"': replacement = '"'; break;
      case '\'': replacement = '\''; break;
      case '\\': replacement = '\\'; break;
      case '0': *out = 0; return;
      case 'a': replacement = '\a'; break;
      case 'b': replacement = '\b'; break;
      case 'f': replacement = '\f'; break;
      case 'n': replacement = '\n'; break;
      case 'r': replacement = '\r'; break;
      case 't': replacement = '\t'; break;
      case 'v': replacement = '\v'; break;
      default:
        *out++ = *in++;  // The backslash stays; the next byte is read normally.
        continue;
    }
    *out++ = replacement;
    in += 2;
  }
  *out = 0;
}

size_t DataTextParserStream::GetMoreData(char* buffer, size_t size) {
  size_t count = remaining_ < size ? remaining_ : size;
  memcpy(buffer, data_, count);
  data_ += count;
  remaining_ -= count;
  return count;
}

bool DataTextParserStream::Read(const char* data, size_t length, TextParserTarget* target) {
  if (!data) return false;
  if (length == SIZE_MAX) length = strlen(data);
  DataTextParserStream stream(data, length);
  TextParser parser;
  return parser.Read(&stream, target);
}

bool TextParser::Read(TextParserStream* stream, TextParserTarget* target) {
  target_ = target;
  depth_ = 0;
  line_number_ = 1;
  continuation_pending_ = false;
  held_leave_ = false;
  held_name_.clear();
  held_value_.SetLength(0);

  std::vector<char> piece(kReadPieceSize);
  std::vector<char> line;
  line.reserve(1024);
  bool first_piece = true;
  auto hand_over = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.push_back(0);
    OnLine(line.data());
    ++line_number_;
    line.clear();
  };
  while (size_t count = stream->GetMoreData(piece.data(), piece.size())) {
    const char* p = piece.data();
    if (first_piece && count >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
      p += 3;
      count -= 3;
    }
    first_piece = false;
    for (size_t i = 0; i < count; ++i) {
      if (p[i] == '\n') hand_over();
      else line.push_back(p[i]);
    }
  }
  if (!line.empty()) hand_over();
  return true;
}

void TextParser::OnLine(char* line) {
  char* p = SkipBlanks(line);
  // Comments and blank lines are handled before the continuation check, so they may stand between
  // the pieces of a held value without ending it.
  if (*p == '#') return target_->OnComment(line_number_, p + 1);
  if (*p == 0) return;
  if (continuation_pending_) return ContinueMultilineValue(p);

  int indent = 0;
  while (line[indent] == '\t') ++indent;
  // depth_ stays as it was: at depth 1 a line with three tabs is skipped, and the next line is
  // still judged against 1.
  if (indent - depth_ >= 2 || indent > kMaxNodeDepth) {
    return target_->OnError(line_number_, "Indentation error. (Line skipped)");
  }
  if (indent == depth_ + 1) {
    target_->Enter();
    depth_ = indent;
  } else {
    while (depth_ > indent) {
      target_->Leave();
      --depth_;
    }
  }

  char* name = line + indent;
  char* end = name;
  while (*end && !IsBlank(*end)) ++end;
  bool has_rest = *end != 0;
  // Found before *end is zeroed below, since SkipBlanks would stop at that NUL.
  char* text = SkipBlanks(end);
  if (end > name && end[-1] == ':') {
    end[-1] = 0;
    return OnCompactLine(name, text);
  }
  Value value;
  if (has_rest) {
    *end = 0;
    UnescapeString(text);
    value.SetFromStringAuto(text, SetPolicy::Reference);
  }
  target_->OnToken(line_number_, name, value);
}

void TextParser::OnCompactLine(char* name, char* text) {
  Value value;
  // Text that starts like a value belongs to this node, and what follows it to the children: "a:
  // 5, b: 6" gives a the value 5 and a child b, while "a: b: 6" leaves a without a value.
  if (*text == '"' || *text == '\'' || *text == '[' || util::StartsLikeNumber(text) || IsStartOfColor(text) ||
      IsStartOfReference(text)) {
    if (ReadValueToken(text, value)) {
      held_name_ = name;
      return;
    }
  }
  target_->OnToken(line_number_, name, value);
  ParseCompactChildren(text);
}

// Enter and Leave pair up here without touching depth_, so the indentation of later lines is
// judged as before. Text with no colon left ends the loop and is dropped.
void TextParser::ParseCompactChildren(char* text) {
  target_->Enter();
  for (;;) {
    text = SkipBlanks(text);
    if (*text == 0) break;
    char* colon = strchr(text, ':');
    if (!colon) break;
    *colon = 0;
    char* key = text;
    text = SkipBlanks(colon + 1);
    Value value;
    if (ReadValueToken(text, value)) {
      held_name_ = key;
      // The child's token is still to come, so Leave waits until ContinueMultilineValue has sent
      // it.
      held_leave_ = true;
      return;
    }
    target_->OnToken(line_number_, key, value);
  }
  target_->Leave();
}

void TextParser::AppendHeldText(Value& value, const char* raw) {
  bool number = value.GetType() == ValueType::Int || value.GetType() == ValueType::Float;
  held_value_.AppendString(number ? value.GetString() : raw);
  held_value_.Terminate();
}

bool TextParser::ReadValueToken(char*& cursor, Value& value) {
  char* token = cursor;
  char* rest;
  if (*token == '"' || *token == '\'') {
    char quote = *token++;
    char* end = token;
    for (; *end; ++end) {
      if (*end != quote) continue;
      // An odd run of backslashes escapes the quote, an even run is only escaped backslashes: a\"
      // goes on, a\\" closes.
      int backslashes = 0;
      while (end - backslashes > token && end[-1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 0) break;
    }
    rest = end;
    if (*end) {
      *end = 0;
      rest = SkipBlanks(end + 1);
      if (*rest == ',') ++rest;
    }
    UnescapeString(token);
    value.SetString(token, SetPolicy::Reference);
  } else {
    char* comma = strchr(token, ',');
    if (comma) {
      *comma = 0;
      rest = comma + 1;
    } else {
      rest = token + strlen(token);
    }
    UnescapeString(token);
    value.SetFromStringAuto(token, SetPolicy::Reference);
  }
  cursor = rest;
  if (!IsLoneBackslash(rest)) return false;
  AppendHeldText(value, token);
  continuation_pending_ = true;
  return true;
}

void TextParser::ContinueMultilineValue(char* line) {
  Value value;
  char* cursor = line;
  // Worked out before ReadValueToken unescapes in place: an unquoted piece starting with \" would
  // afterwards look quoted and lose its first character.
  char* token = line + (*line == '"' || *line == '\'' ? 1 : 0);
  if (ReadValueToken(cursor, value)) return;
  AppendHeldText(value, token);
  value.SetString(held_value_.data() ? held_value_.data() : "", SetPolicy::Reference);
  continuation_pending_ = false;
  std::string name = std::move(held_name_);
  held_name_.clear();
  target_->OnToken(line_number_, name.data(), value);
  // Cleared only after OnToken, because value refers to this buffer.
  held_value_.SetLength(0);
  held_value_.Terminate();
  if (held_leave_) {
    held_leave_ = false;
    target_->Leave();
  }
}

}  // namespace vlq::parsing
