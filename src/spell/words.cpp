#include "spell/words.h"

#include "text/unicode.h"

namespace lumora::spell {
namespace {

// The rune at p, with ASCII decoded in line (most subtitle text is ASCII).
text::Rune runeAt(std::string_view s, size_t p) {
  if (p < s.size() && static_cast<unsigned char>(s[p]) < 0x80) {
    return {static_cast<char32_t>(s[p]), 1};
  }
  return text::DecodeRune(s, p);
}

bool asciiLetter(char32_t r) { return (r | 0x20) >= 'a' && (r | 0x20) <= 'z'; }
bool asciiDigit(char32_t r) { return r >= '0' && r <= '9'; }
bool wordRune(char32_t r) {
  if (r < 0x80) return asciiLetter(r) || asciiDigit(r);
  return text::IsLetter(r) || text::IsMark(r) || text::IsDigit(r);
}
bool digitRune(char32_t r) { return r < 0x80 ? asciiDigit(r) : text::IsDigit(r); }
bool letterRune(char32_t r) { return r < 0x80 ? asciiLetter(r) : text::IsLetter(r); }
bool apostrophe(char32_t r) { return r == '\'' || r == 0x2019; }
bool sentenceEnd(char32_t r) { return r == '.' || r == '!' || r == '?' || r == 0x2026; }
bool dash(char32_t r) { return r == '-' || r == 0x2013 || r == 0x2014; }
bool glue(char32_t r) { return r == '@' || r == '/'; }

// Whether r is of a script written without spaces between words (Han, kana, Thai, Lao,
// Khmer, Myanmar, Tibetan): a run of them between spaces is a phrase or a sentence, not a
// word a dictionary could know.
bool unspaced(char32_t r) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kRanges[] = {
      {0x0E00, 0x0EFF},   {0x0F00, 0x0FFF},   {0x1000, 0x109F},   {0x1780, 0x17FF},
      {0x19E0, 0x19FF},   {0x2E80, 0x2FDF},   {0x3005, 0x3007},   {0x3021, 0x3029},
      {0x3031, 0x3035},   {0x3038, 0x303C},   {0x3040, 0x30FF},   {0x31F0, 0x31FF},
      {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xF900, 0xFAFF},   {0xFF66, 0xFF9F},
      {0x20000, 0x3134F},
  };
  if (r < 0x0E00) return false;
  for (const Range& range : kRanges) {
    if (r >= range.first && r <= range.last) return true;
  }
  return false;
}

// The end of the run starting at from, and whether it holds a digit or a rune of a script
// written without spaces.
size_t runEnd(std::string_view s, size_t from, bool& digit) {
  size_t p = from;
  while (p < s.size()) {
    const text::Rune r = runeAt(s, p);
    if (wordRune(r.value)) {
      digit = digit || digitRune(r.value) || unspaced(r.value);
      p += r.size;
      continue;
    }
    // An apostrophe stays only between two letters.
    if (!apostrophe(r.value)) break;
    const text::Rune next = runeAt(s, p + r.size);
    if (next.size == 0 || !letterRune(next.value)) break;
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
    const text::Rune r = runeAt(s, p);
    if (r.value == '\\') {  // an escape: the backslash and the rune after it
      const text::Rune e = runeAt(s, p + r.size);
      if (e.value == 'N' || e.value == 'n') lineStart = true;
      p += r.size + e.size;
      before = 0;
      continue;
    }
    if (!wordRune(r.value)) {
      if (sentenceEnd(r.value) || (lineStart && dash(r.value))) start = true;
      if (r.value == '\n') lineStart = true;
      else if (r.value != ' ' && !text::IsSpace(r.value)) lineStart = false;
      before = r.value;
      p += r.size;
      continue;
    }
    bool digit = false;
    const size_t end = runEnd(s, p, digit);
    const text::Rune after = runeAt(s, end);
    if (!digit && !glue(before) && !glue(after.value)) out.push_back({s.substr(p, end - p), start});
    start = false;
    lineStart = false;
    before = 'a';  // a word rune: no glue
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
