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

std::vector<Span> tagSpans(std::string_view text) {
  // Every tag starts with "<": search from the next "<" and stop when none is left, which
  // spares the pattern the final search that would find nothing.
  std::vector<Span> out;
  const re2::StringPiece input(text.data(), text.size());
  re2::StringPiece m;
  size_t pos = text.find('<');
  while (pos != std::string_view::npos &&
         TagPattern().Match(input, pos, text.size(), re2::RE2::UNANCHORED, &m, 1)) {
    size_t start = static_cast<size_t>(m.data() - text.data());
    out.push_back({start, start + m.size()});
    pos = text.find('<', start + m.size());
  }
  return out;
}

std::vector<Span> tokenSpans(std::string_view text) {
  // One pass of plain comparisons (find_first_of would search the set for every byte).
  if (std::none_of(text.begin(), text.end(),
                   [](char c) { return c == '<' || c == '{' || c == '&' || c == '\\'; })) {
    return {};
  }
  return FindAll(TokenPattern(), text);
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
