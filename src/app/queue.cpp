// Reading the queue: the rows of the queue list, one page of one file, and rescans.
#include <algorithm>

#include "analyzer/analyzer.h"
#include "app/app.h"
#include "app/internal.h"

namespace lumora::app {

namespace {

Summary summarise(const std::string& path, const session::File& file) {
  const model::Document& doc = *file.Doc;
  Summary s;
  s.Path = path;
  s.Name = path.substr(path.find_last_of('/') + 1);
  s.Format = doc.Format;
  s.Encoding = doc.Encoding;
  s.Count = static_cast<int64_t>(doc.Entries.size());
  if (!doc.Entries.empty()) {
    s.First = doc.Entries.front().Start;
    for (const model::Entry& e : doc.Entries) {
      s.First = std::min(s.First, e.Start);
      s.Last = std::max(s.Last, e.End);  // the running maximum starts at 0
    }
    s.Duration = s.Last - s.First;
  }
  s.Issues = static_cast<int64_t>(file.Report.Issues.size());
  s.Dirty = file.Dirty;
  s.Output = file.Report.Output;
  return s;
}

// The document without its entries, then the entries [from, to).
model::Document page(const model::Document& d, size_t from, size_t to) {
  model::Document out = model::Frame(d);
  out.Entries.assign(d.Entries.begin() + static_cast<std::ptrdiff_t>(from),
                     d.Entries.begin() + static_cast<std::ptrdiff_t>(to));
  return out;
}

// One page of a file's view, without the report.
View pageOf(const session::File& f, int64_t pageNumber) {
  auto count = static_cast<int64_t>(f.Doc->Entries.size());
  int64_t start = pageStart(pageNumber, count).value_or(0);
  int64_t end = std::min(start + kPageSize, count);
  return View{page(*f.Doc, static_cast<size_t>(start), static_cast<size_t>(end)), {}, f.Target,
              !f.Undo.empty(), !f.Redo.empty(), count};
}

}  // namespace

void rescan(session::File& f, const settings::Settings& prefs) {
  recordScan(f, analyzer::Scan(*f.Doc, prefs.MaxChars, prefs.CPS, profile::Find(prefs.Profile)),
             prefs);
}

void recordScan(session::File& f, std::vector<model::Issue> issues,
                const settings::Settings& prefs) {
  f.Report.Issues = std::move(issues);
  f.Report.FinalCount = static_cast<int64_t>(f.Doc->Entries.size());
  f.ScannedChars = prefs.MaxChars;
  f.ScannedCPS = prefs.CPS;
  f.ScannedProfile = prefs.Profile;
}

bool scannedWith(const session::File& f, const settings::Settings& prefs) {
  return f.ScannedChars == prefs.MaxChars && f.ScannedCPS == prefs.CPS &&
         f.ScannedProfile == prefs.Profile;
}

void ensureScanned(session::File& f, const settings::Settings& prefs) {
  if (!scanned(f)) rescan(f, prefs);
}

std::vector<Summary> App::Queue() {
  std::lock_guard lock(mu);
  std::vector<Summary> rows;
  rows.reserve(order.size());
  for (const std::string& path : order) rows.push_back(summarise(path, files.at(path)));
  return rows;
}

Result<View> App::GetFile(const std::string& path, int64_t pageNumber) {
  std::lock_guard lock(mu);
  auto it = files.find(path);
  if (it == files.end()) return Fail("file is not in the queue");
  ensureScanned(it->second, prefs);
  View v = pageOf(it->second, pageNumber);
  v.Report = it->second.Report;
  return v;
}

Result<std::string> App::GetFileText(const std::string& path, int64_t pageNumber) {
  View v;
  std::shared_ptr<const std::string> report;
  {
    std::lock_guard lock(mu);
    auto it = files.find(path);
    if (it == files.end()) return Fail("file is not in the queue");
    session::File& f = it->second;
    ensureScanned(f, prefs);
    v = pageOf(f, pageNumber);
    if (reportText.text && reportText.path == path && reportText.report == f.Report) {
      report = reportText.text;
    } else {
      v.Report = f.Report;
    }
  }
  if (!report) {
    // Written outside the lock; the stored pair is checked against the file on every use,
    // so a later store of an older report can never be taken for a newer one.
    report = std::make_shared<const std::string>(text::Dump(model::ToJSON(v.Report)));
    std::lock_guard lock(mu);
    reportText = ReportText{path, std::move(v.Report), report};
  }
  return ViewText(v, *report);
}

Result<void> App::Scan(const std::string& path) {
  std::lock_guard lock(mu);
  if (busy) return Fail(std::string(kWaitForJob));
  for (auto& [key, file] : files) {
    if (path.empty() || key == path) rescan(file, prefs);
  }
  return {};
}

}  // namespace lumora::app
