#include "parser/detect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "parser/codepage.h"
#include "parser/issues.h"
#include "text/codec.h"
#include "text/unicode.h"

namespace lumora::parser {
namespace {

constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUTF16LEMark = "\xFF\xFE";
constexpr std::string_view kUTF16BEMark = "\xFE\xFF";

// The length of the well-formed UTF-8 sequence that starts at s[i], a byte of 0x80 or more,
// or 0 when there is none: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t sequenceLength(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  auto cont = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
  unsigned char c = at(0);
  size_t left = s.size() - i;
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    if ((c == 0xE0 && at(1) < 0xA0) || (c == 0xED && at(1) > 0x9F)) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if ((c == 0xF0 && at(1) < 0x90) || (c == 0xF4 && at(1) > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

// text::ValidUTF8 with ASCII skipped eight bytes at a time and each multi-byte sequence
// checked in place: subtitle text has a non-ASCII letter every few words.
bool validUTF8(std::string_view s) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  size_t i = 0;
  while (i < s.size()) {
    for (uint64_t w; i + 8 <= s.size(); i += 8) {
      std::memcpy(&w, s.data() + i, 8);
      if (w & kHighBits) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    if (i == s.size()) break;
    size_t n = sequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

struct LineEndCounts {
  size_t crlf = 0;  // CR LF pairs
  size_t lf = 0;    // every LF
  size_t cr = 0;    // every CR
};

// Counts the line-end characters and writes the normalised text into out.
LineEndCounts normalise(std::string_view text, std::string& out) {
  LineEndCounts n;
  out.clear();
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char* p = static_cast<const char*>(std::memchr(text.data() + i, '\r', text.size() - i));
    size_t cr = p ? static_cast<size_t>(p - text.data()) : text.size();
    std::string_view plain = text.substr(i, cr - i);
    n.lf += static_cast<size_t>(std::count(plain.begin(), plain.end(), '\n'));
    out.append(plain);
    if (cr == text.size()) break;
    i = cr + 1;
    ++n.cr;
    // CR CR LF: a CR LF line end that was converted once more; one line end, not two.
    if (text.substr(i, 2) == "\r\n") {
      ++n.cr;
      ++n.crlf;
      ++n.lf;
      i += 2;
    } else if (i < text.size() && text[i] == '\n') {
      ++n.crlf;
      ++n.lf;
      ++i;
    }
    out.push_back('\n');
  }
  return n;
}

}  // namespace

std::string_view decodeBytes(model::Document& doc, std::string_view bytes, std::string& storage) {
  if (bytes.starts_with(kUTF8Mark)) {
    doc.BOM = true;
    addIssue(doc, Problem::BOM);
    bytes.remove_prefix(kUTF8Mark.size());
  }
  bool le = bytes.starts_with(kUTF16LEMark);
  if (le || bytes.starts_with(kUTF16BEMark)) {
    doc.Encoding = le ? "UTF-16LE" : "UTF-16BE";
    doc.BOM = true;
    storage = text::DecodeUTF16(bytes, !le);
    return storage;
  }
  if (validUTF8(bytes)) return bytes;
  const text::Charset& cp = guessCodePage(doc.Path, bytes);
  doc.Encoding = std::string(cp.name) + " (assumed)";
  if (cp.name == "Windows-1252") {
    addIssue(doc, Problem::Encoding);
  } else {
    addIssue(doc, Problem::EncodingAssumed, std::string(cp.name) + ". Verify text before saving.");
  }
  storage = text::DecodeCodePage(bytes, cp);
  return storage;
}

std::string_view normaliseLineEndings(model::Document& doc, std::string_view text,
                                      std::string& storage) {
  if (text.find('\r') == std::string_view::npos) return text;
  LineEndCounts n = normalise(text, storage);
  if (n.crlf > 0) doc.LineEnding = "CRLF";
  if ((n.crlf > 0 && n.lf > n.crlf) || n.cr > n.crlf) addIssue(doc, Problem::LineEndings);
  return storage;
}

}  // namespace lumora::parser
