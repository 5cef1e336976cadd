#include "markup/editing.h"

#include <algorithm>
#include <vector>

#include "markup/markup.h"
#include "markup/patterns.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::markup {
namespace {

constexpr std::string_view kWrapMarkup = "malformed or unsupported markup; review it before wrapping";
constexpr std::string_view kWrapWord = "a dialogue word exceeds the line limit";
constexpr std::string_view kSplitMarkup =
    "split requires balanced HTML/WebVTT formatting without ASS overrides";
constexpr std::string_view kSplitTags =
    "split of ruby, timestamp or line-break tags requires manual editing";
constexpr std::string_view kSplitWords = "entry needs at least two dialogue words";
constexpr std::string_view kSplitUnbalanced = "unbalanced formatting";
constexpr std::string_view kSplitUnsafe = "formatting cannot be safely split";

bool hasBrace(std::string_view s) {
  return s.find('{') != std::string_view::npos || s.find('}') != std::string_view::npos;
}

// The number of line breaks a gap holds: its "\n" after "\r\n" counts once; a gap with lone
// "\r" only is one break; a gap without either is none.
int64_t hardBreaks(std::string_view gap) {
  if (gap.find_first_of("\r\n") == std::string_view::npos) return 0;
  int64_t n = std::count(gap.begin(), gap.end(), '\n');
  return n == 0 ? 1 : n;
}

bool hasVisibleText(std::string_view s) { return Visible(text::TrimSpace(s)) > 0; }

}  // namespace

Result<std::string> Wrap(std::string_view text, int64_t maxChars, int64_t maxLines) {
  if (Suspicious(text)) return Fail(std::string(kWrapMarkup));
  const std::string_view lineBreak =
      text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::vector<Boundary> gaps = Boundaries(text);
  gaps.push_back({text.size(), text.size()});
  std::string out;
  int64_t width = 0;
  int64_t lines = 1;
  size_t prevEnd = 0;
  for (const Boundary& g : gaps) {
    std::string_view word = text.substr(prevEnd, g.start - prevEnd);
    int64_t f = Visible(word);
    if (f > maxChars) return Fail(std::string(kWrapWord));
    if (width > 0 && f > 0) {
      if (width + 1 + f > maxChars) {
        out.append(lineBreak);
        ++lines;
        width = 0;
      } else {
        out.push_back(' ');
        ++width;
      }
    }
    out.append(word);
    if (int64_t breaks = hardBreaks(text.substr(g.start, g.end - g.start)); breaks > 0) {
      for (int64_t k = 0; k < breaks; ++k) out.append(lineBreak);
      lines += breaks;
      width = 0;
    } else {
      width += f;
    }
    prevEnd = g.end;
  }
  if (lines > maxLines) {
    return Fail("needs " + text::Itoa(lines) + " lines; raise the max lines limit");
  }
  return out;
}

namespace {

// The index of the gap to cut at: the middle one of the gaps with visible text on both
// sides. Text before a gap only gains content as the gap moves right (gaps lie outside all
// tokens, so no token changes shape), and text after it only loses content; the candidates
// are therefore one run of consecutive gaps, found from both ends.
Result<size_t> middleGap(std::string_view text, const std::vector<Boundary>& gaps) {
  size_t lo = 0;
  while (lo < gaps.size() && !hasVisibleText(text.substr(0, gaps[lo].start))) ++lo;
  size_t hi = gaps.size();
  while (hi > lo && !hasVisibleText(text.substr(gaps[hi - 1].end))) --hi;
  if (lo >= hi || !hasVisibleText(text.substr(gaps[lo].end))) {
    return Fail(std::string(kSplitWords));
  }
  return lo + (hi - lo) / 2;
}

// Closes the spans still open at the end of first and reopens them in front of second.
Result<void> carrySpans(std::string& first, std::string& second) {
  std::vector<std::pair<std::string, std::string>> stack;  // tag text, name
  for (const Span& s : tagSpans(first)) {
    std::string_view whole = std::string_view(first).substr(s.start, s.end - s.start);
    TagInfo t = Tag(whole);
    if (t.isVoid) continue;
    if (t.closing) {
      if (stack.empty()) return Fail(std::string(kSplitUnbalanced));
      stack.pop_back();
      continue;
    }
    stack.emplace_back(std::string(whole), std::move(t.name));
  }
  std::string reopen;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) first += "</" + it->second + ">";
  for (const auto& open : stack) reopen += open.first;
  second.insert(0, reopen);
  return {};
}

}  // namespace

Result<Halves> Split(std::string_view text) {
  if (Suspicious(text) || hasBrace(text)) return Fail(std::string(kSplitMarkup));
  for (const Span& s : tagSpans(text)) {
    std::string name = Tag(text.substr(s.start, s.end - s.start)).name;
    if (name == "ruby" || name == "rt" || name == "timestamp" || name == "br") {
      return Fail(std::string(kSplitTags));
    }
  }
  std::vector<Boundary> gaps = Boundaries(text);
  Result<size_t> cut = middleGap(text, gaps);
  if (!cut) return std::unexpected(cut.error());
  Halves h{std::string(text::TrimSpace(text.substr(0, gaps[*cut].start))),
           std::string(text::TrimSpace(text.substr(gaps[*cut].end)))};
  if (Result<void> carried = carrySpans(h.first, h.second); !carried) {
    return std::unexpected(carried.error());
  }
  if (Suspicious(h.first) || Suspicious(h.second)) return Fail(std::string(kSplitUnsafe));
  return h;
}

bool MergeSafe(std::string_view text) {
  int64_t voices = 0;
  for (const Span& s : tagSpans(text)) {
    TagInfo t = Tag(text.substr(s.start, s.end - s.start));
    if (t.name == "timestamp") return false;
    if (t.name == "v") voices += t.closing ? -1 : 1;
  }
  return voices == 0 && !hasBrace(text) && !Suspicious(text);
}

}  // namespace lumora::markup
