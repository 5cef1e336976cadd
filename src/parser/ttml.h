// The TTML reader (TTML1 and DFXP, IMSC 1.0.1 and 1.1 Text, EBU-TT-D, SMPTE-TT), through
// libxml2 with the network off, no entity substitution and no DTD loaded; a document whose
// DOCTYPE declares entities is refused before it is parsed, and no external resource
// (image, font, audio, data) is ever fetched: each is named in a warning.
//
// Each p element of the body becomes a cue, timed by its own begin, end and dur under those
// of its div ancestors (par and seq containers); spans timed apart from their p cut it into
// one cue per stretch of time that shows the same text. Styles (referenced, chained,
// inline, and the region's) give <i>, <b>, <u> and <font color>; br and, under
// xml:space="preserve", line feeds give line breaks; the region's place on the screen
// (origin, extent, displayAlign) and tts:textAlign give a leading {\anN}.
//
// What no tag carries is kept: Header holds "name=value" lines (lang, title, frameRate,
// frameRateMultiplier, profile); each cue's Fields are {xml:id, the other style properties its
// div and p set, as "tts:name=value" joined by ";"}. Internal to the parser.
#pragma once

#include <optional>
#include <string_view>

#include "model/model.h"
#include "text/error.h"

namespace lumora::parser {

// Appends the cues and reading issues of the TTML text (UTF-8) to doc. Returns the error
// that stops reading the whole file: XML that is not well formed ("malformed XML at line
// 3: ..."), a DOCTYPE declaring entities, a root element other than tt.
std::optional<Error> parseTTML(model::Document& doc, std::string_view text);


}  // namespace lumora::parser
