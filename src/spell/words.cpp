#include "spell/words.h"

#include "text/unicode.h"

namespace lumora::spell {
namespace {

bool wordRune(char32_t r) { return text::IsLetter(r) || text::IsMark(r) || text::IsDigit(r); }
bool apostrophe(char32_t r) { return r == '\'' || r == 0x2019; }
bool sentenceEnd(char32_t r) { return r == '.' || r == '!' || r == '?' || r == 0x2026; }
bool dash(char32_t r) { return r == '-' || r == 0x2013 || r == 0x2014; }
bool glue(char32_t r) { return r == '@' || r == '/'; }

// The end of the run starting at from, and whether it holds a digit.
size_t runEnd(std::string_view s, size_t from, bool& digit) {
  size_t p = from;
  while (p < s.size()) {
    const text::Rune r = text::DecodeRune(s, p);
    if (wordRune(r.value)) {
      digit = digit || text::IsDigit(r.value);
      p += r.size;
      continue;
    }
    // An apostrophe stays only between two letters.
    const text::Rune next = text::DecodeRune(s, p + r.size);
    if (!apostrophe(r.value) || next.size == 0 || !text::IsLetter(next.value)) break;
    p += r.size;
  }
  return p;
}

}  // namespace

std::vector<Word> Words(std::string_view s) {
  std::vector<Word> out;
  bool start = true;      // the next word opens a sentence
  bool lineStart = true;  // nothing but white space since the line began
  char32_t before = 0;    // the rune just before the current position
  size_t p = 0;
  while (p < s.size()) {
    const text::Rune r = text::DecodeRune(s, p);
    if (r.value == '\\') {  // an escape: the backslash and the rune after it
      const text::Rune e = text::DecodeRune(s, p + r.size);
      if (e.value == 'N' || e.value == 'n') lineStart = true;
      p += r.size + e.size;
      before = 0;
      continue;
    }
    if (!wordRune(r.value)) {
      if (sentenceEnd(r.value) || (lineStart && dash(r.value))) start = true;
      if (r.value == '\n') lineStart = true;
      else if (!text::IsSpace(r.value)) lineStart = false;
      before = r.value;
      p += r.size;
      continue;
    }
    bool digit = false;
    const size_t end = runEnd(s, p, digit);
    const text::Rune after = text::DecodeRune(s, end);
    if (!digit && !glue(before) && !glue(after.value)) out.push_back({s.substr(p, end - p), start});
    start = false;
    lineStart = false;
    before = text::DecodeLastRune(s, end).value;
    p = end;
  }
  return out;
}

bool Capitalised(std::string_view word) {
  const text::Rune first = text::DecodeRune(word, 0);
  if (first.size == 0 || !text::IsUpper(first.value)) return false;
  for (size_t p = first.size; p < word.size();) {
    const text::Rune r = text::DecodeRune(word, p);
    if (text::IsUpper(r.value)) return false;
    p += r.size;
  }
  return true;
}

std::string LowerFirst(std::string_view word) {
  const text::Rune first = text::DecodeRune(word, 0);
  std::string out;
  text::AppendRune(out, text::ToLower(first.value));
  out.append(word.substr(static_cast<size_t>(first.size)));
  return out;
}

}  // namespace lumora::spell
