// The EBU-STL reader (EBU Tech 3264): the GSI block's fields, then each subtitle's TTI
// blocks (extension blocks joined in order; comment and user-data blocks left out), timed
// in frames at the rate the disk format names (STL25.01, STL30.01; also 23, 24, 50).
//
// Text is decoded through the character code table the GSI names (ISO 6937, or ISO 8859-5
// to -8), and the GSI's own text fields through its code page (437, 850, 860, 863, 865).
// Italics and underline become <i> and <u>, teletext colours <font color>; the vertical
// position in the top half becomes {\an8}, left and right justification {\an1}/{\an3}.
//
// Kept for writing back: Header holds every GSI field as "key=value" (keys of
// model/stl_layout.h, trailing spaces removed); each cue's Fields are {vertical position,
// justification code, "double" when its text is double height}. Internal to the parser.
#pragma once

#include <optional>
#include <string_view>

#include "model/model.h"
#include "text/error.h"

namespace lumora::parser {

// Appends the cues and reading issues of the file's bytes to doc. Fails when the file is
// too short for a GSI block or names no STL disk format. Block counts that disagree with
// the file, unknown code pages and bad time codes are reading issues that name the field
// or block.
std::optional<Error> parseSTL(model::Document& doc, std::string_view bytes);


}  // namespace lumora::parser
