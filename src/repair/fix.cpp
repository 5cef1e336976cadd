#include "repair/fix.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "analyzer/analyzer.h"
#include "markup/markup.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::repair {
namespace {

using Log = std::vector<std::string>;
constexpr size_t npos = std::string_view::npos;

// Appends line with every run of spaces and tabs made one space.
void appendSqueezed(std::string& out, std::string_view line) {
  bool inRun = false;
  for (char c : line) {
    bool blank = c == ' ' || c == '\t';
    if (!blank)
      out.push_back(c);
    else if (!inRun)
      out.push_back(' ');
    inRun = blank;
  }
}

// Plain and Clean only remove markup, which needs "<" or "{"; texts without either are
// their own result, which spares the pattern walk for most cues.
bool mayHoldMarkup(std::string_view t) { return t.find_first_of("<{") != npos; }

bool emptyCue(const std::string& t) {
  if (!mayHoldMarkup(t)) return text::TrimSpace(t).empty();
  return text::TrimSpace(analyzer::Plain(t)).empty();
}

std::string numbered(std::string_view what, size_t pos) {
  return std::string(what) + " " + text::Itoa(static_cast<int64_t>(pos) + 1);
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
// Keys are grouped by hash through one sort instead of a node-based set: the same answer
// with far fewer scattered memory accesses on large documents.
void markRepeats(const model::Document& doc, std::vector<Verdict>& v) {
  std::vector<std::string> keys(v.size());
  std::vector<std::pair<size_t, size_t>> order;  // (hash of key, position)
  order.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != kKeep || doc.Entries[i].Invalid) continue;
    keys[i] = model::DuplicateKey(doc.Entries[i], doc);
    order.emplace_back(std::hash<std::string>{}(keys[i]), i);
  }
  std::sort(order.begin(), order.end());
  std::vector<size_t> firsts;  // positions of the distinct keys within one run of a hash
  for (size_t r = 0; r < order.size(); ++r) {
    if (r == 0 || order[r].first != order[r - 1].first) firsts.clear();
    const std::string& key = keys[order[r].second];
    bool seen = std::any_of(firsts.begin(), firsts.end(), [&](size_t f) { return keys[f] == key; });
    if (seen)
      v[order[r].second] = kRepeat;
    else
      firsts.push_back(order[r].second);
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

std::vector<std::string> Fix(model::Document& doc, const Options& options) {
  Log log;
  if (options.Empty || options.Duplicates || options.Spacing || options.Tags) {
    entryPass(doc, options, log);
  }
  if (options.Order) {
    std::stable_sort(
        doc.Entries.begin(), doc.Entries.end(),
        [](const model::Entry& a, const model::Entry& b) { return a.Start < b.Start; });
    log.push_back("Sorted entries chronologically");
  }
  if (options.Duration) inventEnds(doc.Entries, log);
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
