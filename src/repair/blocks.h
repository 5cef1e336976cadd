// Unreadable blocks: the blocks the reader could not use (the "malformed" parse issues,
// with their text in Document::Blocks) are settled one at a time, by dropping the block or
// by turning it into a cue with times the user gives. Either way its issue goes, so the
// document can be written once no block remains. Blocks are numbered from 1 in file order.
// Pure functions on a document; change it only on success; thread-safe on distinct documents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/model.h"
#include "text/error.h"

namespace lumora::repair {

// One unreadable block as the user sees it.
struct BlockView {
  int64_t Number = 0;  // from 1
  int64_t Entry = 0;   // the position of the cue it stood before, from 1 (count + 1 at the end)
  int64_t Line = 0;    // where it starts in the file, from 1; 0 when not known
  std::string Message;
  std::string Text;
};

std::vector<BlockView> Blocks(const model::Document& doc);

// Removes block number n and its issue. Logs "Dropped unreadable block N (line L)".
// Fails with "no unreadable block N" when there is none.
Result<std::vector<std::string>> DropBlock(model::Document& doc, int64_t n);

// Puts a cue from start to end (ms) holding text where block n stood, then removes the block
// and its issue; the issues of later cues and blocks move one entry on, and every cue is
// numbered by its position, as after an inserted row. Fails with "no
// unreadable block N", "the cue needs a start of 0 or more and an end after it", or, for an
// ASS/SSA file without any cue, "no cue to take the event fields from".
// Logs "Turned unreadable block N into entry P".
Result<std::vector<std::string>> BlockToCue(model::Document& doc, int64_t n, int64_t start,
                                            int64_t end, std::string text);

}  // namespace lumora::repair
