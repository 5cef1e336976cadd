#include "markup/patterns.h"

#include <algorithm>

#include "text/unicode.h"

namespace lumora::markup {

// The markup patterns only name ASCII delimiters, so they are matched byte by byte
// (Latin-1 mode): on valid UTF-8 this finds exactly what a UTF-8 engine finds, and a byte
// that is not valid UTF-8 counts as an ordinary character instead of stopping a match
// (RE2's UTF-8 classes never match invalid bytes). Leftmost-first, errors not logged.
re2::RE2::Options patternOptions() {
  re2::RE2::Options o;
  o.set_encoding(re2::RE2::Options::EncodingLatin1);
  o.set_longest_match(false);
  o.set_log_errors(false);
  return o;
}

const re2::RE2& TagPattern() {
  static const re2::RE2 re(R"(<(?:[^>"']|"[^"]*"|'[^']*')*>)", patternOptions());
  return re;
}

const re2::RE2& TokenPattern() {
  static const re2::RE2 re(
      R"(<(?:[^>"']|"[^"]*"|'[^']*')*>|\{[^}]*\}|&(?:#[0-9]+|#x[0-9a-fA-F]+|[a-zA-Z][a-zA-Z0-9]*);|\\[Nnh])",
      patternOptions());
  return re;
}

const re2::RE2& timestampPattern() {
  static const re2::RE2 re(R"(^(?:[0-9]+:)?[0-5][0-9]:[0-5][0-9]\.[0-9]{3}$)", patternOptions());
  return re;
}

namespace {

// The tag pattern's match that starts at or after the "<" at pos, when there is one.
bool matchTag(std::string_view text, size_t pos, Span& found) {
  const re2::StringPiece input(text.data(), text.size());
  re2::StringPiece m;
  if (!TagPattern().Match(input, pos, text.size(), re2::RE2::UNANCHORED, &m, 1)) return false;
  const auto start = static_cast<size_t>(m.data() - text.data());
  found = {start, start + m.size()};
  return true;
}

bool hasQuote(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c == '"' || c == '\''; });
}

// ASCII classes, byte by byte, as the Latin-1 patterns match them.
bool digit(char c) { return c >= '0' && c <= '9'; }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The end of the run of bytes of a class from text[i].
template <class Class>
size_t runEnd(std::string_view text, size_t i, Class in) {
  while (i < text.size() && in(text[i])) ++i;
  return i;
}

// The end of the character reference at text[pos] ("&"): &#DIGITS; or &#xHEX; or
// &NAME; with NAME a letter then letters and digits. 0 when there is none.
size_t referenceEnd(std::string_view text, size_t pos) {
  size_t i = pos + 1;
  size_t end = 0;
  if (i < text.size() && text[i] == '#') {
    end = runEnd(text, i + 1, digit);
    if (end == i + 1 && i + 1 < text.size() && text[i + 1] == 'x') {
      const size_t h = runEnd(text, i + 2, hex);
      end = h > i + 2 ? h : 0;
    } else if (end == i + 1) {
      end = 0;
    }
  } else if (i < text.size() && letter(text[i])) {
    end = runEnd(text, i + 1, [](char c) { return letter(c) || digit(c); });
  }
  return end != 0 && end < text.size() && text[end] == ';' ? end + 1 : 0;
}

// The end of the token the token pattern matches at text[pos], 0 when it matches none
// there. Each of its alternatives starts with a byte of its own, so at most one can match.
// A tag with a quote before its ">" is left to the pattern: quoted is set.
size_t tokenEnd(std::string_view text, size_t pos, bool& quoted) {
  switch (text[pos]) {
    case '<': {
      const size_t gt = text.find('>', pos + 1);
      if (gt == std::string_view::npos) return 0;
      quoted = hasQuote(text.substr(pos + 1, gt - pos - 1));
      return gt + 1;
    }
    case '{': {
      const size_t close = text.find('}', pos + 1);
      return close == std::string_view::npos ? 0 : close + 1;
    }
    case '&':
      return referenceEnd(text, pos);
    case '\\': {
      const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
      return next == 'N' || next == 'n' || next == 'h' ? pos + 2 : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

std::vector<Span> tagSpans(std::string_view text) {
  // Every tag starts with "<" and ends at a ">". From a "<" the pattern takes every byte
  // other than ">" and quotes, so when no quote comes before the next ">" the tag runs to
  // that ">", and when no ">" is left no tag is left either: the pattern only has to decide
  // tags with quotes in them.
  std::vector<Span> out;
  for (size_t pos = text.find('<'); pos != std::string_view::npos;) {
    const size_t gt = text.find('>', pos + 1);
    if (gt == std::string_view::npos) break;
    Span tag{pos, gt + 1};
    if (hasQuote(text.substr(pos + 1, gt - pos - 1)) && !matchTag(text, pos, tag)) break;
    out.push_back(tag);
    pos = text.find('<', tag.end);
  }
  return out;
}

std::vector<Span> tokenSpans(std::string_view text) {
  // The pattern's leftmost-first search, by plain comparisons: from each byte in turn, the
  // token starting there; after a token, from its end. Only tags with quotes need the
  // pattern itself.
  std::vector<Span> out;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c != '<' && c != '{' && c != '&' && c != '\\') continue;
    bool quoted = false;
    const size_t end = tokenEnd(text, pos, quoted);
    if (quoted) return FindAll(TokenPattern(), text);
    if (end == 0) continue;
    out.push_back({pos, end});
    pos = end - 1;
  }
  return out;
}

std::vector<Span> FindAll(const re2::RE2& re, std::string_view text) {
  std::vector<Span> out;
  size_t pos = 0;
  size_t prevEnd = std::string_view::npos;
  const re2::StringPiece input(text.data(), text.size());
  re2::StringPiece m;
  while (pos <= text.size() &&
         re.Match(input, pos, text.size(), re2::RE2::UNANCHORED, &m, 1)) {
    size_t start = static_cast<size_t>(m.data() - text.data());
    size_t end = start + m.size();
    if (m.empty()) {
      if (start != prevEnd) out.push_back({start, end});
      if (start >= text.size()) break;
      int step = text::DecodeRune(text, start).size;
      pos = start + static_cast<size_t>(step > 0 ? step : 1);
      continue;
    }
    out.push_back({start, end});
    pos = prevEnd = end;
  }
  return out;
}

}  // namespace lumora::markup
