#include "repair/fix.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "analyzer/analyzer.h"
#include "markup/markup.h"
#include "model/cue_key.h"
#include "repair/delivery.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::repair {
namespace {

constexpr size_t npos = std::string_view::npos;

bool blank(char c) { return c == ' ' || c == '\t'; }

// Appends line with every run of spaces and tabs made one space; the bytes between runs are
// appended a stretch at a time.
void appendSqueezed(std::string& out, std::string_view line) {
  auto at = line.begin();
  while (at != line.end()) {
    auto run = std::find_if(at, line.end(), blank);
    out.append(at, run);
    if (run == line.end()) break;
    out.push_back(' ');
    at = std::find_if_not(run, line.end(), blank);
  }
}

// Plain and Clean only remove markup, which needs "<" or "{"; texts without either are
// their own result, which spares the pattern walk for most cues. (Two finds: find_first_of
// would search the set once for every byte.)
bool mayHoldMarkup(std::string_view t) { return t.find('<') != npos || t.find('{') != npos; }

bool emptyCue(const std::string& t) {
  if (!mayHoldMarkup(t)) return text::TrimSpace(t).empty();
  return text::TrimSpace(analyzer::Plain(t)).empty();
}

std::string numbered(std::string_view what, size_t pos) {
  const std::string n = text::Itoa(static_cast<int64_t>(pos) + 1);
  std::string line;
  line.reserve(what.size() + 1 + n.size());
  return line.append(what).append(" ").append(n);
}

// Spacing and tag repairs of one entry's text; pos is its position as received.
void tidy(model::Entry& e, const Options& o, size_t pos, Log& log) {
  if (o.Spacing) {
    std::string t = normalize(e.Text);
    if (t != e.Text) {
      log.push_back(numbered("Normalized spacing", pos));
      e.Text = std::move(t);
    }
  }
  if (o.Tags && mayHoldMarkup(e.Text)) {
    std::string t = markup::Clean(e.Text);
    if (t != e.Text) {
      log.push_back(numbered("Removed unbalanced/unsupported HTML delimiters", pos));
      e.Text = std::move(t);
    }
  }
}

enum Verdict : char { kKeep, kEmpty, kRepeat };

// Which entries the entry pass removes as empty.
std::vector<Verdict> emptyVerdicts(const model::Document& doc, const Options& o) {
  std::vector<Verdict> v(doc.Entries.size(), kKeep);
  if (!o.Empty) return v;
  for (size_t i = 0; i < v.size(); ++i) {
    const model::Entry& e = doc.Entries[i];
    if (!e.Invalid && emptyCue(e.Text)) v[i] = kEmpty;
  }
  return v;
}

// Marks as kRepeat every valid entry still kept whose key an earlier such entry has.
void markRepeats(const model::Document& doc, std::vector<Verdict>& v) {
  std::vector<bool> again = model::RepeatedKeys(
      doc, [&](size_t i) { return v[i] == kKeep && !doc.Entries[i].Invalid; });
  for (size_t i = 0; i < v.size(); ++i) {
    if (again[i]) v[i] = kRepeat;
  }
}

// Step 1: drops empty and duplicate entries, tidies the text of the others. Duplicate keys
// are taken from the text as received, before the spacing and tag repairs.
void entryPass(model::Document& doc, const Options& o, Log& log) {
  std::vector<Verdict> verdicts = emptyVerdicts(doc, o);
  if (o.Duplicates) markRepeats(doc, verdicts);
  // Kept entries move down in place; the tail left over is cut off at the end.
  size_t kept = 0;
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    if (verdicts[i] == kEmpty) {
      log.push_back(numbered("Removed empty entry", i));
    } else if (verdicts[i] == kRepeat) {
      log.push_back(numbered("Removed duplicate", i));
    } else {
      tidy(doc.Entries[i], o, i, log);
      if (kept != i) doc.Entries[kept] = std::move(doc.Entries[i]);
      ++kept;
    }
  }
  doc.Entries.erase(doc.Entries.begin() + static_cast<std::ptrdiff_t>(kept), doc.Entries.end());
}

int64_t plusSecond(int64_t t) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  return t > kMax - 1000 ? kMax : t + 1000;
}

// Step 3: an end for every valid entry whose end is not after its start.
void inventEnds(std::vector<model::Entry>& entries, Log& log) {
  for (size_t i = 0; i < entries.size(); ++i) {
    model::Entry& e = entries[i];
    if (e.Invalid || e.Start < 0 || e.End > e.Start) continue;
    int64_t limit = plusSecond(e.Start);
    int64_t end = limit;
    if (i + 1 < entries.size()) {
      int64_t next = entries[i + 1].Start;
      if (next > e.Start && next < limit) end = next;
    }
    e.End = end;
    log.push_back("Set entry " + text::Itoa(static_cast<int64_t>(i) + 1) + " end to " +
                  text::Itoa(end) + " ms (review timing)");
  }
}

// Step 8: the reader's findings that the file-level repairs have settled.
void dropSettledIssues(model::Document& doc, const Options& o) {
  std::erase_if(doc.ParseIssues, [&](const model::Issue& i) {
    return (o.RemoveBOM && i.Code == "bom") || (o.UTF8 && i.Code == "encoding") ||
           (o.LineEndings && i.Code == "line_endings");
  });
}

// Steps 4 to 7.
void fileLevel(model::Document& doc, const Options& o, Log& log) {
  if (o.Renumber) {
    for (size_t i = 0; i < doc.Entries.size(); ++i) {
      doc.Entries[i].Index = static_cast<int64_t>(i) + 1;
    }
    log.push_back("Renumbered entries");
  }
  if (o.LineEndings) {
    doc.LineEnding = "CRLF";
    log.push_back("Normalized line endings to CRLF");
  }
  if (o.UTF8) {
    doc.Encoding = "UTF-8";
    doc.OutputEncoding = "UTF-8";
    log.push_back("Converted encoding to UTF-8");
  }
  if (o.RemoveBOM) {
    doc.BOM = false;
    log.push_back("Removed BOM");
  }
}

}  // namespace

std::vector<std::string> Fix(model::Document& doc, const Options& options,
                             const profile::Profile* profile, const shots::Cuts* cuts) {
  Log log;
  if (options.Empty || options.Duplicates || options.Spacing || options.Tags) {
    entryPass(doc, options, log);
  }
  DeliveryText(doc, options, profile, log);
  if (options.Order) {
    // Most documents are in order already; checking is far cheaper than moving every entry.
    auto earlier = [](const model::Entry& a, const model::Entry& b) { return a.Start < b.Start; };
    if (!std::is_sorted(doc.Entries.begin(), doc.Entries.end(), earlier)) {
      std::stable_sort(doc.Entries.begin(), doc.Entries.end(), earlier);
    }
    log.push_back("Sorted entries chronologically");
  }
  if (options.Duration) inventEnds(doc.Entries, log);
  DeliveryTiming(doc, options, profile, log, cuts);
  fileLevel(doc, options, log);
  dropSettledIssues(doc, options);
  return log;
}

std::string normalize(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  bool taken = false;      // a line has been taken
  bool lastEmpty = false;  // the last line taken is empty
  for (size_t pos = 0;;) {
    size_t nl = input.find('\n', pos);
    std::string_view line = text::TrimSpace(input.substr(pos, nl == npos ? npos : nl - pos));
    if (!(line.empty() && taken && lastEmpty)) {
      if (taken) out.push_back('\n');
      appendSqueezed(out, line);
      taken = true;
      lastEmpty = line.empty();
    }
    if (nl == npos) break;
    pos = nl + 1;
  }
  std::string_view trimmed = text::TrimSpace(out);
  return trimmed.size() == out.size() ? out : std::string(trimmed);
}

}  // namespace lumora::repair
