#include "repair/fix.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <utility>

#include "analyzer/analyzer.h"
#include "markup/markup.h"
#include "text/format.h"
#include "text/unicode.h"

namespace lumora::repair {
namespace {

using Log = std::vector<std::string>;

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
  if (o.Tags) {
    std::string t = markup::Clean(e.Text);
    if (t != e.Text) {
      log.push_back(numbered("Removed unbalanced/unsupported HTML delimiters", pos));
      e.Text = std::move(t);
    }
  }
}

// Step 1: drops empty and duplicate entries, tidies the text of the others.
void entryPass(model::Document& doc, const Options& o, Log& log) {
  std::vector<model::Entry> kept;
  kept.reserve(doc.Entries.size());
  std::unordered_set<std::string> keys;
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    model::Entry& e = doc.Entries[i];
    if (o.Empty && !e.Invalid && text::TrimSpace(analyzer::Plain(e.Text)).empty()) {
      log.push_back(numbered("Removed empty entry", i));
      continue;
    }
    if (o.Duplicates && !e.Invalid) {
      // The key is taken before the spacing and tag repairs change the text.
      bool seen = !keys.insert(model::DuplicateKey(e, doc)).second;
      if (seen) {
        log.push_back(numbered("Removed duplicate", i));
        continue;
      }
    }
    tidy(e, o, i, log);
    kept.push_back(std::move(e));
  }
  doc.Entries = std::move(kept);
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
  std::vector<std::string> kept;
  for (const std::string& raw : text::Split(input, "\n")) {
    std::string_view line = text::TrimSpace(raw);
    std::string squeezed;
    squeezed.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      bool blank = line[i] == ' ' || line[i] == '\t';
      if (!blank)
        squeezed.push_back(line[i]);
      else if (squeezed.empty() || squeezed.back() != ' ')
        squeezed.push_back(' ');
    }
    if (squeezed.empty() && !kept.empty() && kept.back().empty()) continue;
    kept.push_back(std::move(squeezed));
  }
  return std::string(text::TrimSpace(text::Join(kept, "\n")));
}

}  // namespace lumora::repair
