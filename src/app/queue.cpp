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

bool App::settled(const session::File& f, Need need) const {
  if (need == Need::kDocument) return f.Scan.Of(f.Doc);
  return f.Scan.CurrentFor(f.Doc, limitsOf(prefs));
}

void App::settle(const std::string& path, Need need) {
  for (;;) {
    session::DocPtr doc;
    settings::Settings limits;
    {
      std::lock_guard lock(mu);
      auto it = files.find(path);
      if (it == files.end() || settled(it->second, need)) return;
      doc = it->second.Doc;
      limits = prefs;
    }
    auto issues = analyzer::Scan(*doc, limits.MaxChars, limits.CPS);
    std::lock_guard lock(mu);
    auto it = files.find(path);
    if (it == files.end()) return;
    // Kept only while the file still holds the document scanned; else scanned again.
    it->second.SetIssues(doc, std::move(issues), limitsOf(limits));
  }
}

std::vector<Summary> App::Queue() {
  std::lock_guard lock(mu);
  std::vector<Summary> rows;
  rows.reserve(order.size());
  for (const std::string& path : order) rows.push_back(summarise(path, files.at(path)));
  return rows;
}

Result<View> App::GetFile(const std::string& path, int64_t pageNumber) {
  for (;;) {
    {
      std::lock_guard lock(mu);
      auto it = files.find(path);
      if (it == files.end()) return Fail("file is not in the queue");
      if (settled(it->second, Need::kDocument)) {
        View v = pageOf(it->second, pageNumber);
        v.Report = it->second.Report;
        return v;
      }
    }
    settle(path, Need::kDocument);
  }
}

Result<std::string> App::GetFileText(const std::string& path, int64_t pageNumber) {
  View v;
  std::shared_ptr<const std::string> report;
  for (bool taken = false; !taken;) {
    {
      std::lock_guard lock(mu);
      auto it = files.find(path);
      if (it == files.end()) return Fail("file is not in the queue");
      const session::File& f = it->second;
      taken = settled(f, Need::kDocument);
      if (taken) {
        v = pageOf(f, pageNumber);
        if (reportText.text && reportText.path == path && reportText.report == f.Report) {
          report = reportText.text;
        } else {
          v.Report = f.Report;
        }
      }
    }
    if (!taken) settle(path, Need::kDocument);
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
  std::vector<std::string> paths;
  {
    std::lock_guard lock(mu);
    if (busy) return Fail(std::string(kWaitForJob));
    for (const auto& [key, file] : files) {
      if (path.empty() || key == path) paths.push_back(key);
    }
  }
  // A rescan of issues current for the settings would find the same issues again.
  for (const std::string& p : paths) settle(p, Need::kLimits);
  return {};
}

}  // namespace lumora::app
