// SCC output: pop-on captions on CEA-608 channel 1 at 29.97 frames a second. Each cue is
// loaded into the hidden caption memory (RCL, ENM, a preamble address code per row, tab
// offsets, the characters) in the frames before its start, so that its EOC falls on the
// cue's first frame; an EDM on its last frame takes it off unless the next caption replaces
// it there. A caption whose load does not fit before its start (cues too close together)
// shows as soon as its load ends.
//
// Text is at most 4 rows of 32 characters, re-flowed by the markup-safe wrapping where a
// line is longer; rows sit at the bottom, or at the top for {\an7}-{\an9}, each centred
// (left- or right-aligned for the corner positions), or where an SCC source had them
// (Fields). Italics, underline and the seven caption colours become preamble and mid-row
// codes; characters outside CEA-608's sets fail the export. Internal to convert.
#pragma once

#include "convert/writer.h"
#include "model/model.h"
#include "text/error.h"

namespace lumora::convert {

struct SCCOptions {
  bool dropFrame = true;  // "HH:MM:SS;FF" drop-frame time codes, else non-drop "HH:MM:SS:FF"
};

Result<void> writeSCC(Chunks& out, const model::Document& doc, const SCCOptions& options);

// The time code of frame n (29.97 frames a second from 00:00:00;00).
std::string sccTimeCode(int64_t frame, bool dropFrame);

}  // namespace lumora::convert
