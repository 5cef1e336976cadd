// The SCC reader (Scenarist Closed Captions: CEA-608 byte pairs under 29.97 time codes,
// drop-frame "HH:MM:SS;FF" or non-drop "HH:MM:SS:FF"). Only caption channel 1 is read; the
// decoder runs pop-on (RCL ... EOC), roll-up (RU2-RU4, CR) and paint-on (RDC) captions
// with preamble address codes, mid-row codes, tab offsets, backspace, delete to end of row,
// erase codes and the special and extended characters; a control code sent twice in a row
// counts once. Each word is one frame after the one before it.
//
// A cue is what the screen shows between two changes: a pop-on caption from its EOC to
// the next EOC or EDM; for roll-up and paint-on, the rows on screen from the first
// character written since the last CR, EDM or EOC. Italics, underline and colours become
// <i>, <u> and <font color>; captions in the top half of the screen get {\an8}. Each cue's
// Fields hold its rows as "ROW:COLUMN" of each line's first character, joined by spaces.
//
// Bytes with broken parity are left out with a warning; unknown control codes are
// warnings; a line that is not a time code and words is a "malformed" error. Internal to
// the parser.
#pragma once

#include <optional>
#include <string_view>

#include "model/model.h"
#include "text/error.h"

namespace lumora::parser {

// Appends the cues and reading issues of the SCC text to doc. Fails when the first line is
// not the "Scenarist_SCC V1.0" header.
std::optional<Error> parseSCC(model::Document& doc, std::string_view text);


// The frame a time code counts from 00:00:00;00 (drop-frame when drop is set), or nothing
// when it is not a time code.
std::optional<int64_t> sccFrame(std::string_view code, bool& drop);

}  // namespace lumora::parser
