// The steps of reading that come before a format's reader: encoding detection and
// decoding, and line endings. Each step records what it found in the document (BOM,
// Encoding, LineEnding and the file-level warnings, in that order). Internal to the parser.
#pragma once

#include <string>
#include <string_view>

#include "model/model.h"

namespace lumora::parser {

// Drops a UTF-8 mark (the "bom" warning), decodes UTF-16 after its mark, and falls back to
// Windows-1252 for invalid UTF-8 (the "encoding" warning). Returns the UTF-8 text: a view of
// bytes when no decoding was needed, otherwise a view of storage.
std::string_view decodeBytes(model::Document& doc, std::string_view bytes, std::string& storage);

// Sets LineEnding to "CRLF" when text holds a CR LF pair, adds the "line_endings" warning for
// lone CRs or CRLF mixed with lone LFs, and returns the text with every line end as one LF:
// CR CR LF, CR LF and a lone CR each count as one line end. The result is text itself when
// it holds no CR, otherwise a view of storage.
std::string_view normaliseLineEndings(model::Document& doc, std::string_view text,
                                      std::string& storage);

}  // namespace lumora::parser
