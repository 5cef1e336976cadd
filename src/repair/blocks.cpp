#include "repair/blocks.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "format/format.h"
#include "text/format.h"

namespace lumora::repair {

namespace {

bool isBlock(const model::Issue& i) { return i.Code == "malformed"; }

// The place in ParseIssues of block number n, counting from 1.
std::optional<size_t> issueOf(const model::Document& doc, int64_t n) {
  int64_t seen = 0;
  for (size_t i = 0; i < doc.ParseIssues.size(); ++i) {
    if (isBlock(doc.ParseIssues[i]) && ++seen == n) return i;
  }
  return std::nullopt;
}

Error noBlock(int64_t n) { return Error{"no unreadable block " + text::Itoa(n)}; }

// Removes the issue at place i, which is block number n, with its text.
void forget(model::Document& doc, size_t i, int64_t n) {
  doc.ParseIssues.erase(doc.ParseIssues.begin() + static_cast<std::ptrdiff_t>(i));
  auto k = static_cast<size_t>(n - 1);
  if (k < doc.Blocks.size()) doc.Blocks.erase(doc.Blocks.begin() + static_cast<std::ptrdiff_t>(k));
}

// The raw values of a new cue: none for SRT, an empty identifier and settings for WebVTT,
// and for ASS/SSA those of the cue before it (or the first), as an inserted row takes them.
Result<model::Fields> newFields(const model::Document& doc, size_t at) {
  if (doc.Format == "vtt") return model::Fields{"", ""};
  if (!format::IsScript(doc.Format)) return model::Fields{};
  if (doc.Entries.empty()) return Fail("no cue to take the event fields from");
  return doc.Entries[at > 0 ? at - 1 : 0].Fields;
}

}  // namespace

std::vector<BlockView> Blocks(const model::Document& doc) {
  std::vector<BlockView> out;
  for (const model::Issue& i : doc.ParseIssues) {
    if (!isBlock(i)) continue;
    BlockView v{static_cast<int64_t>(out.size()) + 1, i.Entry, 0, std::string(i.Message), {}};
    if (out.size() < doc.Blocks.size()) {
      v.Line = doc.Blocks[out.size()].Line;
      v.Text = doc.Blocks[out.size()].Text;
    }
    out.push_back(std::move(v));
  }
  return out;
}

Result<std::vector<std::string>> DropBlock(model::Document& doc, int64_t n) {
  auto i = issueOf(doc, n);
  if (!i) return std::unexpected(noBlock(n));
  auto k = static_cast<size_t>(n - 1);
  int64_t line = k < doc.Blocks.size() ? doc.Blocks[k].Line : 0;
  forget(doc, *i, n);
  std::string log = "Dropped unreadable block " + text::Itoa(n);
  if (line > 0) log += " (line " + text::Itoa(line) + ")";
  return std::vector<std::string>{std::move(log)};
}

Result<std::vector<std::string>> BlockToCue(model::Document& doc, int64_t n, int64_t start,
                                            int64_t end, std::string text) {
  auto i = issueOf(doc, n);
  if (!i) return std::unexpected(noBlock(n));
  if (start < 0 || end <= start) return Fail("the cue needs a start of 0 or more and an end after it");
  const int64_t count = static_cast<int64_t>(doc.Entries.size());
  const auto at = static_cast<size_t>(std::clamp<int64_t>(doc.ParseIssues[*i].Entry - 1, 0, count));
  auto fields = newFields(doc, at);
  if (!fields) return std::unexpected(fields.error());
  const int64_t entry = static_cast<int64_t>(at) + 1;
  // Issues of the cues from here on, and blocks read after this one at the same place, now
  // stand one entry later.
  for (size_t j = 0; j < doc.ParseIssues.size(); ++j) {
    int64_t& e = doc.ParseIssues[j].Entry;
    if (j != *i && (e > entry || (e == entry && j > *i))) ++e;
  }
  model::Entry cue;
  cue.Start = start;
  cue.End = end;
  cue.Text = std::move(text);
  cue.Fields = std::move(*fields);
  auto k = static_cast<size_t>(n - 1);
  if (k < doc.Blocks.size()) cue.Line = doc.Blocks[k].Line;
  doc.Entries.insert(doc.Entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(cue));
  for (size_t p = 0; p < doc.Entries.size(); ++p) doc.Entries[p].Index = static_cast<int64_t>(p) + 1;
  forget(doc, *i, n);
  return std::vector<std::string>{"Turned unreadable block " + text::Itoa(n) + " into entry " +
                                  text::Itoa(entry)};
}

}  // namespace lumora::repair
