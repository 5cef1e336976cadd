// The cues of a time range for the media pane, whatever page they are on (CuesInRange).
#include <utility>

#include "app/app.h"

namespace lumora::app {

App::CueIndex& App::cueIndexOf(const std::string& path, const session::File& f) {
  CueIndex& c = cueIndex_[path];
  if (c.doc.lock() != f.Doc) c = CueIndex{f.Doc, {}, nullptr, nullptr};
  // The issues are of this document (lockSettled); they change only with the limits.
  if (!c.flagged || !(c.scanned == f.Scan.Scanned())) {
    auto flagged = std::make_shared<std::vector<bool>>(f.Doc->Entries.size());
    for (const model::Issue& i : f.Report.Issues) {
      if (i.Entry >= 1 && static_cast<size_t>(i.Entry) <= flagged->size())
        (*flagged)[i.Entry - 1] = true;
    }
    c.flagged = std::move(flagged);
    c.scanned = f.Scan.Scanned();
  }
  return c;
}

Result<CueRange> App::CuesInRange(const std::string& path, int64_t start, int64_t end) {
  if (end < start) return Fail("invalid time range");
  session::DocPtr doc;
  std::shared_ptr<const model::CueOrder> order;
  std::shared_ptr<const std::vector<bool>> flagged;
  {
    auto lock = lockSettled(path);
    if (!lock) return std::unexpected(lock.error());
    const session::File& f = files_.at(path);
    CueIndex& c = cueIndexOf(path, f);
    doc = f.Doc;
    order = c.order;
    flagged = c.flagged;
  }
  // Sorted outside the lock, once per document; kept unless the file moved on meanwhile.
  if (!order) {
    order = std::make_shared<const model::CueOrder>(doc->Entries);
    std::lock_guard lock(mu_);
    auto it = cueIndex_.find(path);
    if (it != cueIndex_.end() && it->second.doc.lock() == doc && !it->second.order)
      it->second.order = order;
  }
  auto found = order->Overlapping(start, end, kCueRangeLimit);
  CueRange out;
  out.More = found.More;
  out.Cues.reserve(found.Positions.size());
  for (size_t p : found.Positions) {
    const model::Entry& e = doc->Entries[p];
    out.Cues.push_back(CueSpan{static_cast<int64_t>(p) + 1, e.Start, e.End, e.Text, (*flagged)[p]});
  }
  return out;
}

}  // namespace lumora::app
