/*
 * Renumbers findings by way of source lines, since positions shift when entries change. EntryLines
 * must run before the change, and its list is then passed to FollowEntries together with the
 * changed document.
 */
#include "model/follow.h"

#include <unordered_map>

namespace lumora::model {

std::vector<int64_t> EntryLines(const Document& doc) {
  std::vector<int64_t> lines;
  lines.reserve(doc.Entries.size());
  for (const Entry& e : doc.Entries) lines.push_back(e.Line);
  return lines;
}

namespace {

bool sameLines(const std::vector<int64_t>& before, const std::vector<Entry>& now) {
  if (before.size() != now.size()) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    if (before[i] != now[i].Line) return false;
  }
  return true;
}

bool anyFinding(const std::vector<Issue>& issues) {
  for (const Issue& i : issues) {
    if (i.Entry > 0) return true;
  }
  return false;
}

}  // namespace

void FollowEntries(const std::vector<int64_t>& before, Document& doc) {
  if (!anyFinding(doc.ParseIssues) || sameLines(before, doc.Entries)) return;
  // Where each source line stands now, from 1 (the first cue of a line, when a split made
  // two of it).
  std::unordered_map<int64_t, int64_t> now;
  now.reserve(doc.Entries.size());
  for (size_t p = 0; p < doc.Entries.size(); ++p) {
    // emplace keeps the first position stored for a line, and cues without a source line never
    // enter the map.
    if (doc.Entries[p].Line > 0) now.emplace(doc.Entries[p].Line, static_cast<int64_t>(p) + 1);
  }
  const auto after = static_cast<int64_t>(doc.Entries.size()) + 1;
  for (Issue& issue : doc.ParseIssues) {
    if (issue.Entry <= 0) continue;
    auto k = static_cast<size_t>(issue.Entry - 1);
    if (k < before.size() && before[k] == 0) continue;
    int64_t to = after;
    for (; k < before.size(); ++k) {
      auto found = before[k] > 0 ? now.find(before[k]) : now.end();
      if (found != now.end()) {
        to = found->second;
        break;
      }
    }
    issue.Entry = to;
  }
}

}  // namespace lumora::model
