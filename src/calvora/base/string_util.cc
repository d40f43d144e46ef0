/*
 * Converts between UTF-8 and wide text and does simple path surgery on wide strings. Both
 * conversions go through the text once and put U+FFFD where the input is invalid, so callers get a
 * result without an error to check. The path functions work on text alone and don't look at the
 * file system.
 */
#include "calvora/base/string_util.h"

#include <cstdint>

namespace cvr {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalarValue(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUtf8(std::string& out, uint32_t c) {
  // Replaced before the length is chosen, so bad values come out as the three bytes EF BF BD.
  if (!IsScalarValue(c)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) AppendUtf8(out, static_cast<uint32_t>(w));
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    size_t extra;
    uint32_t c;
    // Bounds of the second byte rule out overlong forms, surrogates and
    // values past U+10FFFF at the earliest byte.
    uint8_t lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out, as they could only start overlong forms of values below 0x80.
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0F;
      // E0 followed by less than A0 would encode a value below 0x800, which fits in two bytes.
      if (b == 0xE0) lo = 0xA0;
      // ED followed by A0 or more would give D800 to DFFF, the surrogates.
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.push_back(static_cast<wchar_t>(kReplacement));
      ++i;
      continue;
    }
    // A broken sequence yields one U+FFFD for its valid prefix; the byte
    // that broke it starts over.
    size_t j = 1;
    for (; j <= extra; ++j) {
      if (i + j >= n) break;
      const uint8_t t = s[i + j];
      if (t < (j == 1 ? lo : 0x80) || t > (j == 1 ? hi : 0xBF)) break;
      // For E2 82 AC, c goes from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (t & 0x3F);
    }
    if (j <= extra) {
      out.push_back(static_cast<wchar_t>(kReplacement));
      // j counts the lead and the valid bytes after it, so it is at least 1 and the loop moves on.
      // For E2 82 'z' it is 2, and 'z' is then decoded by itself.
      i += j;
      continue;
    }
    out.push_back(static_cast<wchar_t>(c));
    i += extra + 1;
  }
  return out;
}

std::wstring NormalizePathSeparators(std::wstring_view path, wchar_t separator) {
  const wchar_t other = separator == L'/' ? L'\\' : L'/';
  std::wstring out(path);
  for (wchar_t& c : out) {
    if (c == other) c = separator;
  }
  size_t i = out.find(separator);
  while (i != std::wstring::npos) {
    if (i + 1 < out.size() && out[i + 1] == separator) {
      out.erase(i + 1, 1);
      // Goes on after the separator that was kept, so a third one in the row starts a new pair
      // instead of folding into the first.
      i = out.find(separator, i + 1);
    } else {
      i = out.find(separator, i + 1);
    }
  }
  return out;
}

std::wstring ParentPathOf(std::wstring_view path) {
  size_t last = path.rfind(L'/');
  if (last == std::wstring_view::npos) return std::wstring(path);
  // A trailing slash belongs to the last folder's name, so the cut goes at the slash before it.
  if (last + 1 == path.size()) {
    if (last == 0) return std::wstring();
    size_t before = path.rfind(L'/', last - 1);
    if (before == std::wstring_view::npos) return std::wstring();
    return std::wstring(path.substr(0, before + 1));
  }
  return std::wstring(path.substr(0, last + 1));
}

}  // namespace cvr
