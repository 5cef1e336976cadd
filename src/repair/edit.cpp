#include "repair/edit.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "format/format.h"
#include "markup/editing.h"
#include "markup/markup.h"
#include "text/unicode.h"

namespace lumora::repair {
namespace {

using Entries = std::vector<model::Entry>;

bool isASS(const model::Document& doc) { return format::IsScript(doc.Format); }

// The entry's metadata only: its key with times and text blanked.
std::string metadataKey(model::Entry e, const model::Document& doc) {
  e.Start = 0;
  e.End = 0;
  e.Text.clear();
  return model::DuplicateKey(e, doc);
}

// Joins the selected entries into one; gapless asks that each start where the one before it
// ends. The joined entry ends at the latest end, so a cue overlapped whole loses no time.
Result<Entries> joined(const model::Document& doc, const Entries& sel, bool gapless) {
  if (sel.size() < 2) return Fail("select at least two entries");
  for (const model::Entry& e : sel) {
    if (!markup::MergeSafe(e.Text)) {
      return Fail(
          "stateful ASS overrides, implicit voice spans or karaoke timestamps cannot be "
          "safely merged; edit manually");
    }
  }
  const std::string first = metadataKey(sel[0], doc);
  std::string text = sel[0].Text;
  int64_t end = sel[0].End;
  for (size_t i = 1; i < sel.size(); ++i) {
    if (gapless && sel[i].Start != sel[i - 1].End) {
      return Fail(
          "merge requires consecutive timing without gaps or overlaps; edit timing "
          "explicitly first");
    }
    if (metadataKey(sel[i], doc) != first) {
      return Fail("incompatible cue positioning/style/settings metadata; merge refused");
    }
    text += "\n" + sel[i].Text;
    end = std::max(end, sel[i].End);
  }
  if (markup::Suspicious(text)) return Fail("formatting cannot be safely merged");
  model::Entry merged = sel[0];
  merged.End = end;
  merged.Text = std::move(text);
  return Entries{std::move(merged)};
}

Result<Entries> merge(const model::Document& doc, const Entries& sel) {
  return joined(doc, sel, true);
}

Result<Entries> join(const model::Document& doc, const Entries& sel) {
  return joined(doc, sel, false);
}

Result<Entries> split(const model::Document& doc, const Entries& sel) {
  if (sel.size() != 1) return Fail("select one entry to split");
  const model::Entry& e = sel[0];
  const int64_t unit = format::TimeOf(doc.Format) == format::TimeStyle::Centiseconds ? 10 : 1;
  if (e.Start % unit != 0 || e.End % unit != 0) {
    return Fail("ASS/SSA split requires centisecond-aligned timing");
  }
  const int64_t duration = e.End - e.Start;  // positive: editable checked it
  if (duration < 2 * unit) return Fail("duration is too short for two valid cues");
  auto halves = markup::Split(e.Text);
  if (!halves) return std::unexpected(halves.error());
  const int64_t at = e.Start + unit * ((duration / 2) / unit);
  model::Entry first = e;
  model::Entry second = e;
  first.End = at;
  first.Text = std::move(halves->first);
  second.Start = at;
  second.Text = std::move(halves->second);
  return Entries{std::move(first), std::move(second)};
}

struct Edit {
  std::string_view kind;
  Result<Entries> (*run)(const model::Document&, const Entries&);
};

constexpr std::array<Edit, 3> kEdits = {{{"merge", merge}, {"join", join}, {"split", split}}};

// The selected entries, after checking each position and then its entry.
Result<Entries> selection(const model::Document& doc, const std::vector<int64_t>& positions) {
  if (positions.empty()) return Fail("select entries");
  Entries sel;
  const auto size = static_cast<int64_t>(doc.Entries.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    int64_t p = positions[i];
    if (p < 0 || p >= size || (i > 0 && p != positions[i - 1] + 1)) {
      return Fail("select contiguous entries in order");
    }
    const model::Entry& e = doc.Entries[static_cast<size_t>(p)];
    if (auto ok = editable(e, doc); !ok) return std::unexpected(ok.error());
    sel.push_back(e);
  }
  return sel;
}

}  // namespace

Result<void> editable(const model::Entry& e, const model::Document& doc) {
  if (e.Invalid || e.Start < 0 || e.End <= e.Start) {
    return Fail("invalid cue or timing; correct it before editing");
  }
  if (text::TrimSpace(markup::StripHTML(e.Text)).empty()) {
    return Fail("empty cue cannot be split or merged");
  }
  if (markup::Suspicious(e.Text)) {
    return Fail("malformed or unsupported formatting; review before editing");
  }
  if (doc.Format == "vtt" && !e.Fields.empty() && !e.Fields[0].empty()) {
    return Fail("cue identifiers cannot be preserved by this operation; edit these cues manually");
  }
  if (isASS(doc) && e.Fields.size() != doc.EventFormat.size()) {
    return Fail("incomplete ASS/SSA metadata; edit manually");
  }
  return {};
}

// A join of one entry takes the entry after it too.
Result<std::vector<int64_t>> joinPositions(const model::Document& doc,
                                           std::vector<int64_t> positions) {
  if (positions.size() != 1) return positions;
  const int64_t p = positions[0];
  if (p >= 0 && p + 1 >= static_cast<int64_t>(doc.Entries.size())) {
    return Fail("no next entry to join with");
  }
  positions.push_back(p + 1);
  return positions;
}

Result<void> EditCues(model::Document& doc, const std::vector<int64_t>& given,
                      std::string_view kind) {
  auto widened = kind == "join" ? joinPositions(doc, given) : given;
  if (!widened) return std::unexpected(widened.error());
  const std::vector<int64_t>& positions = *widened;
  auto sel = selection(doc, positions);
  if (!sel) return std::unexpected(sel.error());
  const Edit* edit = nullptr;
  for (const Edit& e : kEdits) {
    if (e.kind == kind) edit = &e;
  }
  if (!edit) return Fail("unknown cue edit");
  auto made = edit->run(doc, *sel);
  if (!made) return std::unexpected(made.error());
  // Positions were checked to be contiguous and in range.
  auto first = doc.Entries.begin() + positions.front();
  auto last = doc.Entries.begin() + positions.back() + 1;
  auto at = doc.Entries.erase(first, last);
  doc.Entries.insert(at, std::make_move_iterator(made->begin()),
                     std::make_move_iterator(made->end()));
  return {};
}

}  // namespace lumora::repair
