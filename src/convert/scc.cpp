// SCC output: each cue becomes the words that load it, scheduled around its start and end
// frames, then written as time-coded lines.
#include "convert/scc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "markup/editing.h"
#include "markup/runs.h"
#include "text/cea608.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::convert {
namespace {

constexpr int kColumns = 32;
constexpr int kMaxRows = 4;
// Misc control codes of channel 1 (first byte 0x14).
constexpr uint8_t kRCL = 0x20, kEDM = 0x2C, kENM = 0x2E, kEOC = 0x2F;

uint8_t parity(uint8_t b) {
  b &= 0x7F;
  return __builtin_popcount(b) % 2 == 0 ? static_cast<uint8_t>(b | 0x80) : b;
}

uint16_t pair(uint8_t a, uint8_t b) { return static_cast<uint16_t>(parity(a) << 8 | parity(b)); }

// The caption colour of a tag's colour: 0 white (also for colours captions lack), 1 green,
// 2 blue, 3 cyan, 4 red, 5 yellow, 6 magenta.
uint8_t captionColor(std::string_view c) {
  static constexpr std::pair<std::string_view, uint8_t> kNames[] = {
      {"green", 1}, {"lime", 1}, {"#00ff00", 1}, {"#0f0", 1}, {"#008000", 1},
      {"blue", 2}, {"#0000ff", 2}, {"#00f", 2}, {"cyan", 3}, {"aqua", 3}, {"#00ffff", 3}, {"#0ff", 3},
      {"red", 4}, {"#ff0000", 4}, {"#f00", 4}, {"yellow", 5}, {"#ffff00", 5}, {"#ff0", 5},
      {"magenta", 6}, {"fuchsia", 6}, {"#ff00ff", 6}, {"#f0f", 6}};
  std::string s = text::ToLowerASCII(text::TrimSpace(c));
  for (const auto& [name, index] : kNames) {
    if (s == name) return index;
  }
  return 0;
}

// The attribute bits of a style in preamble and mid-row codes: colour << 1 (7 for italics)
// and the underline bit.
uint8_t attributes(const markup::RunStyle& s) {
  uint8_t color = s.italic ? 7 : captionColor(s.color);
  return static_cast<uint8_t>(color << 1 | (s.underline ? 1 : 0));
}

// The words of one caption row: a preamble address code, tab offsets, characters and
// mid-row codes. Control codes are sent twice and start a word of their own.
class RowWords {
 public:
  explicit RowWords(std::vector<uint16_t>& out) : out_(out) {}
  void control(uint8_t a, uint8_t b) {
    flush();
    out_.push_back(pair(a, b));
    out_.push_back(pair(a, b));
  }
  void byte(uint8_t b) {
    if (pending_) {
      out_.push_back(pair(*pending_, b));
      pending_.reset();
    } else {
      pending_ = b;
    }
  }
  void flush() {
    if (pending_) out_.push_back(pair(*pending_, 0));
    pending_.reset();
  }

 private:
  std::vector<uint16_t>& out_;
  std::optional<uint8_t> pending_;
};

// The preamble address code for row (1-15) at column 0 in a style, or at an indent (a
// multiple of 4) in white.
std::pair<uint8_t, uint8_t> preamble(int row, uint8_t attr, bool indent) {
  static constexpr uint8_t kFirst[16] = {0, 0x11, 0x11, 0x12, 0x12, 0x15, 0x15, 0x16,
                                         0x16, 0x17, 0x17, 0x10, 0x13, 0x13, 0x14, 0x14};
  bool second = row != 11 && (row == 2 || row == 4 || row == 6 || row == 8 || row == 10 ||
                              row == 13 || row == 15);
  uint8_t b2 = static_cast<uint8_t>(0x40 | (second ? 0x20 : 0) | (indent ? 0x10 : 0) | attr);
  return {kFirst[row], b2};
}

struct Line {
  std::vector<markup::Run> runs;
  int width = 0;  // cells, mid-row codes included
};

// A row's characters as codes; fails on a character CEA-608 cannot show.
Result<std::vector<text::Cea608Code>> codes(std::string_view s, size_t p) {
  std::vector<text::Cea608Code> out;
  for (size_t i = 0; i < s.size();) {
    text::Rune r = text::DecodeRune(s, i);
    i += static_cast<size_t>(r.size);
    char32_t c = r.value == U'\u2013' ? U'-' : r.value;  // en dash
    if (c == U'\u2026') {  // ellipsis
      for (int k = 0; k < 3; ++k) out.push_back({'.'});
      continue;
    }
    auto code = text::Cea608Encode(c);
    if (!code) {
      return Fail("entry " + text::Itoa(static_cast<int64_t>(p)) + ": " +
                  text::Quote(text::EncodeRune(r.value)) + " cannot be written in SCC (CEA-608)");
    }
    out.push_back(*code);
  }
  return out;
}

// The words of one row at (row, column): the style of the first run comes with the
// preamble (column 0) or as a mid-row code in the cell before the text.
Result<void> rowWords(std::vector<uint16_t>& out, const Line& line, int row, int column, size_t p) {
  RowWords w(out);
  markup::RunStyle plain;
  bool styledStart = !line.runs.empty() && attributes(line.runs[0].style) != 0;
  int cursor = styledStart && column > 0 ? column - 1 : column;
  if (styledStart && column == 0) {
    auto [a, b] = preamble(row, attributes(line.runs[0].style), false);
    w.control(a, b);
    plain = line.runs[0].style;
  } else {
    auto [a, b] = preamble(row, static_cast<uint8_t>(cursor / 4 << 1), true);
    w.control(a, b);
    if (cursor % 4 != 0) w.control(0x17, static_cast<uint8_t>(0x20 + cursor % 4));
  }
  markup::RunStyle current = plain;
  for (const markup::Run& run : line.runs) {
    std::string_view t = run.text;
    if (attributes(run.style) != attributes(current)) {
      w.control(0x11, static_cast<uint8_t>(0x20 + attributes(run.style)));
      current = run.style;
    }
    auto cs = codes(t, p);
    if (!cs) return std::unexpected(cs.error());
    for (const text::Cea608Code& c : *cs) {
      if (c.first == 0) {
        w.byte(c.standard);
        continue;
      }
      if (c.standard != 0) w.byte(c.standard);
      w.control(c.first, c.second);
    }
  }
  w.flush();
  return {};
}

// The runs of a row with the spaces that mid-row codes take over removed, and its width.
Line layout(const std::vector<markup::Run>& runs) {
  Line line;
  std::vector<markup::Run> in = runs;
  while (!in.empty() && text::TrimSpace(in.front().text).empty()) in.erase(in.begin());
  while (!in.empty() && text::TrimSpace(in.back().text).empty()) in.pop_back();
  if (!in.empty()) {
    in.front().text = std::string(text::TrimLeftSpace(in.front().text));
    in.back().text = std::string(text::TrimRightSpace(in.back().text));
  }
  // White space alone takes the style of the run before it, so that no run is left empty
  // when a mid-row code takes over its space.
  std::vector<markup::Run> merged;
  for (markup::Run& r : in) {
    if (!merged.empty() && text::TrimSpace(r.text).empty()) {
      merged.back().text += r.text;
    } else {
      merged.push_back(std::move(r));
    }
  }
  in = std::move(merged);
  for (size_t i = 0; i < in.size(); ++i) {
    markup::Run r = in[i];
    bool change = i > 0 ? attributes(r.style) != attributes(line.runs.back().style)
                        : attributes(r.style) != 0;
    if (change && i > 0) {
      // The code's cell stands for the space between the runs when there is one.
      std::string& before = line.runs.back().text;
      if (before.ends_with(' ')) {
        before.pop_back();
      } else if (r.text.starts_with(' ')) {
        r.text.erase(0, 1);
      }
      ++line.width;
    }
    line.width += static_cast<int>(text::RuneCount(r.text));
    line.runs.push_back(std::move(r));
  }
  return line;
}

Result<std::vector<Line>> lines(const model::Entry& e, size_t p, int& an) {
  markup::StyledLines styled = markup::Runs(e.Text);
  auto fits = [](const markup::StyledLines& s, std::vector<Line>& out) {
    out.clear();
    for (const auto& runs : s.lines) {
      Line l = layout(runs);
      if (l.width > kColumns) return false;
      if (l.width > 0) out.push_back(std::move(l));
    }
    return out.size() <= kMaxRows;
  };
  std::vector<Line> out;
  if (!fits(styled, out)) {
    auto wrapped = markup::Wrap(e.Text, kColumns - 2, kMaxRows);
    if (!wrapped || !fits(markup::Runs(*wrapped), out)) {
      return Fail("entry " + text::Itoa(static_cast<int64_t>(p)) +
                  " does not fit four rows of 32 characters" +
                  (wrapped ? "" : ": " + wrapped.error().message));
    }
  }
  an = styled.an;
  return out;
}

// Rows and columns kept from an SCC source ("ROW:COLUMN ..."), when they still fit.
bool keptPlaces(const model::Document& doc, const model::Entry& e, const std::vector<Line>& ls,
                std::vector<std::pair<int, int>>& places) {
  if (doc.Format != "scc" || e.Fields.empty()) return false;
  auto parts = text::Fields(e.Fields[0]);
  if (parts.size() != ls.size()) return false;
  places.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    int row = 0, col = 0;
    if (std::sscanf(parts[i].c_str(), "%d:%d", &row, &col) != 2) return false;
    if (row < 1 || row > 15 || col < 0 || col + ls[i].width > kColumns) return false;
    if (!places.empty() && row <= places.back().first) return false;
    places.emplace_back(row, col);
  }
  return true;
}

// The words that load cue p into the hidden memory.
Result<std::vector<uint16_t>> load(const model::Document& doc, const model::Entry& e, size_t p) {
  int an = 2;
  auto ls = lines(e, p, an);
  if (!ls) return std::unexpected(ls.error());
  std::vector<uint16_t> out{pair(0x14, kRCL), pair(0x14, kRCL), pair(0x14, kENM), pair(0x14, kENM)};
  std::vector<std::pair<int, int>> places;
  if (!keptPlaces(doc, e, *ls, places)) {
    int n = static_cast<int>(ls->size());
    int first = an >= 7 ? 2 : an >= 4 ? 8 - n / 2 : 16 - n;
    for (int i = 0; i < n; ++i) {
      int width = (*ls)[i].width;
      int column = an % 3 == 1 ? 0 : an % 3 == 0 ? kColumns - width : (kColumns - width) / 2;
      places.emplace_back(first + i, column);
    }
  }
  for (size_t i = 0; i < ls->size(); ++i) {
    if (auto ok = rowWords(out, (*ls)[i], places[i].first, places[i].second, p); !ok) {
      return std::unexpected(ok.error());
    }
  }
  return out;
}

int64_t frameOf(int64_t ms) { return std::llround(static_cast<double>(ms) * 30 / 1001); }

struct Placed {
  int64_t frame;
  uint16_t word;
  // EOC and EDM start a line of their own, under the time code of the frame they act on:
  // readers that time a whole line by its code (rather than a frame a word) then see the
  // caption change at that frame too.
  bool ownLine = false;
};

bool isControl(uint16_t w) {
  int first = (w >> 8) & 0x7F;
  return first >= 0x10 && first <= 0x1F;
}

// The load's words in units that must stay side by side: a doubled control code is one
// unit of two (a decoder counts the copy as a repeat only right after the first).
std::vector<int> units(const std::vector<uint16_t>& words) {
  std::vector<int> out;
  for (size_t i = 0; i < words.size();) {
    bool doubled = i + 1 < words.size() && isControl(words[i]) && words[i + 1] == words[i];
    out.push_back(doubled ? 2 : 1);
    i += doubled ? 2 : 1;
  }
  return out;
}

// Places the load of a caption in the frames of [lowest, start), as late as it fits,
// around the busy pair of frames (the previous caption's EDM), never parting a unit;
// returns the EOC's frame: start, or later when the load does not fit before it.
int64_t place(std::vector<Placed>& out, const std::vector<uint16_t>& words, int64_t lowest,
              int64_t start, int64_t busy) {
  auto clear = [busy](int64_t from, int64_t n) { return from + n <= busy || from >= busy + 2; };
  std::vector<int> sizes = units(words);
  std::vector<int64_t> at(sizes.size());
  int64_t pos = start;
  bool fits = true;
  for (size_t u = sizes.size(); u-- > 0 && fits;) {
    int64_t f = pos - sizes[u];
    while (!clear(f, sizes[u])) --f;
    at[u] = f;
    pos = f;
    fits = f >= lowest;
  }
  if (!fits) {  // forward from the first free frame; the caption shows late
    pos = lowest;
    for (size_t u = 0; u < sizes.size(); ++u) {
      while (!clear(pos, sizes[u])) ++pos;
      at[u] = pos;
      pos += sizes[u];
    }
  }
  size_t w = 0;
  for (size_t u = 0; u < sizes.size(); ++u) {
    for (int k = 0; k < sizes[u]; ++k) out.push_back({at[u] + k, words[w++]});
  }
  int64_t eoc = fits ? start : std::max(start, pos);
  while (!clear(eoc, 2)) ++eoc;
  return eoc;
}

void emit(std::string& out, std::vector<Placed>& words, bool drop) {
  std::stable_sort(words.begin(), words.end(),
                   [](const Placed& a, const Placed& b) { return a.frame < b.frame; });
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < words.size(); ++i) {
    bool first = words[i].ownLine && (i == 0 || words[i - 1].word != words[i].word);
    if (i == 0 || first || words[i].frame != words[i - 1].frame + 1) {
      if (i > 0) out += "\n\n";
      out += sccTimeCode(words[i].frame, drop);
      out += '\t';
    } else {
      out += ' ';
    }
    uint16_t w = words[i].word;
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(w >> shift) & 15];
  }
  if (!words.empty()) out += "\n\n";
  words.clear();
}

}  // namespace

std::string sccTimeCode(int64_t frame, bool dropFrame) {
  int64_t n = std::max<int64_t>(frame, 0);
  if (dropFrame) {
    // Two labels are skipped at every minute but each tenth: 17,982 frames in ten minutes.
    int64_t tens = n / 17982, rest = n % 17982;
    n += 18 * tens + (rest >= 2 ? 2 * ((rest - 2) / 1798) : 0);
  }
  std::string out;
  auto two = [&out](int64_t v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
  };
  two(n / 108000);
  out += ':';
  two(n / 1800 % 60);
  out += ':';
  two(n / 30 % 60);
  out += dropFrame ? ';' : ':';
  two(n % 30);
  return out;
}

Result<void> writeSCC(Chunks& chunks, const model::Document& doc, const SCCOptions& options) {
  std::string& out = chunks.text();
  out += "Scenarist_SCC V1.0\n\n";
  std::vector<Placed> words;
  int64_t lowest = 0, previousEnd = -10;
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    const model::Entry& e = doc.Entries[i];
    auto loading = load(doc, e, i + 1);
    if (!loading) return std::unexpected(loading.error());
    int64_t start = frameOf(e.Start), end = std::max(frameOf(e.End), start + 1);
    // The previous caption is erased at its end unless this one replaces it there.
    bool erase = i > 0 && previousEnd + 2 <= start;
    int64_t eoc = place(words, *loading, lowest, start, erase ? previousEnd : -10);
    if (erase) {
      words.push_back({previousEnd, pair(0x14, kEDM), true});
      words.push_back({previousEnd + 1, pair(0x14, kEDM), true});
    }
    words.push_back({eoc, pair(0x14, kEOC), true});
    words.push_back({eoc + 1, pair(0x14, kEOC), true});
    lowest = eoc + 2;
    previousEnd = std::max(end, lowest);
    emit(out, words, options.dropFrame);
    if (auto ok = chunks.Cut(); !ok) return ok;
  }
  if (!doc.Entries.empty()) {
    words.push_back({previousEnd, pair(0x14, kEDM), true});
    words.push_back({previousEnd + 1, pair(0x14, kEDM), true});
    emit(out, words, options.dropFrame);
  }
  return chunks.Finish();
}

Result<void> writeSCCCaptions(Chunks& out, std::string_view, const model::Document& doc,
                              const WriteOptions& options) {
  return writeSCC(out, doc, SCCOptions{!options.nonDropFrame});
}

}  // namespace lumora::convert
