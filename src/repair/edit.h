// Cue editing: merging adjacent cues into one, or splitting one cue into two, refused
// whenever the result could lose timing, metadata or formatting. Changes doc.Entries in
// place only on success; entries are not renumbered (both halves of a split keep the
// Index). Pure functions; thread-safe on distinct documents.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "text/error.h"

namespace lumora::repair {

// positions: 0-based, contiguous and ascending; kind: "merge", "join" or "split". The
// selection is checked first (each position, then its entry through editable), then the
// kind, then the rules of the edit. "join" is merge across any gap or overlap: one entry from
// the first start to the latest end, the texts joined as merge joins them (same metadata and
// markup rules); a join of one position takes the entry after it too, and fails with "no next
// entry to join with" on the last one.
Result<void> EditCues(model::Document& doc, const std::vector<int64_t>& positions,
                      std::string_view kind);

// The common gate: valid timing (not Invalid, Start >= 0, End > Start), visible text,
// sound markup, no WebVTT cue identifier, and for ASS/SSA one field per event column.
Result<void> editable(const model::Entry& entry, const model::Document& doc);

}  // namespace lumora::repair
