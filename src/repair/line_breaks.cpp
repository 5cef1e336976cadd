// The delivery line-break step (see delivery.h). Words are the texts between the word gaps of
// markup::boundaries, so no word and no markup token is ever cut, and widths are
// markup::visible counts, as in markup::Wrap.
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

struct Word {
  std::string text;
  int64_t width = 0;
};

// The words of the lines in order. A word no one sees (a markup token standing alone, such
// as an ASS override block) is kept with the word after it.
std::vector<Word> wordsOf(const std::vector<std::string>& lines) {
  std::vector<Word> words;
  std::string pending;
  for (const std::string& line : lines) {
    size_t from = 0;
    std::vector<markup::boundary> gaps = markup::boundaries(line);
    gaps.push_back({line.size(), line.size()});
    for (const markup::boundary& g : gaps) {
      std::string_view piece = std::string_view(line).substr(from, g.start - from);
      from = g.end;
      if (piece.empty()) continue;
      const int64_t width = markup::visible(piece);
      if (width == 0) {
        pending.append(piece).push_back(' ');
        continue;
      }
      words.push_back({pending + std::string(piece), width});
      pending.clear();
    }
  }
  if (!pending.empty() && !words.empty()) words.back().text += " " + pending.substr(0, pending.size() - 1);
  return words;
}

// Lines starting with a dash are two speakers' lines: each stays a line of its own.
bool dialogue(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return text::TrimLeftSpace(analyzer::Plain(l)).starts_with('-');
  });
}

// Widths of words[0, k) for every k, spaces between words counted.
std::vector<int64_t> prefixWidths(const std::vector<Word>& words) {
  std::vector<int64_t> w(words.size() + 1, 0);
  for (size_t k = 0; k < words.size(); ++k) w[k + 1] = w[k] + (k > 0 ? 1 : 0) + words[k].width;
  return w;
}

std::string joined(const std::vector<Word>& words, size_t from, size_t to) {
  std::string out;
  for (size_t k = from; k < to; ++k) out.append(k > from ? " " : "").append(words[k].text);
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
bool unbalanced(const std::vector<std::string>& lines) {
  if (lines.size() != 2) return false;
  return lopsided(markup::visible(text::TrimSpace(lines[0])),
                  markup::visible(text::TrimSpace(lines[1])));
}

bool overLimits(const std::vector<std::string>& lines, int64_t maxChars, int64_t maxLines) {
  if (static_cast<int64_t>(lines.size()) > maxLines) return true;
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return markup::visible(text::TrimSpace(l)) > maxChars;
  });
}

size_t wordCount(const std::string& line) { return wordsOf({line}).size(); }

}  // namespace

std::string BrokenLines(const std::string& text, int64_t maxChars, int64_t maxLines) {
  const std::string_view lineBreak = LineBreakOf(text);
  const std::vector<std::string> lines = LinesOf(text, lineBreak);
  // Most cues are one line within the limit.
  if (lines.size() == 1 && markup::visible(text::TrimSpace(text)) <= maxChars) return text;
  if (markup::Suspicious(text)) return text;
  if (lines.size() >= 2 && dialogue(lines)) return text;
  const std::vector<Word> words = wordsOf(lines);
  if (words.empty()) return text;
  const int64_t total = prefixWidths(words).back();
  if (total <= maxChars) return lines.size() >= 2 ? joined(words, 0, words.size()) : text;
  if (!overLimits(lines, maxChars, maxLines) && !unbalanced(lines)) return text;
  if (maxLines >= 2) {
    if (auto cut = bestCut(words, maxChars)) {
      if (lines.size() == 2 && *cut == wordCount(lines[0]) && !overLimits(lines, maxChars, maxLines)) {
        return text;  // already the best two lines
      }
      return joined(words, 0, *cut) + std::string(lineBreak) + joined(words, *cut, words.size());
    }
  }
  // More than two lines: the wrapping rule fills each line in turn.
  if (maxLines > 2 && lineBreak != "\\N") {
    auto wrapped = markup::Wrap(joined(words, 0, words.size()), maxChars, maxLines);
    if (wrapped) return *wrapped;
  }
  return text;
}

void BreakLines(model::Document& doc, const profile::Profile& p, Log& log) {
  if (!p.applies(profile::kLineLength) || p.maxChars.value < 1) return;
  const auto maxChars = static_cast<int64_t>(p.maxChars.value);
  const auto maxLines =
      p.applies(profile::kLines) ? static_cast<int64_t>(p.maxLines.value) : int64_t{2};
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    model::Entry& e = doc.Entries[i];
    if (e.Invalid) continue;
    std::string t = BrokenLines(e.Text, maxChars, maxLines);
    if (t == e.Text) continue;
    const bool joinedUp = LinesOf(t, LineBreakOf(e.Text)).size() == 1;
    log.push_back(std::string(joinedUp ? "Joined lines " : "Re-broke lines ") +
                  text::Itoa(static_cast<int64_t>(i) + 1));
    e.Text = std::move(t);
  }
}

}  // namespace lumora::repair
