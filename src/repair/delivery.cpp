// The delivery text steps in their order, and the mojibake step (see delivery.h).
#include "repair/delivery.h"

#include "analyzer/mojibake.h"
#include "text/format.h"

namespace lumora::repair {

void UndoMojibake(model::Document& doc, Log& log) {
  for (size_t i = 0; i < doc.Entries.size(); ++i) {
    model::Entry& e = doc.Entries[i];
    if (e.Invalid) continue;
    if (auto t = analyzer::UndoMojibake(e.Text)) {
      e.Text = std::move(*t);
      log.push_back("Repaired mojibake " + text::Itoa(static_cast<int64_t>(i) + 1));
    }
  }
}

void DeliveryText(model::Document& doc, const Options& o, const profile::Profile* p, Log& log) {
  if (o.Mojibake) UndoMojibake(doc, log);
  if (o.HearingImpaired) RemoveHearingImpaired(doc, log);
  if (o.LineBreaks && p != nullptr) BreakLines(doc, *p, log);
}

}  // namespace lumora::repair
