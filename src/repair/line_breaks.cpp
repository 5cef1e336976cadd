// The delivery line-break step (see delivery.h). Words are the texts between the word gaps of
// markup::Boundaries, so no word and no markup token is ever cut, and widths are
// markup::Visible counts, as in markup::Wrap.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "analyzer/analyzer.h"
#include "markup/editing.h"
#include "markup/markup.h"
#include "repair/cue_lines.h"
#include "repair/delivery.h"
#include "text/format.h"

namespace lumora::repair {
namespace {

// A word: bytes [start, end) of the cue text and the characters a viewer sees of it.
struct Word {
  size_t start = 0;
  size_t end = 0;
  int64_t width = 0;
};

// The bytes of the white-space rune at s[i], or 0.
size_t spaceAt(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r') ? 1 : 0;
  const text::Rune r = text::DecodeRune(s, i);
  return text::IsSpace(r.value) ? static_cast<size_t>(r.size) : 0;
}

// The word gaps of a line without markup: its runs of white space.
std::vector<markup::Boundary> plainGaps(std::string_view line) {
  std::vector<markup::Boundary> gaps;
  for (size_t i = 0; i < line.size();) {
    size_t n = spaceAt(line, i);
    if (n == 0) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < line.size() && (n = spaceAt(line, i)) > 0) i += n;
    gaps.push_back({start, i});
  }
  return gaps;
}

// Appends the words of line, a view into text. A word no one sees (a markup token standing
// alone, such as an ASS override block) is kept with the word after it on its line, or with
// the one before it at the line's end.
void addWords(std::string_view text, std::string_view line, std::vector<Word>& words) {
  const auto base = static_cast<size_t>(line.data() - text.data());
  const bool tagged = MayHoldMarkup(line);
  std::vector<markup::Boundary> gaps = tagged ? markup::Boundaries(line) : plainGaps(line);
  gaps.push_back({line.size(), line.size()});
  const size_t first = words.size();
  std::optional<size_t> glue;  // where unseen pieces waiting for a word begin
  size_t from = 0;
  for (const markup::Boundary& g : gaps) {
    std::string_view piece = line.substr(from, g.start - from);
    const size_t at = from;
    from = g.end;
    if (piece.empty()) continue;
    const int64_t width = tagged ? Width(piece) : static_cast<int64_t>(text::RuneCount(piece));
    if (width == 0) {
      if (!glue) glue = at;
      continue;
    }
    words.push_back({base + glue.value_or(at), base + at + piece.size(), width});
    glue.reset();
  }
  if (!glue) return;
  if (words.size() > first) words.back().end = base + line.size();
  else words.push_back({base + *glue, base + line.size(), 0});
}

// The words of a cue and where each line's words begin (a last item holds the count).
struct Layout {
  std::vector<Word> words;
  std::vector<size_t> lineStart;
  size_t lines() const { return lineStart.size() - 1; }
  // The width of line l as its words with one space between them.
  int64_t width(size_t l) const {
    int64_t w = 0;
    for (size_t k = lineStart[l]; k < lineStart[l + 1]; ++k) w += (k > lineStart[l]) + words[k].width;
    return w;
  }
};

Layout layoutOf(std::string_view text, const std::vector<std::string_view>& lines) {
  Layout l;
  for (std::string_view line : lines) {
    l.lineStart.push_back(l.words.size());
    addWords(text, line, l.words);
  }
  l.lineStart.push_back(l.words.size());
  return l;
}

// Lines starting with a dash are two speakers' lines: each stays a line of its own.
bool dialogue(std::string_view text, const Layout& l) {
  for (size_t line = 0; line < l.lines(); ++line) {
    if (l.lineStart[line] == l.lineStart[line + 1]) continue;
    const Word& w = l.words[l.lineStart[line]];
    std::string_view first = text.substr(w.start, w.end - w.start);
    if (MayHoldMarkup(first) ? analyzer::Plain(first).starts_with('-') : first.starts_with('-')) {
      return true;
    }
  }
  return false;
}

// Widths of words[0, k) for every k, spaces between words counted.
std::vector<int64_t> prefixWidths(const std::vector<Word>& words) {
  std::vector<int64_t> w(words.size() + 1, 0);
  for (size_t k = 0; k < words.size(); ++k) w[k + 1] = w[k] + (k > 0 ? 1 : 0) + words[k].width;
  return w;
}

std::string joined(std::string_view text, const std::vector<Word>& words, size_t from, size_t to) {
  std::string out;
  for (size_t k = from; k < to; ++k) {
    if (k > from) out.push_back(' ');
    out.append(text.substr(words[k].start, words[k].end - words[k].start));
  }
  return out;
}

// Whether of two line widths the shorter is under half the longer.
bool lopsided(int64_t a, int64_t b) { return 2 * std::min(a, b) < std::max(a, b); }

// The word to start the bottom line at, both lines within maxChars: the most even cut with
// the bottom line the longer, unless only a cut with the top line the longer avoids a
// lopsided pair. None when no cut fits.
std::optional<size_t> bestCut(const std::vector<Word>& words, int64_t maxChars) {
  const std::vector<int64_t> w = prefixWidths(words);
  const int64_t total = w.back();
  auto bottomOf = [&](size_t k) { return total - w[k] - 1; };
  std::optional<size_t> low, high;  // the best cuts with the bottom line longer, and shorter
  for (size_t k = 1; k < words.size(); ++k) {
    const int64_t top = w[k], bottom = bottomOf(k);
    if (top > maxChars || bottom > maxChars) continue;
    std::optional<size_t>& best = top <= bottom ? low : high;
    if (!best || std::llabs(top - bottom) < std::llabs(w[*best] - bottomOf(*best))) best = k;
  }
  if (low && (!high || !lopsided(w[*low], bottomOf(*low)))) return low;
  if (high && !lopsided(w[*high], bottomOf(*high))) return high;
  return low ? low : high;
}

// Two lines where the shorter is under half the longer.
bool unbalanced(const Layout& l) { return l.lines() == 2 && lopsided(l.width(0), l.width(1)); }

bool overLimits(const Layout& l, int64_t maxChars, int64_t maxLines) {
  if (static_cast<int64_t>(l.lines()) > maxLines) return true;
  for (size_t line = 0; line < l.lines(); ++line) {
    if (l.width(line) > maxChars) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> BrokenLines(const std::string& text, int64_t maxChars, int64_t maxLines) {
  const std::string_view lineBreak = LineBreakOf(text);
  const bool oneLine = text.find(lineBreak) == std::string::npos;
  // Most cues are one line of plain text within the limit.
  if (oneLine && !MayHoldMarkup(text) &&
      static_cast<int64_t>(text::RuneCount(text::TrimSpace(text))) <= maxChars) {
    return std::nullopt;
  }
  if (MayHoldMarkup(text) && markup::Suspicious(text)) return std::nullopt;
  const Layout l = layoutOf(text, LineViews(text, lineBreak));
  const std::vector<Word>& words = l.words;
  if (words.empty() || (l.lines() >= 2 && dialogue(text, l))) return std::nullopt;
  const size_t n = words.size();
  const int64_t total = prefixWidths(words).back();
  if (total <= maxChars) {
    if (oneLine) return std::nullopt;
    return joined(text, words, 0, n);
  }
  const bool over = overLimits(l, maxChars, maxLines);
  if (!over && !unbalanced(l)) return std::nullopt;
  if (maxLines >= 2) {
    if (auto cut = bestCut(words, maxChars)) {
      if (!over && l.lines() == 2 && *cut == l.lineStart[1]) return std::nullopt;  // the best
      return joined(text, words, 0, *cut) + std::string(lineBreak) + joined(text, words, *cut, n);
    }
  }
  // More than two lines: the wrapping rule fills each line in turn.
  if (maxLines > 2 && lineBreak != "\\N") {
    auto wrapped = markup::Wrap(joined(text, words, 0, n), maxChars, maxLines);
    if (wrapped) return *wrapped;
  }
  return std::nullopt;
}

void BreakLines(model::Document& doc, const profile::Profile& p, Log& log) {
  if (!p.applies(profile::kLineLength) || p.maxChars.value < 1) return;
  const auto maxChars = static_cast<int64_t>(p.maxChars.value);
  const auto maxLines =
      p.applies(profile::kLines) ? static_cast<int64_t>(p.maxLines.value) : int64_t{2};
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    model::Entry& e = doc.Entries[i];
    if (e.Invalid) continue;
    std::optional<std::string> broken = BrokenLines(e.Text, maxChars, maxLines);
    if (!broken || *broken == e.Text) continue;
    std::string& t = *broken;
    const bool joinedUp = t.find(LineBreakOf(e.Text)) == std::string::npos;
    log.push_back(std::string(joinedUp ? "Joined lines " : "Re-broke lines ") +
                  text::Itoa(static_cast<int64_t>(i) + 1));
    e.Text = std::move(t);
  }
}

}  // namespace lumora::repair
