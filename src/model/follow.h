// Keeping the reader's findings on their cues while a change removes, merges, splits or
// moves entries. A reader finding with an entry number (a block it could not use, a cue with
// a bad time) names the cue at that position when it was read, or the cue after the block;
// cues keep their source line (Entry::Line) through changes, which is how they are followed.
#pragma once

#include <cstdint>
#include <vector>

#include "model/model.h"

namespace lumora::model {

// The source line of each entry, in order: what FollowEntries needs of the document before.
std::vector<int64_t> EntryLines(const Document& doc);

// Renumbers doc.ParseIssues after a change from a document whose entries had the source
// lines `before`: a finding at entry e follows the cue that stood at e (or, when that cue is
// gone, the next one of those that remain); when none remains, it stands after the last
// entry, where the reader puts a block at the end of a file. A finding whose cue has no
// source line (made by hand) is left as it is. Nothing changes when the entries' lines are
// the same, in the same order.
void FollowEntries(const std::vector<int64_t>& before, Document& doc);

}  // namespace lumora::model
