#include "analyzer/analyzer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <re2/re2.h>

#include "markup/markup.h"
#include "text/unicode.h"

namespace lumora::analyzer {
namespace {

// Every finding the scanner makes, in the order one entry's checks run.
enum class Code {
  NegativeTime, NegativeDuration, ZeroDuration, ShortDuration, LongDuration, Empty,
  DuplicateTimestamp, Duplicate, Numbering, Ordering, LongLine, CPS, Tags, Overlap,
};

struct IssueRule {
  std::string_view code;
  std::string_view message;
};

constexpr std::array<IssueRule, 14> kRules{{
    {"negative_time", "Negative timestamp"},
    {"negative_duration", "End precedes start"},
    {"zero_duration", "Zero duration"},
    {"short_duration", "Duration under 500 ms"},
    {"long_duration", "Duration exceeds 10 seconds"},
    {"empty", "Empty subtitle"},
    {"duplicate_timestamp", "Duplicated timestamps"},
    {"duplicate", "Exact duplicate"},
    {"numbering", "SRT numbering is not sequential"},
    {"ordering", "Entry is out of chronological order"},
    {"long_line", "Line exceeds configured character limit"},
    {"cps", "Reading speed exceeds CPS threshold"},
    {"tags", "Unbalanced or unsupported formatting tags; review manually"},
    {"overlap", "Overlaps an earlier subtitle"},
}};

model::Issue makeIssue(Code c, size_t position) {
  const IssueRule& r = kRules[static_cast<size_t>(c)];
  return {std::string(r.code), static_cast<int64_t>(position) + 1, std::string(r.message),
          "warning"};
}

// Angle-bracket runs the tag pattern did not take, and override blocks. The pattern only
// names ASCII delimiters, so it is matched byte by byte.
const re2::RE2& plainPattern() {
  static const re2::RE2 re(R"(<[^>]*>|\{[^}]*\})", [] {
    re2::RE2::Options o;
    o.set_encoding(re2::RE2::Options::EncodingLatin1);
    o.set_log_errors(false);
    return o;
  }());
  return re;
}

struct PairHash {
  size_t operator()(const std::pair<int64_t, int64_t>& p) const noexcept {
    return std::hash<int64_t>()(p.first) * 1000003u ^ std::hash<int64_t>()(p.second);
  }
};

// Exact duplicates share start, end and text, so entries are first grouped by those; the
// duplicate key (which also covers the extra fields) is only built once a group has a second
// member. Within a group the keys form a set, so the whole is the set of all keys.
struct TimedText {
  int64_t start;
  int64_t end;
  std::string_view text;
  bool operator==(const TimedText&) const = default;
};

struct TimedTextHash {
  size_t operator()(const TimedText& k) const noexcept {
    return PairHash()({k.start, k.end}) * 31u ^ std::hash<std::string_view>()(k.text);
  }
};

struct duplicateGroup {
  size_t first = 0;                     // the group's first entry
  std::unordered_set<std::string> keys;  // filled from the second member on
};

// The state one scan carries from entry to entry.
struct scanState {
  const model::Document& doc;
  int64_t maxChars;
  double cps;
  std::unordered_set<std::pair<int64_t, int64_t>, PairHash> timestamps;
  std::unordered_map<TimedText, duplicateGroup, TimedTextHash> groups;
  std::vector<std::pair<int64_t, size_t>> intervals;  // start, position; ends kept in doc
  std::vector<model::Issue> out;
};

// Records the valid entry at p; true when an earlier valid entry had the same duplicate key.
bool seenBefore(scanState& st, size_t p) {
  const model::Entry& e = st.doc.Entries[p];
  auto [it, fresh] = st.groups.try_emplace(TimedText{e.Start, e.End, e.Text});
  duplicateGroup& g = it->second;
  if (fresh) {
    g.first = p;
    return false;
  }
  if (g.keys.empty()) g.keys.insert(model::DuplicateKey(st.doc.Entries[g.first], st.doc));
  return !g.keys.insert(model::DuplicateKey(e, st.doc)).second;
}

bool hasMarkupStart(std::string_view s) {
  return s.find('<') != std::string_view::npos || s.find('{') != std::string_view::npos;
}

// The plain-text pattern over a text whose tags are already stripped. What is left to remove
// needs a "{", or a "<" with a ">" after it.
std::string plainOf(std::string stripped) {
  const size_t lt = stripped.find('<');
  const bool angle = lt != std::string::npos && stripped.find('>', lt) != std::string::npos;
  if (!angle && stripped.find('{') == std::string::npos) return stripped;
  const std::string_view s = stripped;
  std::string out;
  out.reserve(s.size());
  size_t prevEnd = 0;
  for (const markup::Span& m : markup::FindAll(plainPattern(), s)) {
    out.append(s.substr(prevEnd, m.start - prevEnd));
    prevEnd = m.end;
  }
  out.append(s.substr(prevEnd));
  return out;
}

void checkDuration(int64_t d, size_t p, std::vector<model::Issue>& out) {
  if (d < 0) {
    out.push_back(makeIssue(Code::NegativeDuration, p));
  } else if (d == 0) {
    out.push_back(makeIssue(Code::ZeroDuration, p));
  } else if (d < 500) {
    out.push_back(makeIssue(Code::ShortDuration, p));
  } else if (d > 10000) {
    out.push_back(makeIssue(Code::LongDuration, p));
  }
}

// Code points of s as text::RuneCount counts them, with a quick answer for ASCII.
size_t chars(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii &= static_cast<unsigned char>(c) < 0x80;
  return ascii ? s.size() : text::RuneCount(s);
}

bool hasLongLine(std::string_view plain, int64_t maxChars) {
  size_t from = 0;
  while (true) {
    size_t nl = plain.find('\n', from);
    std::string_view line = plain.substr(from, nl == std::string_view::npos ? nl : nl - from);
    if (static_cast<int64_t>(chars(line)) > maxChars) return true;
    if (nl == std::string_view::npos) return false;
    from = nl + 1;
  }
}

bool tooFast(std::string_view plain, int64_t d, double threshold) {
  size_t n = chars(plain) - std::count(plain.begin(), plain.end(), '\n');
  double rate = static_cast<double>(n) * 1000.0 / static_cast<double>(d);
  return rate > threshold;
}

void checkText(scanState& st, const model::Entry& e, std::string_view plain, bool suspicious,
               size_t p, int64_t d) {
  if (p > 0 && e.Start < st.doc.Entries[p - 1].Start) {
    st.out.push_back(makeIssue(Code::Ordering, p));
  }
  if (hasLongLine(plain, st.maxChars)) st.out.push_back(makeIssue(Code::LongLine, p));
  if (d > 0 && tooFast(plain, d, st.cps)) st.out.push_back(makeIssue(Code::CPS, p));
  if (suspicious) st.out.push_back(makeIssue(Code::Tags, p));
}

void checkEntry(scanState& st, size_t p) {
  const model::Entry& e = st.doc.Entries[p];
  const int64_t d = e.End - e.Start;
  if (e.Start < 0 || e.End < 0) st.out.push_back(makeIssue(Code::NegativeTime, p));
  checkDuration(d, p, st.out);
  // The tags of the text are found once, for the plain text and for the tags check; a text
  // without "<" or "{" is its own plain text.
  const markup::Inspection in = markup::inspect(e.Text);
  std::string stripped;
  std::string_view plain = e.Text;
  if (hasMarkupStart(e.Text)) plain = stripped = plainOf(markup::StripHTML(e.Text, in));
  if (text::TrimSpace(plain).empty()) st.out.push_back(makeIssue(Code::Empty, p));
  if (!st.timestamps.insert({e.Start, e.End}).second) {
    st.out.push_back(makeIssue(Code::DuplicateTimestamp, p));
  }
  if (!e.Invalid && seenBefore(st, p)) {
    st.out.push_back(makeIssue(Code::Duplicate, p));
  }
  if (st.doc.Format == "srt" && e.Index != static_cast<int64_t>(p) + 1) {
    st.out.push_back(makeIssue(Code::Numbering, p));
  }
  checkText(st, e, plain, markup::Suspicious(e.Text, in), p, d);
  if (!e.Invalid && d > 0) st.intervals.emplace_back(e.Start, p);
}

// Reports every interval that starts before the latest end seen among intervals that start
// no later than it (document order breaks ties). The running end starts below every time,
// so a first interval with a negative start is not taken for an overlap.
void checkOverlaps(scanState& st) {
  std::stable_sort(st.intervals.begin(), st.intervals.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  int64_t maxEnd = std::numeric_limits<int64_t>::min();
  for (const auto& [start, p] : st.intervals) {
    if (start < maxEnd) st.out.push_back(makeIssue(Code::Overlap, p));
    maxEnd = std::max(maxEnd, st.doc.Entries[p].End);
  }
}

}  // namespace

std::string Plain(std::string_view text) {
  if (!hasMarkupStart(text)) return std::string(text);
  return plainOf(markup::StripHTML(text));
}

std::vector<model::Issue> Scan(const model::Document& doc, int64_t maxChars, double cps) {
  scanState st{doc, maxChars, cps, {}, {}, {}, doc.ParseIssues};
  st.timestamps.reserve(doc.Entries.size());
  st.groups.reserve(doc.Entries.size());
  st.intervals.reserve(doc.Entries.size());
  for (size_t p = 0; p < doc.Entries.size(); ++p) checkEntry(st, p);
  checkOverlaps(st);
  return std::move(st.out);
}

}  // namespace lumora::analyzer
